// graphswx/CGraphAttributePane.h -- the "Line Attributes" pane: how one graph of a graph or
// histogram document is drawn (draw mode, line style, point type, colour), as its graph offers
// them; a new choice goes to the graph at once and the documents are told.
#pragma once

#include "graphswx/GraphAttributeCombo.h"
#include "graphswx/GraphPanes.h"

#include <inspector/InspectorPane.h>

#include <string>
#include <vector>

class C2DDataVect;
class C2DGraph;
class wxChoice;

class CGraphAttributePane : public InspectorPane, public blotara::GraphSelectionFollower {
    DECLARE_DYNCREATE(CGraphAttributePane)
public:
    static constexpr int kTemplateId = 1004;
    enum Control {
        IDC_GRAPH = 160,
        IDC_DRAW_MODE = 161,
        IDC_LINE_STYLE = 162,
        IDC_POINT_TYPE = 163,
        IDC_COLOR = 164,
    };
    /// The hints this pane sends after a change.
    enum Hint { kColorHint = 12, kLineStyleHint = 13, kPointTypeHint = 14, kDrawModeHint = 15 };
    static const ui::DialogTemplate& Template();

    CGraphAttributePane();
    /// Puts the three drawn lists in their places.
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;

    void OnInitialUpdate() override;
    /// Hints 0, 5 and 9 rebuild the graph list; 0, 1, 9 and 12 to 15 the four attribute lists.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    /// Chooses graph list item `index` and shows its attributes.
    void SelectGraph(int index);
    void GraphChosen(int paneIndex) override { SelectGraph(paneIndex); }
    void OnSelChangeGraph();
    void OnSelChangeDrawMode();
    void OnSelChangeLineStyle();
    void OnSelChangePointType();
    void OnSelChangeColor();
    /// Hides the pane; the active graph view no longer counts it as shown.
    void OnClose();

    wxChoice* graphList() const;
    wxChoice* drawModeList() const;
    GraphAttributeCombo* attributeList(int id) const;

private:
    C2DDataVect* dataDoc() const;
    /// The selected series' graph, or null without a selection or a graph pane for it.
    C2DGraph* selectedGraph() const;
    void rebuildAttributes();
    /// Sets item `chosen` through `set` and tells both documents with `hint` when it changed.
    template <class Set>
    void applyChoice(int chosen, LPARAM hint, Set set);
};
