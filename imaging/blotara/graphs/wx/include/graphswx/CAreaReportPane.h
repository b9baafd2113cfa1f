// graphswx/CAreaReportPane.h -- the "Area Report" pane: the line profiles of a graph window that
// have peaks, and Report, which reports the chosen ones on screen and on paper without integrating
// them again.
#pragma once

#include <inspector/InspectorPane.h>

#include <vector>

class C2DDataVect;
class CImageLineData;
class wxListBox;

class CAreaReportPane : public InspectorPane {
    DECLARE_DYNCREATE(CAreaReportPane)
public:
    static constexpr int kTemplateId = 1005;
    static constexpr int IDC_GRAPH_LIST = 168;
    static constexpr int IDC_REPORT = 165;
    static constexpr int IDC_DISPLAY = 166;
    static constexpr int IDC_PRINT = 167;
    static const ui::DialogTemplate& Template();

    CAreaReportPane();
    ~CAreaReportPane() override;

    /// "&Display" checked, "P&rint" not, then the list from the document.
    void OnInitialUpdate() override;
    /// Every hint: the names of the series that have peaks, all selected.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

    void OnSelchangeGraphList();
    /// "Repor&t" enabled exactly when "&Display" or "P&rint" is checked.
    void OnReportSwitch();
    /// Reports the series of the selected entries (the first series of each entry's name).
    void OnReport();
    /// "Repor&t", "&Display" and "P&rint" enabled exactly when an entry is selected.
    void UpdateButtons();

    wxListBox* GraphList() const { return m_list; }
    /// The series the selected entries name, in list order; entries without one are left out.
    std::vector<const CImageLineData*> SelectedSeries() const;

private:
    C2DDataVect* dataDoc() const;

    wxListBox* m_list = nullptr;
};
