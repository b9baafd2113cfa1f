// InspVolumeReport.cpp -- the Volume Report pane over its manager document; what is reportable and
// the report itself live in BlotaraQuant (VolumeReport.h).
#include "quantwx/InspVolumeReport.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <quant/VolumeReport.h>
#include <ui/DialogTemplate.h>
#include <ui/WaitCursor.h>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/listbox.h>

// Lists the manager's reportable objects and runs the volume report on the chosen ones.
// OnInitialUpdate makes the list box and binds the controls, OnUpdate refills the list and copies
// the manager's selection into it, and OnListSelChange carries the list's selection back to the
// manager. The handlers share one rule for the Report button: it is enabled while at least one
// entry is chosen and Display or Print is checked.
IMPLEMENT_DYNCREATE(InspVolumeReport, InspectorPane)

const ui::DialogTemplate& InspVolumeReport::Template()
{
    static const ui::DialogTemplate tpl{
        kTemplateId,
        "",
        164,
        150,
        {{ui::ControlKind::Static, IDC_STATIC, "&Objects:", 7, 5, 100, 9},
         {ui::ControlKind::Placeholder, IDC_OBJECTS, "", 7, 16, 100, 126},
         {ui::ControlKind::DefaultButton, IDC_REPORT, "&Report", 113, 16, 44, 14},
         {ui::ControlKind::CheckBox, IDC_DISPLAY, "&Display", 113, 36, 44, 10},
         {ui::ControlKind::CheckBox, IDC_PRINT, "&P&rint", 113, 50, 44, 10}}};
    return tpl;
}

InspVolumeReport::InspVolumeReport() : InspectorPane(Template())
{
    // The Inspector's close sends its pane a close request.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent&) { OnClose(); });
}

InspVolumeReport::~InspVolumeReport() = default;

wxCheckBox* InspVolumeReport::DisplayBox() const
{
    return dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_DISPLAY));
}

wxCheckBox* InspVolumeReport::PrintBox() const
{
    return dynamic_cast<wxCheckBox*>(GetDlgItem(IDC_PRINT));
}

MDrawObjectMgr* InspVolumeReport::manager() const
{
    // Null without a document or when the document is of another class, so callers test the result
    // before use.
    return dynamic_cast<MDrawObjectMgr*>(GetDocument());
}

bool InspVolumeReport::anyOutput() const
{
    // A box that is missing from the pane counts as unchecked.
    return (DisplayBox() && DisplayBox()->GetValue()) || (PrintBox() && PrintBox()->GetValue());
}

void InspVolumeReport::enableReport(bool enable)
{
    if (wxWindow* report = GetDlgItem(IDC_REPORT))
        report->Enable(enable);
}

void InspVolumeReport::OnInitialUpdate()
{
    // A repeated call keeps the existing list and its bindings; only the Display box is checked
    // again.
    if (!m_objects) {
        m_objects = static_cast<wxListBox*>(
            ui::replacePlaceholder(GetDlgItem(IDC_OBJECTS), [this](const wxPoint& at, const wxSize& size) {
                return new wxListBox(this, ui::wxIdOf(IDC_OBJECTS), at, size, 0, nullptr,
                                     wxLB_EXTENDED | wxLB_NEEDED_SB | wxBORDER_SIMPLE);
            }));
        Bind(
            wxEVT_LISTBOX, [this](wxCommandEvent&) { OnListSelChange(); }, ui::wxIdOf(IDC_OBJECTS));
        Bind(
            wxEVT_BUTTON, [this](wxCommandEvent&) { AutoReport(); }, ui::wxIdOf(IDC_REPORT));
        Bind(
            wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnDisplayCheck(); }, ui::wxIdOf(IDC_DISPLAY));
        Bind(
            wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnPrintCheck(); }, ui::wxIdOf(IDC_PRINT));
    }
    // SetValue sends no wxEVT_CHECKBOX, so OnDisplayCheck does not run here and the Report button
    // is left to OnUpdate.
    if (wxCheckBox* display = DisplayBox())
        display->SetValue(true);
    InspectorPane::OnInitialUpdate();
}

void InspVolumeReport::OnUpdate(ui::DocumentView*, LPARAM, CObject*)
{
    // A hidden pane skips the refill, and before OnInitialUpdate there is no list to fill.
    if (!IsShown() || !m_objects)
        return;
    ui::CWaitCursor wait;
    MDrawObjectMgr* objects = manager();
    if (!objects)
        return;
    m_objects->Clear();
    // Report stays disabled until the loop below finds a selected object that has an entry.
    enableReport(false);
    for (const auto& object : objects->getObjectList())
        if (isReportable(object.get()) > 0)
            m_objects->Append(wxString::FromUTF8(MDrawObject::makeObjectKey(object.get())));
    bool anySelected = false;
    const MDrawObjectMgr::Selection selected = objects->getSelectedObjects();
    // Selected objects that are not reportable have no entry and are passed over. The list scrolls
    // only for the last selected object: of three, the one at i = 2. If that one is not listed,
    // the list does not scroll.
    for (std::size_t i = 0; i < selected.size(); ++i) {
        // The exact key: "RECT-Spot1" must not find "RECT-Spot10".
        const int entry =
            m_objects->FindString(wxString::FromUTF8(MDrawObject::makeObjectKey(selected[i])), true);
        if (entry == wxNOT_FOUND)
            continue;
        m_objects->SetSelection(entry);
        if (i + 1 == selected.size())
            m_objects->SetFirstItem(entry);
        anySelected = true;
    }
    if (anySelected && anyOutput())
        enableReport(true);
}

std::vector<std::string> InspVolumeReport::selectedNames() const
{
    // The entries hold keys made by makeObjectKey, and nameFromKey takes the object's name out of
    // each. Without a list the result is empty, the same as with nothing chosen.
    std::vector<std::string> names;
    wxArrayInt chosen;
    if (m_objects)
        m_objects->GetSelections(chosen);
    for (int i : chosen)
        names.push_back(
            MDrawObject::nameFromKey(m_objects->GetString(static_cast<unsigned>(i)).utf8_string()));
    return names;
}

void InspVolumeReport::OnListSelChange()
{
    MDrawObjectMgr* objects = manager();
    if (!objects)
        return;
    ui::CWaitCursor wait;
    const std::vector<std::string> names = selectedNames();
    enableReport(!names.empty() && anyOutput());
    // The manager's selection is replaced, not added to, so an object selected there but not
    // chosen in this list drops out of the selection.
    objects->resetSelection();
    for (const std::string& name : names)
        objects->extendSelectionByName(name);
    objects->setRedraw(1);
}

void InspVolumeReport::OnDisplayCheck()
{
    const bool display = DisplayBox() && DisplayBox()->GetValue();
    const bool print = PrintBox() && PrintBox()->GetValue();
    // Checking Display can only enable the button, and only with an entry chosen. Unchecking it
    // disables the button only when Print is off too; with Print still on, the button keeps its
    // state.
    if (display) {
        if (!selectedNames().empty())
            enableReport(true);
    } else if (!print) {
        enableReport(false);
    }
}

void InspVolumeReport::OnPrintCheck()
{
    const bool display = DisplayBox() && DisplayBox()->GetValue();
    const bool print = PrintBox() && PrintBox()->GetValue();
    // The same rule seen from the other box: with Print off and Display still on, the button is
    // left alone.
    if (print) {
        if (!selectedNames().empty())
            enableReport(true);
    } else if (!display) {
        enableReport(false);
    }
}

void InspVolumeReport::AutoReport()
{
    ui::CWaitCursor wait;
    MDrawObjectMgr* objects = manager();
    const std::vector<std::string> names = selectedNames();
    if (!objects || names.empty())
        return;
    RunVolumeReport(objects, names, DisplayBox() && DisplayBox()->GetValue() ? 1 : 0,
                    PrintBox() && PrintBox()->GetValue() ? 1 : 0);
}

void InspVolumeReport::OnClose()
{
    // The close request only hides the pane, so its list and bindings are there at the next
    // showing.
    Show(false);
}
