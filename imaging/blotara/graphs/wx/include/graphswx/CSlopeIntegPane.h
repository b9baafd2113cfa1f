// graphswx/CSlopeIntegPane.h -- the "Slope Integration" pane: the line profiles of a graph window,
// the integration parameters of the chosen ones with their area templates (.tpa), and Compute,
// which integrates the chosen profiles and reports their areas on screen and on paper.
#pragma once

#include "graphswx/GraphPanes.h"

#include <inspector/InspectorPane.h>
#include <plotkit/SlopeInteg.h>

#include <vector>

class C2DDataVect;
class CInspectorWnd;
class wxListBox;

class CSlopeIntegPane : public InspectorPane, public blotara::GraphSelectionFollower {
    DECLARE_DYNCREATE(CSlopeIntegPane)
public:
    static constexpr int kTemplateId = 1000;
    static constexpr int IDC_GRAPH_LIST = 111;
    static constexpr int IDC_PARAMS = 113;
    static constexpr int IDC_NOISE = 115;
    static constexpr int IDC_AUTO_DETECT = 116;
    static constexpr int IDC_SENSITIVITY = 118;
    static constexpr int IDC_MIN_AREA = 120;
    static constexpr int IDC_MAX_AREA = 122;
    static constexpr int IDC_BASELINE = 124;
    static constexpr int IDC_KERNEL = 126;
    static constexpr int IDC_OPEN = 1128;
    static constexpr int IDC_SAVE = 130;
    static constexpr int IDC_SAVE_AS = 1131;
    static constexpr int IDC_HELP = 132;
    static constexpr int IDC_COMPUTE = 133;
    static constexpr int IDC_DISPLAY = 134;
    static constexpr int IDC_PRINT = 135;
    static constexpr int IDC_DEFAULT = 136;
    static const ui::DialogTemplate& Template();

    CSlopeIntegPane();
    ~CSlopeIntegPane() override;

    void OnInitialUpdate() override;
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    /// The chosen graph changes nothing here: the list follows the panes' selection on update.
    void GraphChosen(int) override { }

    void OnSelchangeGraphList();
    void OnAutoDetect();
    /// Posts "REPORT" to the pane itself: integration and report run when the queue delivers it.
    void OnCompute();
    /// Validates, integrates the chosen profiles and reports them; 0 only when the spreadsheet's
    /// text file could not be written.
    LRESULT OnReport(WPARAM, LPARAM);
    /// `path` loads instead of asking the file dialog when given (tests).
    void OnOpenTemplate(const std::string* path = nullptr);
    void OnSaveTemplate();
    void OnSaveTemplateAs(const std::string* path = nullptr);
    void OnDefault();

    void UpdateParameterControls();
    void ShowParameters();
    /// Controls to the record; false when a field was refused (its message shown, focus on it).
    bool ReadParameters();
    void UpdateCommandButtons();

    const CSlopeInteg& Params() const { return m_params; }
    wxListBox* GraphList() const { return m_list; }
    /// The parameters frame's caption.
    std::string Caption() const;

private:
    C2DDataVect* dataDoc() const;
    int entryOf(const std::string& name) const;
    void setCaption(const std::string& caption);
    void setEditText(int id, const std::string& text);
    std::string editText(int id) const;

    CSlopeInteg m_params;
    wxListBox* m_list = nullptr;
};
