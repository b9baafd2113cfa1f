// ConfirmDialog.cpp -- "Confirm to continue", its plate check and "Number Of Arrays".
#include <tavikui/ScriptDialogs.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>
#include <tavikcore/TextUtil.h>

#include <platewise/Attributes.h>
#include <platewise/PlateEditCtrl.h>
#include <platewise/PlateSettings.h>

#include <ui/DialogTemplate.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>

#include <wx/textctrl.h>
#include <wx/tooltip.h>

#include <strings.h>

namespace {

using ui::ControlKind;
using CD = CConfirmDialog;

// Runs the modal prompts of a protocol: one dialog class serves five templates and branches on the
// template id. RunDialog splits an option off the message, and OnInitDialog fills the window and
// connects its controls. OK first has to pass the plate check or the array check, Stop has to be
// confirmed, and a failed check leaves the dialog open. After OK, DoModal may still run the focus
// dialog, whose cancellation turns the result into a stop.
const ui::DialogTemplate kConfirm{CD::IDD_CONFIRM,
                                  "Confirm to continue",
                                  220,
                                  104,
                                  {
                                      {ControlKind::Placeholder, CD::IDC_TEXT, "", 7, 7, 206, 66},
                                      {ControlKind::DefaultButton, IDOK, "Continue", 45, 82, 55, 14},
                                      {ControlKind::Button, CD::IDC_STOP, "Stop", 120, 82, 55, 14},
                                  }};

const ui::DialogTemplate kConfirmPlate{
    CD::IDD_CONFIRM_PLATE,
    "Confirm to continue",
    220,
    122,
    {
        {ControlKind::Placeholder, CD::IDC_TEXT, "", 7, 7, 206, 62},
        {ControlKind::Static, CD::IDC_PLATE_LABEL, "Verify Plate &ID (optional):", 7, 79, 100, 10},
        {ControlKind::Edit, CD::IDC_PLATE, "", 108, 77, 105, 13},
        {ControlKind::DefaultButton, IDOK, "Continue", 45, 100, 55, 14},
        {ControlKind::Button, CD::IDC_STOP, "Stop", 120, 100, 55, 14},
    }};

// Cancel carries IDC_STOP, so it takes the way of a Stop button through OnStop and its
// confirmation.
const ui::DialogTemplate kArrays{CD::IDD_ARRAYS,
                                 "Number Of Arrays",
                                 150,
                                 52,
                                 {
                                     {ControlKind::Static, -1, "Enter new number:", 7, 10, 80, 10},
                                     {ControlKind::Edit, CD::IDC_NUMBER, "", 90, 8, 40, 13},
                                     {ControlKind::DefaultButton, IDOK, "OK", 18, 31, 50, 14},
                                     {ControlKind::Button, CD::IDC_STOP, "Cancel", 82, 31, 50, 14},
                                 }};

// The bar code field uses IDC_PLATE, which lets the plate edit and CheckPlate serve this template
// too. IDOK is the Run button here, so Run is what triggers the check.
const ui::DialogTemplate kInjection{
    CD::IDD_INJECTION,
    "Sample Injection",
    240,
    130,
    {
        {ControlKind::Placeholder, CD::IDC_TEXT, "", 7, 7, 226, 56},
        {ControlKind::Static, CD::IDC_BAR_CODE_LABEL, "&Bar Code:", 7, 72, 40, 10},
        {ControlKind::Edit, CD::IDC_PLATE, "", 50, 70, 120, 13},
        {ControlKind::Static, CD::IDC_COUNTDOWN, "", 7, 90, 226, 10},
        {ControlKind::DefaultButton, CD::IDC_INJECT, "&Inject", 17, 108, 60, 14},
        {ControlKind::Button, IDOK, "&Run", 90, 108, 60, 14},
        {ControlKind::Button, CD::IDC_STOP, "&Stop", 163, 108, 60, 14},
    }};

// IDOK means Break here, while the default button Continue carries IDC_INJECT. The result cannot
// be read as for the plain confirmation.
const ui::DialogTemplate kRepeat{CD::IDD_REPEAT,
                                 "Confirm To Repeat",
                                 220,
                                 104,
                                 {
                                     {ControlKind::Placeholder, CD::IDC_TEXT, "", 7, 7, 206, 66},
                                     {ControlKind::DefaultButton, CD::IDC_INJECT, "Continue", 17, 82, 55, 14},
                                     {ControlKind::Button, IDOK, "Break", 82, 82, 55, 14},
                                     {ControlKind::Button, CD::IDC_STOP, "Stop", 147, 82, 55, 14},
                                 }};

const ui::DialogTemplate& templateOf(int id)
{
    switch (id) {
    case CD::IDD_INJECTION:
        return kInjection;
    case CD::IDD_REPEAT:
        return kRepeat;
    case CD::IDD_CONFIRM_PLATE:
        return kConfirmPlate;
    case CD::IDD_ARRAYS:
        return kArrays;
    default:
        return kConfirm;
    }
}

const char* const kPlateTip =
    "To verify the identity of the plate you are injecting, type the plate ID or scan the bar code.";

} // namespace

// Splits at the first bar: "Check focus | Focus Dialog" gives the message "Check focus" and the
// option "Focus Dialog", and a further bar stays in the option. Without a bar the text is kept
// exactly as it is and the option is emptied.
void tavik::SplitDialogText(const std::string& text, std::string& shown, std::string& option)
{
    const std::size_t bar = text.find('|');
    if (bar == std::string::npos) {
        shown = text;
        option.clear();
        return;
    }
    shown = text.substr(0, bar);
    // Only the end is trimmed, so an indented message keeps its indent. The cast is needed because
    // isspace is undefined for negative char values.
    while (!shown.empty() && std::isspace(static_cast<unsigned char>(shown.back())))
        shown.pop_back();
    option = tavik::trim(text.substr(bar + 1));
}

CConfirmDialog::CConfirmDialog(int templateId, int value, wxWindow* parent)
    : CDialog(templateOf(templateId), parent), m_nTemplateId(templateId), m_nStartValue(value),
      m_nValue(value)
{
    // Only these two templates have a plate field. Elsewhere the pointer stays null, and
    // OnInitDialog and OnOK take that as "no plate to check".
    if (templateId == IDD_CONFIRM_PLATE || templateId == IDD_INJECTION)
        m_pPlateEdit = std::make_unique<CPlateEditCtrl>();
}

CConfirmDialog::~CConfirmDialog() = default;

int CConfirmDialog::RunDialog()
{
    // Has to happen before the window is built, since OnInitDialog shows m_csText. The text is
    // replaced by its message part, so a caller who runs the dialog again must set the full text
    // again to keep the option.
    if (m_nTemplateId != IDD_ARRAYS) {
        std::string shown;
        tavik::SplitDialogText(m_csText, shown, m_csOption);
        m_csText = shown;
    }
    // Qualified on purpose: a plain DoModal would call this class's own, which calls RunDialog
    // again.
    return CDialog::DoModal();
}

int CConfirmDialog::DoModal()
{
    const int result = RunDialog();
    // Only an OK goes on to the focus dialog. Cancelling that one returns kStop without the
    // question that OnStop asks; with no task view the OK stands.
    if (result == IDOK && m_nTemplateId != IDD_ARRAYS && m_csOption.starts_with("Focus Dialog")) {
        CTavikViews* views = CTavikDoc::GetTaskView();
        if (views && views->FrameDialogs().RunFocusDialog(TRUE) == IDCANCEL)
            return kStop;
    }
    return result;
}

BOOL CConfirmDialog::OnInitDialog()
{
    // The message is read, not typed: a read-only box that scrolls when it is long.
    ui::replacePlaceholder(GetDlgItem(IDC_TEXT), [this](const wxPoint& pos, const wxSize& size) {
        return new wxTextCtrl(this, IDC_TEXT, wxString::FromUTF8(m_csText), pos, size,
                              wxTE_MULTILINE | wxTE_READONLY);
    });
    // Escape does not end these dialogs, and without a Cancel button the toolkit would press OK.
    SetEscapeId(wxID_NONE);
    // Escape is sent to OnCancel, which decides by template. Other keys must be skipped on, or
    // typing would not reach the edit fields.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& e) {
        if (e.GetKeyCode() == WXK_ESCAPE)
            OnCancel();
        else
            e.Skip();
    });
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnStop(); }, IDC_STOP);
    if (m_pPlateEdit) {
        m_pPlateEdit->SubclassDlgItem(ui::wxIdOf(IDC_PLATE), this);
        const auto& settings = CPlateParamSettings::m_static_IniAttributes;
        // The edit gets the terminator and the ID length from the plate settings and reports
        // through WM_USER + 1. That leads to OnPlateEntry, so an entry can confirm the dialog
        // without a click on the button.
        m_pPlateEdit->SetTerminator(settings.m_csPlateIDTerminator.c_str(), settings.m_nPlateIDLength);
        m_pPlateEdit->SetCallBackMsg(WM_USER + 1);
        ui::onMessage(this, WM_USER + 1, [this](WPARAM, LPARAM) {
            OnPlateEntry();
            return LRESULT(1);
        });
    }
    if (m_nTemplateId == IDD_ARRAYS)
        SetDlgItemText(IDC_NUMBER, std::to_string(m_nValue));
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (views && views->FrameDialogs().AreToolTipsEnabled()) {
        // The delay is a static setting of wxToolTip, so it holds for the whole program and not
        // just for this dialog.
        wxToolTip::SetDelay(100);
        if (m_nTemplateId == IDD_CONFIRM_PLATE) {
            SetTip(IDC_PLATE_LABEL, kPlateTip);
            SetTip(IDC_PLATE, kPlateTip);
        }
    }
    return TRUE;
}

void CConfirmDialog::SetTip(int id, const std::string& text)
{
    m_csTipBuffer = text;
    if (wxWindow* control = GetDlgItem(id))
        control->SetToolTip(wxString::FromUTF8(m_csTipBuffer));
}

void CConfirmDialog::OnCancel()
{
    // Inside the class kRepeat is a result code, not the template of that name above. With the
    // other templates Escape does nothing.
    if (m_nTemplateId == IDD_ARRAYS)
        EndDialog(kRepeat);
}

void CConfirmDialog::OnStop()
{
    if (ConfirmStop())
        EndDialog(kStop);
}

void CConfirmDialog::OnPlateEntry()
{
    // An empty field is ignored here because CheckPlate accepts it, and the message alone would
    // then confirm the dialog.
    if (m_pPlateEdit && m_pPlateEdit->IsSendingMsg() && !GetDlgItemText(IDC_PLATE).empty())
        OnOK();
}

// The check is optional, so an empty field passes. Other text must equal the current plate's ID or
// bar code, ignoring case: "p1" matches "P1". With no current plate, whatever was typed is
// refused.
BOOL CConfirmDialog::CheckPlate()
{
    const std::string typed = GetDlgItemText(IDC_PLATE);
    if (typed.empty())
        return TRUE;
    CTavikViews* views = CTavikDoc::GetTaskView();
    const CAttributes* plate = views ? views->PlateEditing().GetCurrentPlate() : nullptr;
    if (plate && (strcasecmp(typed.c_str(), plate->csPlateID.c_str()) == 0 ||
                  strcasecmp(typed.c_str(), plate->csBarCode.c_str()) == 0))
        return TRUE;
    AfxMessageBox("Incorrect Plate ID or Bar Code", MB_OK | MB_ICONSTOP);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_PLATE))) {
        edit->SetFocus();
        // With the rejected text selected, the next scan or typing replaces it.
        edit->SelectAll();
    }
    return FALSE;
}

BOOL CConfirmDialog::ConfirmArrays()
{
    // An array has 16 capillaries: 96 allow up to 6 arrays, and a count below 16 still allows 1.
    const int highest = std::max(1, CTavikDoc::ms_nCapillaries / 16);
    const std::string text = tavik::trim(GetDlgItemText(IDC_NUMBER));
    char* end = nullptr;
    const long number = std::strtol(text.c_str(), &end, 10);
    // The end pointer refuses input such as "2.5" or "3x". Empty text needs its own test, because
    // strtol then stops at the terminator as it does after a good number. A number too large for
    // long comes back as the largest long and fails the upper limit.
    if (text.empty() || *end != '\0' || number < 1 || number > highest) {
        AfxMessageBox(("Please enter an integer between 1 and " + std::to_string(highest) + ".").c_str(),
                      MB_OK | MB_ICONEXCLAMATION);
        if (wxWindow* edit = GetDlgItem(IDC_NUMBER))
            edit->SetFocus();
        return FALSE;
    }
    const std::string question =
        number == m_nStartValue
            ? std::string("Please confirm that you are leaving the number of arrays unchanged")
            : "Please confirm the new number of arrays:\n" + std::to_string(number) + " (" +
                  std::to_string(number * 16) + " capillaries)";
    if (AfxMessageBox(question.c_str(), MB_OKCANCEL | MB_ICONINFORMATION) == IDCANCEL)
        return FALSE;
    // Stored only after the confirmation, so m_nValue keeps its former value when the input is
    // refused or the question cancelled.
    m_nValue = int(number);
    return TRUE;
}

void CConfirmDialog::OnOK()
{
    // Returning without EndDialog keeps the dialog open for another try. The button and a reported
    // plate entry both come through here, so neither gets round the check.
    if (m_pPlateEdit && !CheckPlate())
        return;
    if (m_nTemplateId == IDD_ARRAYS && !ConfirmArrays())
        return;
    EndDialog(IDOK);
}
