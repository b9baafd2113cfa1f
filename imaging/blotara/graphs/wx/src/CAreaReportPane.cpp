// CAreaReportPane.cpp -- the area report pane over a graph document; the report itself is the
// output the slope integration pane shares (BlotaraReportsWx).
#include "graphswx/CAreaReportPane.h"

#include "GraphListPane.h"
#include "GraphPaneClose.h"

#include <plotkit/DataVect.h>
#include <plotkit/ImageLineData.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/checkbox.h>
#include <wx/listbox.h>

// Lists the document's series that have peaks and sends a report of the chosen ones to the
// display, the printer or both. OnInitialUpdate makes the list and binds the controls, and
// OnUpdate refills the list from the document. The document is fetched again through dataDoc for
// each operation, so no series pointer is kept between calls. OnReport turns the chosen entries
// back into series by name and hands them, with the ids of the two switches, to the shared report
// code.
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

// Null when the pane has no document or one of another type, so callers test the result before
// use.
C2DDataVect* CAreaReportPane::dataDoc() const
{
    return dynamic_cast<C2DDataVect*>(GetDocument());
}

void CAreaReportPane::OnInitialUpdate()
{
    // A repeated call must not make a second list or bind the handlers twice. The two switches
    // below do go back to Display on and Print off each time.
    if (!m_list) {
        m_list = blotara::makeGraphList(*this, IDC_GRAPH_LIST, [this] { OnSelchangeGraphList(); });
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { OnReport(); }, ui::wxIdOf(IDC_REPORT));
        for (int id : {IDC_DISPLAY, IDC_PRINT})
            Bind(
                wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnReportSwitch(); }, ui::wxIdOf(id));
        blotara::hideGraphPaneOnClose(*this);
    }
    if (auto* display = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_DISPLAY)))
        display->SetValue(true);
    if (auto* print = dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_PRINT)))
        print->SetValue(false);
    OnUpdate(nullptr, 0, nullptr);
    InspectorPane::OnInitialUpdate();
}

// The hint is not looked at: an update rebuilds the whole list and selects each entry as it is
// appended, so an earlier choice is not kept.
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
    // UpdateButtons comes last because it reads the selection made above.
    m_list->Enable(m_list->GetCount() > 0);
    UpdateButtons();
}

void CAreaReportPane::UpdateButtons()
{
    const bool any = !blotara::chosenEntries(m_list).empty();
    for (int id : {IDC_REPORT, IDC_DISPLAY, IDC_PRINT})
        if (wxWindow* control = GetDlgItem(id))
            control->Enable(any);
}

void CAreaReportPane::OnSelchangeGraphList()
{
    UpdateButtons();
}

// With both switches off a report has nowhere to go, so Report needs at least one of them on.
void CAreaReportPane::OnReportSwitch()
{
    if (wxWindow* report = GetDlgItem(IDC_REPORT))
        report->Enable(blotara::isChecked(*this, IDC_DISPLAY) || blotara::isChecked(*this, IDC_PRINT));
}

// Entry numbers are not document indices, as series without peaks are left out of the list: with A
// (no peaks), B and C in the document, B is entry 0 but index 1. The match therefore goes by name,
// and a match that is not a CImageLineData adds nothing.
std::vector<const CImageLineData*> CAreaReportPane::SelectedSeries() const
{
    std::vector<const CImageLineData*> series;
    C2DDataVect* doc = dataDoc();
    if (!doc || !m_list)
        return series;
    for (int entry : blotara::chosenEntries(m_list)) {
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
    if (!doc || blotara::chosenEntries(m_list).empty())
        return;
    blotara::reportAreas(*this, *doc, SelectedSeries(), IDC_DISPLAY, IDC_PRINT);
}
