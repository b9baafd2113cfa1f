// MarkerDialog.cpp -- "Specify Marker Name/Plate ID" and its smaller forms: one template for each
// set of questions, rows stacked in the order marker, plate ID, copy.
#include <tavikui/MarkerDialog.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TextUtil.h>

#include <ui/DialogTemplate.h>

#include <wx/checkbox.h>
#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <map>

namespace {

using ui::ControlKind;
using MD = CMarkerDialog;

// The three flags do double duty: buildForm reads them to decide which rows to lay out, and
// TemplateFor matches them against the questions asked.
struct Form {
    int id;
    const char* title;
    bool marker, plate, copy;
};

// Three flags allow eight combinations. The seven with at least one question are here, each once,
// so a search finds at most one form; asking nothing has no entry.
constexpr Form kForms[] = {
    {MD::IDD_MARKER_PLATE, "Specify Marker Name/Plate ID", true, true, false},
    {MD::IDD_MARKER_PLATE_COPY, "Specify Marker Name/Plate ID", true, true, true},
    {MD::IDD_MARKER, "Specify Marker Name", true, false, false},
    {MD::IDD_MARKER_COPY, "Specify Marker Name", true, false, true},
    {MD::IDD_PLATE, "Specify Plate ID", false, true, false},
    {MD::IDD_PLATE_COPY, "Specify Plate ID", false, true, true},
    {MD::IDD_COPY, "Copy Sample Names", false, false, true},
};

// y is the top of the next free row, and each part moves it down. With all three questions it goes
// from 7 to 41, 75 and 93, so the buttons sit at 95 and the height is 116, which leaves 7 units
// below them.
ui::DialogTemplate buildForm(const Form& form)
{
    ui::DialogTemplate t{form.id, form.title, 240, 0, {}};
    int y = 7;
    auto row = [&](const char* label, int edit, int check, const char* checkText) {
        t.controls.push_back({ControlKind::Static, -1, label, 7, y + 2, 55, 10});
        t.controls.push_back({ControlKind::Edit, edit, "", 65, y, 168, 13});
        t.controls.push_back({ControlKind::CheckBox, check, checkText, 65, y + 17, 168, 10});
        y += 34;
    };
    if (form.marker)
        row("&Marker Name:", MD::IDC_MARKER, MD::IDC_USE_LAST, "&Use last available name as default");
    if (form.plate)
        row("&Plate ID:", MD::IDC_PLATE, MD::IDC_SKIP, "&Skip for the rest of the run");
    if (form.copy) {
        t.controls.push_back(
            {ControlKind::CheckBox, MD::IDC_COPY, "&Copy from previous injection", 7, y, 226, 10});
        y += 18;
    }
    t.controls.push_back({ControlKind::DefaultButton, IDOK, "OK", 63, y + 2, 50, 14});
    t.controls.push_back({ControlKind::Button, IDCANCEL, "Cancel", 127, y + 2, 50, 14});
    t.cy = y + 23;
    return t;
}

// The map is built once, on the first call, and stays unchanged, so the returned reference remains
// valid for the rest of the program.
const ui::DialogTemplate& templateOf(int id)
{
    static const std::map<int, ui::DialogTemplate> forms = [] {
        std::map<int, ui::DialogTemplate> all;
        for (const Form& f : kForms)
            all.emplace(f.id, buildForm(f));
        return all;
    }();
    // Stands in for id 0, since the constructor must hand its base class some template even when
    // there is nothing to ask; DoModal then never shows it.
    static const ui::DialogTemplate none{0, "", 10, 10, {}};
    const auto found = forms.find(id);
    return found == forms.end() ? none : found->second;
}

} // namespace

// Shared by all instances, so an answer outlives the dialog that took it: the copy box opens with
// the last accepted state.
CMarkerDialogChoices CMarkerDialog::ms_choices;

int CMarkerDialog::TemplateFor(BOOL askMarker, BOOL askPlateID, BOOL askCopy)
{
    // BOOL is an integer, so the arguments are turned into bool first; a nonzero value other than
    // 1 still matches true.
    for (const Form& f : kForms)
        if (f.marker == bool(askMarker) && f.plate == bool(askPlateID) && f.copy == bool(askCopy))
            return f.id;
    return 0;
}

// TemplateFor is called twice because the base class is initialised before m_nTemplate and cannot
// read it.
CMarkerDialog::CMarkerDialog(BOOL nameRequired, BOOL askMarker, BOOL askPlateID, BOOL askCopy,
                             wxWindow* parent)
    : CDialog(templateOf(TemplateFor(askMarker, askPlateID, askCopy)), parent),
      m_nTemplate(TemplateFor(askMarker, askPlateID, askCopy)), m_bNameRequired(nameRequired),
      m_bAskMarker(askMarker), m_bAskPlateID(askPlateID), m_bAskCopy(askCopy)
{ }

int CMarkerDialog::DoModal()
{
    // With no question to ask, this reports IDOK without opening a window. OnOK does not run then,
    // so the strings and ms_choices keep their values.
    return m_nTemplate == 0 ? IDOK : CDialog::DoModal();
}

BOOL CMarkerDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    const CProtocolOptions& options = CProtocolOptions::Get();
    auto check = [this](int id) { return dynamic_cast<wxCheckBox*>(GetDlgItem(id)); };
    // A form has controls just for its own questions, so each lookup may give null and that part
    // is skipped.
    if (auto* marker = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_MARKER))) {
        marker->SetMaxLength(255);
        // ChangeValue sends no text event, so the OK button gets its first state from the UpdateOK
        // call further down.
        marker->ChangeValue(wxString::FromUTF8(m_csMarkerName));
        marker->SelectAll();
        marker->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateOK(); });
        // "ALWAYS" asks every time: the choice not to ask again is not offered.
        if (auto* box = check(IDC_USE_LAST))
            box->Enable(options.m_nAdditionalMarkerNameSuggested != 2);
    }
    if (auto* plate = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_PLATE))) {
        if (m_nPlateIDLimit > 0)
            plate->SetMaxLength(unsigned(m_nPlateIDLimit));
        plate->ChangeValue(wxString::FromUTF8(m_csPlateID));
        if (auto* box = check(IDC_SKIP))
            box->Enable(options.m_nPlateIdSuggested != 2);
    }
    if (auto* copy = check(IDC_COPY))
        copy->SetValue(ms_choices.copySampleNames != 0);
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (views && views->FrameDialogs().AreToolTipsEnabled()) {
        wxToolTip::SetDelay(100);
        const std::pair<int, const char*> tips[] = {
            {IDC_USE_LAST, "Automatically applies the SNP marker name from the previous injection to any "
                           "injection without a marker name."},
            {IDC_SKIP, "Proceeds without a plate ID for the subsequent injections."},
            {IDC_COPY, "Copies the sample names from the latest preceding injection."},
        };
        for (const auto& [id, text] : tips)
            if (wxWindow* control = GetDlgItem(id))
                control->SetToolTip(text);
    }
    UpdateOK();
    // The form that offers just the copy box has neither edit field, so the lookup fails and TRUE
    // leaves the focus to the framework. FALSE says it has been set here.
    if (wxWindow* first = GetDlgItem(m_bAskMarker ? IDC_MARKER : IDC_PLATE)) {
        first->SetFocus();
        return FALSE;
    }
    return TRUE;
}

// Applies where a name is both required and asked for. The text is trimmed, so blanks alone keep
// OK disabled; the plate ID has no say.
void CMarkerDialog::UpdateOK()
{
    if (!m_bNameRequired || !m_bAskMarker)
        return;
    if (wxWindow* ok = GetDlgItem(IDOK))
        ok->Enable(!tavik::trim(GetDlgItemText(IDC_MARKER)).empty());
}

void CMarkerDialog::OnOK()
{
    auto checked = [this](int id) {
        auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(id));
        return box && box->GetValue();
    };
    if (m_bAskMarker) {
        m_csMarkerName = GetDlgItemText(IDC_MARKER);
        // The flag is the reverse of the box: ticking "Use last available name" stores false,
        // meaning do not ask again.
        ms_choices.askMarkerAgain = !checked(IDC_USE_LAST);
    }
    if (m_bAskPlateID) {
        m_csPlateID = GetDlgItemText(IDC_PLATE);
        ms_choices.askPlateIDAgain = !checked(IDC_SKIP);
    }
    if (m_bAskCopy)
        ms_choices.copySampleNames = checked(IDC_COPY);
    EndDialog(IDOK);
}

// The name is optional here, so an empty one can be accepted. The request is written back after
// IDOK alone, and any other result is returned as IDCANCEL.
int tavik::RunMarkerDialog(CMarkerDialogRequest& request, void** dialogOut, wxWindow* parent)
{
    CMarkerDialog dialog(FALSE, request.askMarker, request.askPlateID, request.askCopy, parent);
    dialog.m_csMarkerName = request.markerName;
    dialog.m_csPlateID = request.plateID;
    if (request.askPlateID)
        if (CTavikDoc* doc = CTavikDoc::GetDocument()) {
            int remaining = 0;
            if (doc->CheckPathLength(nullptr, &remaining) && remaining > 0)
                dialog.m_nPlateIDLimit = remaining;
        }
    // The pointer becomes a CDialog* before it turns into void*, so a reader must cast it back to
    // CDialog*. It is valid only while DoModal runs, as the dialog is a local, and is cleared
    // straight after.
    if (dialogOut)
        *dialogOut = static_cast<CDialog*>(&dialog);
    const int result = dialog.DoModal();
    if (dialogOut)
        *dialogOut = nullptr;
    if (result == IDOK) {
        request.markerName = dialog.m_csMarkerName;
        request.plateID = dialog.m_csPlateID;
    }
    return result == IDOK ? IDOK : IDCANCEL;
}

int tavik::RunPlateMarkerDialog(std::string& markerName, std::string& plateID, wxWindow* parent)
{
    // Starts from default choices, so answers from an earlier dialog do not carry over.
    CMarkerDialog::ms_choices = CMarkerDialogChoices{};
    // Only empty values are asked for. A given marker with an empty plate ID opens the plate form,
    // where the name requirement has no effect; with both given, no window opens and IDOK comes
    // back.
    CMarkerDialog dialog(TRUE, markerName.empty(), plateID.empty(), FALSE, parent);
    if (dialog.DoModal() != IDOK)
        return IDCANCEL;
    // A value the caller supplied is kept, since the dialog was never given it and its own member
    // would not hold it.
    if (markerName.empty())
        markerName = dialog.m_csMarkerName;
    if (plateID.empty())
        plateID = dialog.m_csPlateID;
    return IDOK;
}
