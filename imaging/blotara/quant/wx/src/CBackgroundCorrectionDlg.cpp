// CBackgroundCorrectionDlg.cpp -- template 144 over the user's and the spot finder's process-wide
// background settings and their preferences.
#include "quantwx/CBackgroundCorrectionDlg.h"

#include <drawobj/CBgCorrectionSettings.h>
#include <quant/BgSettings.h>
#include <quant/QuantPreferences.h>
#include <ui/HelpBook.h>

#include <wx/radiobut.h>

#include <span>

// Edits two process-wide background methods, slot 0 for the user and slot 1 for the spot finder,
// through two groups of option buttons. On opening, the stored preferences overwrite both slots
// and the buttons are set from the slots. A click writes its slot at once and sets the buttons
// again, while the preferences are written only by OK, from the buttons that are on. The two
// button tables tie these steps together, and a method that has no row in them survives a round
// trip through the dialog.
IMPLEMENT_DYNAMIC(CBackgroundCorrectionDlg, CXModalDlg)

namespace {

using ui::ControlKind;
using M = CBgCorrectionSettings;

// Pairs a button with the method code it stands for. Showing, clicking and reading all search
// these rows by id or method, so a new button needs a row here as well as a control in the
// template.
struct MethodButton {
    int id;
    int method;
};
// In the order OK reads them: the first one on wins.
constexpr MethodButton kUserButtons[] = {{IDC_BG_USER_NONE, M::kNone},
                                         {IDC_BG_USER_HISTOGRAM, M::kHistogramPeak},
                                         {IDC_BG_USER_LOCAL_AVERAGE, M::kLocalAverage},
                                         {IDC_BG_USER_LOCAL_MEDIAN, M::kLocalMedian}};
// The hidden options have no row in either table; showMethod and readMethod rely on that to
// recognise a method without a button.
constexpr MethodButton kSpotButtons[] = {{IDC_BG_SPOT_NONE, M::kNone},
                                         {IDC_BG_SPOT_HISTOGRAM, M::kHistogramPeak}};

const ui::DialogTemplate& backgroundTemplate()
{
    // Each group ends in a hidden option that stands for a method without a button: an option
    // group always has one option on.
    static const ui::DialogTemplate tpl{
        144,
        "Background Correction/Preferences",
        196,
        118,
        {
            {ControlKind::GroupBox, -1, "User", 7, 4, 120, 68},
            {ControlKind::RadioFirst, IDC_BG_USER_NONE, "&None", 15, 17, 100, 11},
            {ControlKind::Radio, IDC_BG_USER_LOCAL_AVERAGE, "Local &Average", 15, 30, 100, 11},
            {ControlKind::Radio, IDC_BG_USER_LOCAL_MEDIAN, "Local &Median", 15, 43, 100, 11},
            {ControlKind::Radio, IDC_BG_USER_HISTOGRAM, "His&togram Peak", 15, 56, 100, 11},
            {ControlKind::Radio, IDC_BG_USER_OTHER, "", 110, 56, 10, 10},
            {ControlKind::GroupBox, -1, "Spot Finder", 7, 76, 120, 38},
            {ControlKind::RadioFirst, IDC_BG_SPOT_NONE, "&None", 15, 89, 100, 11},
            {ControlKind::Radio, IDC_BG_SPOT_HISTOGRAM, "His&togram Peak", 15, 101, 100, 11},
            {ControlKind::Radio, IDC_BG_SPOT_OTHER, "", 110, 101, 10, 10},
            {ControlKind::DefaultButton, IDOK, "OK", 138, 8, 50, 14},
            {ControlKind::Button, IDCANCEL, "&Cancel", 138, 26, 50, 14},
            {ControlKind::Button, IDC_BG_HELP, "&Help", 138, 44, 50, 14},
        }};
    return tpl;
}

} // namespace

CBackgroundCorrectionDlg::CBackgroundCorrectionDlg(wxWindow* parent)
    : CXModalDlg(backgroundTemplate(), parent)
{ }

BOOL CBackgroundCorrectionDlg::OnInitDialog()
{
    CXModalDlg::OnInitDialog();
    for (int id : {IDC_BG_USER_OTHER, IDC_BG_SPOT_OTHER})
        if (wxWindow* other = GetDlgItem(id))
            other->Hide();
    // The id is copied into each handler because the loop variable is gone by the time a click
    // arrives.
    for (const auto& buttons :
         {std::span<const MethodButton>(kUserButtons), std::span<const MethodButton>(kSpotButtons)})
        for (const MethodButton& b : buttons)
            Bind(
                wxEVT_RADIOBUTTON, [this, id = b.id](wxCommandEvent&) { OnMethodClicked(id); },
                ui::wxIdOf(b.id));
    ui::bindHelpButton(this, ui::wxIdOf(IDC_BG_HELP), "bgdefaults.html");
    QuantPreferenceStore& preferences = quantPreferences();
    // The slots must be filled before ShowMethods, which reads them and not the preferences.
    GetBgCorrectionSettings(0).method = preferences.LoadUserBgCorrectionType();
    GetBgCorrectionSettings(1).method = preferences.LoadSpotFinderBgCorrectionType();
    ShowMethods();
    return TRUE;
}

namespace {

// Null when the control is absent or is not a radio button, so callers test the result.
wxRadioButton* radio(const CDialog& dialog, int id)
{
    return dynamic_cast<wxRadioButton*>(dialog.GetDlgItem(id));
}

// Sets the button of `method`, or the group's hidden one when it has none.
void showMethod(const CDialog& dialog, std::span<const MethodButton> buttons, int other, int method)
{
    // Starts from the hidden option and keeps it unless a row matches. With kLocalMedian in the
    // spot finder's slot, neither row of kSpotButtons matches and IDC_BG_SPOT_OTHER goes on.
    int chosen = other;
    for (const MethodButton& b : buttons)
        if (b.method == method)
            chosen = b.id;
    if (wxRadioButton* button = radio(dialog, chosen))
        button->SetValue(true);
}

// The method of the first button on; `method` when none is.
int readMethod(const CDialog& dialog, std::span<const MethodButton> buttons, int method)
{
    // With the hidden option on, no listed button is on, so the loop falls through and the
    // caller's current method comes back unchanged.
    for (const MethodButton& b : buttons)
        if (wxRadioButton* button = radio(dialog, b.id); button && button->GetValue())
            return b.method;
    return method;
}

} // namespace

void CBackgroundCorrectionDlg::ShowMethods()
{
    showMethod(*this, kUserButtons, IDC_BG_USER_OTHER, GetBgCorrectionSettings(0).method);
    showMethod(*this, kSpotButtons, IDC_BG_SPOT_OTHER, GetBgCorrectionSettings(1).method);
}

void CBackgroundCorrectionDlg::OnMethodClicked(int id)
{
    // The id is looked up in both tables; the group that does not contain it keeps its method.
    for (const MethodButton& b : kUserButtons)
        if (b.id == id)
            GetBgCorrectionSettings(0).method = b.method;
    for (const MethodButton& b : kSpotButtons)
        if (b.id == id)
            GetBgCorrectionSettings(1).method = b.method;
    // Setting a wxRadioButton from code sends no click event, so this does not call the handler
    // again.
    ShowMethods();
}

void CBackgroundCorrectionDlg::OnOK()
{
    QuantPreferenceStore& preferences = quantPreferences();
    preferences.SaveUserBgCorrectionType(readMethod(*this, kUserButtons, GetBgCorrectionSettings(0).method));
    preferences.SaveSpotFinderBgCorrectionType(
        readMethod(*this, kSpotButtons, GetBgCorrectionSettings(1).method));
    EndDialog(IDOK);
}
