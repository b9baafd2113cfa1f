// graphswx/CGraphInfoPane.h -- the "Graph Info" pane: the series of a graph or histogram document,
// and for the chosen one the image it was measured on and, for a line profile, its line width and
// vertices. It only shows; it changes nothing in the document.
#pragma once

#include "graphswx/GraphPanes.h"

#include <inspector/InspectorPane.h>

#include <string>
#include <vector>

class C2DDataVect;

class CGraphInfoPane : public InspectorPane, public blotara::GraphSelectionFollower {
    DECLARE_DYNCREATE(CGraphInfoPane)
public:
    static constexpr int kTemplateId = 1002;
    enum Control {
        IDC_GRAPH = 148,
        IDC_UNITS = 151,
        IDC_COORDS = 154,
        IDC_LINE_WIDTH = 157,
        IDC_IMAGE_FILE = 149,
    };
    static const ui::DialogTemplate& Template();

    CGraphInfoPane();
    /// The image file field is read-only.
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;

    void OnInitialUpdate() override;
    /// Hints 0 and 9 rebuild the graph list; 0, 1, 8, 9 and 11 refresh the details.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    /// Fills the details of the graph chosen in the list.
    void ShowGraphInfo();
    /// Chooses list item `index` and refreshes the details.
    void SelectGraph(int index);
    void GraphChosen(int paneIndex) override { SelectGraph(paneIndex); }
    void OnSelChangeGraph();
    /// Hides the pane; the active graph view no longer counts it as shown.
    void OnClose();

    /// What the user sees, for tests and the other panes.
    std::string controlText(int id) const;
    std::vector<std::string> graphNames() const;
    int selectedGraph() const;
    std::vector<std::string> coordinates() const;

private:
    C2DDataVect* dataDoc() const;
    void setText(int id, const std::string& text);
};
