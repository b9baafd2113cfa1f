// CAreaReportPane.cpp -- the area report pane over a graph document; the report itself is the
// output the slope integration pane shares (BlotaraReportsWx).
#include "graphswx/CAreaReportPane.h"

#include "ProgramWindows.h"

#include <graphswx/CBlotaraGraphView.h>
#include <plotkit/DataVect.h>
#include <plotkit/ImageLineData.h>
#include <reports/AreaReportOutputWx.h>
#include <shellwx/CMainFrame.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/checkbox.h>
#include <wx/listbox.h>

#include <algorithm>

IMPLEMENT_DYNCREATE(CAreaReportPane, InspectorPane)

const ui::DialogTemplate& CAreaReportPane::Template()
{
    using ui::ControlKind;
    static const ui::DialogTemplate tpl{kTemplateId,
                                        "",
                                        164,
                                        180,
                                        {{ControlKind::Static, IDC_STATIC, "Graph:", 3, 0, 30, 8},
                                         {ControlKind::Placeholder, IDC_GRAPH_LIST, "", 3, 11, 107, 81},
                                         {ControlKind::Button, IDC_REPORT, "Repor&t", 113, 11, 45, 16},
                                         {ControlKind::CheckBox, IDC_DISPLAY, "&Display", 113, 34, 49, 10},
                                         {ControlKind::CheckBox, IDC_PRINT, "P&rint", 113, 49, 49, 10}}};
    return tpl;
}

CAreaReportPane::CAreaReportPane() : InspectorPane(Template()) { }

CAreaReportPane::~CAreaReportPane() = default;

C2DDataVect* CAreaReportPane::dataDoc() const
{
    return dynamic_cast<C2DDataVect*>(GetDocument());
}

bool CAreaReportPane::checked(int id) const
{
    auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(id));
    return box && box->GetValue();
}

void CAreaReportPane::OnInitialUpdate()
{
    if (!m_list) {
        m_list = static_cast<wxListBox*>(
            ui::replacePlaceholder(GetDlgItem(IDC_GRAPH_LIST), [this](const wxPoint& at, const wxSize& size) {
                return new wxListBox(this, ui::wxIdOf(IDC_GRAPH_LIST), at, size, 0, nullptr,
                                     wxLB_EXTENDED | wxLB_NEEDED_SB | wxBORDER_SIMPLE);
            }));
        Bind(
            wxEVT_LISTBOX, [this](wxCommandEvent&) { OnSelchangeGraphList(); }, ui::wxIdOf(IDC_GRAPH_LIST));
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnReport(); }, ui::wxIdOf(IDC_REPORT));
        for (int id : {IDC_DISPLAY, IDC_PRINT})
            Bind(
                wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnReportSwitch(); }, ui::wxIdOf(id));
        Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) {
            Hide();
            if (CMainFrame* main = blotara::programMainFrame())
                if (auto* view = dynamic_cast<CBlotaraGraphView*>(main->m_pActiveGraphView))
                    view->m_bPaneShown = 0;
        });
    }
    if (auto* display = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_DISPLAY)))
        display->SetValue(true);
    if (auto* print = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_PRINT)))
        print->SetValue(false);
    OnUpdate(nullptr, 0, nullptr);
    InspectorPane::OnInitialUpdate();
}

void CAreaReportPane::OnUpdate(ui::DocumentView*, LPARAM, CObject*)
{
    if (!m_list)
        return;
    m_list->Clear();
    if (C2DDataVect* doc = dataDoc(); doc && doc->GetSize() > 0) {
        m_list->Freeze();
        for (int i = 0; i < doc->GetSize(); ++i) {
            auto* area = dynamic_cast<IArea*>(doc->GetAt(i));
            if (area && area->bHasPeaks())
                m_list->SetSelection(m_list->Append(wxString::FromUTF8(doc->GetAt(i)->GetName())));
        }
        m_list->Thaw();
    }
    m_list->Enable(m_list->GetCount() > 0);
    UpdateButtons();
}

void CAreaReportPane::UpdateButtons()
{
    wxArrayInt chosen;
    const bool any = m_list && m_list->GetSelections(chosen) > 0;
    for (int id : {IDC_REPORT, IDC_DISPLAY, IDC_PRINT})
        if (wxWindow* control = GetDlgItem(id))
            control->Enable(any);
}

void CAreaReportPane::OnSelchangeGraphList()
{
    UpdateButtons();
}

void CAreaReportPane::OnReportSwitch()
{
    if (wxWindow* report = GetDlgItem(IDC_REPORT))
        report->Enable(checked(IDC_DISPLAY) || checked(IDC_PRINT));
}

std::vector<const CImageLineData*> CAreaReportPane::SelectedSeries() const
{
    std::vector<const CImageLineData*> series;
    C2DDataVect* doc = dataDoc();
    wxArrayInt chosen;
    if (!doc || !m_list || m_list->GetSelections(chosen) == 0)
        return series;
    std::vector<int> entries(chosen.begin(), chosen.end());
    std::sort(entries.begin(), entries.end());
    for (int entry : entries) {
        // Two series of one name: the entry stands for the first of them.
        const std::string name = m_list->GetString(static_cast<unsigned>(entry)).utf8_string();
        for (int i = 0; i < doc->GetSize(); ++i)
            if (doc->GetAt(i)->GetName() == name) {
                if (auto* line = dynamic_cast<const CImageLineData*>(doc->GetAt(i)))
                    series.push_back(line);
                break;
            }
    }
    return series;
}

void CAreaReportPane::OnReport()
{
    ui::CWaitCursor wait;
    C2DDataVect* doc = dataDoc();
    const std::vector<const CImageLineData*> series = SelectedSeries();
    if (!doc || !m_list)
        return;
    wxArrayInt chosen;
    if (m_list->GetSelections(chosen) == 0)
        return;
    reports::areaReportOutput(*doc, series, GetLabel().utf8_string(), checked(IDC_DISPLAY),
                              checked(IDC_PRINT));
}
