// ExtraParDlg.cpp -- the "Time Settings" dialog.
#include <tavikui/ExtraParDlg.h>

#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <ledgrid/SettingsControls.h>

#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>

#include <cstdlib>

namespace {

using ui::ControlKind;
using EP = CExtraParDlg;

// Edits two times in minutes and keeps sets of them in an ini file through a settings combo. The
// settings are loaded in the constructor, the combo is created when the dialog opens, and OK
// exchanges the fields before telling the settings. The combo's callbacks use the dialog's members
// while initialising and the edit fields afterwards.
const ui::DialogTemplate kTimeSettings{
    EP::IDD,
    "Time Settings",
    232,
    124,
    {
        {ControlKind::GroupBox, -1, "&Default Settings", 7, 4, 218, 50},
        {ControlKind::Placeholder, EP::IDC_COMBO, "", 14, 16, 130, 14},
        {ControlKind::Button, EP::IDC_SAVE_AS, "&Save As...", 150, 15, 68, 14},
        {ControlKind::Button, EP::IDC_DEFAULT, "Sa&ve as Default", 14, 34, 80, 14},
        {ControlKind::Button, EP::IDC_REMOVE, "&Remove...", 150, 34, 68, 14},
        {ControlKind::Static, -1, "&Post Prerun Time (min):", 14, 66, 130, 9},
        {ControlKind::Edit, EP::IDC_POST_PRERUN, "", 150, 64, 50, 13},
        {ControlKind::Static, -1, "System &Warmup Time (min):", 14, 84, 130, 9},
        {ControlKind::Edit, EP::IDC_WARMUP, "", 150, 82, 50, 13},
        {ControlKind::DefaultButton, IDOK, "OK", 56, 104, 50, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 126, 104, 50, 14},
    }};

constexpr const char* kSection = "Post Prerun and Warm-up Times";
// In the order of a setting's values.
constexpr int kFields[] = {EP::IDC_POST_PRERUN, EP::IDC_WARMUP};

} // namespace

// The 2 matches the two strings that both callbacks require before they touch anything.
CExtraParDlgSettings::CExtraParDlgSettings(CExtraParDlg* dialog, CLedgridWnd* wnd, const std::string& iniFile)
    : CSettingsComboBox(EP::IDC_COMBO, iniFile.c_str(), kSection, 0, 2, wnd, EP::IDC_DEFAULT, EP::IDC_REMOVE,
                        10),
      m_pDialog(dialog)
{ }

void CExtraParDlgSettings::OnLoadSetting(int*, int, std::string* strs, int nStrs, CLedgridWnd*,
                                         int initialising)
{
    // A set with fewer than two strings leaves both times as they were.
    if (nStrs < 2)
        return;
    CExtraParDlg& d = *m_pDialog;
    if (initialising) {
        // Text that is not a number gives 0.
        d.m_nPostPrerunTime = std::atoi(strs[0].c_str());
        d.m_nWarmupTime = std::atoi(strs[1].c_str());
        return;
    }
    // Only the fields change here; the members take the new times when UpdateData(TRUE) next runs.
    for (int i = 0; i < 2; ++i)
        d.SetDlgItemText(kFields[i], strs[i]);
}

void CExtraParDlgSettings::OnSaveSetting(int*, int, std::string* strs, int nStrs, CLedgridWnd*,
                                         int initialising)
{
    if (nStrs < 2)
        return;
    const CExtraParDlg& d = *m_pDialog;
    if (initialising) {
        strs[0] = std::to_string(d.m_nPostPrerunTime);
        strs[1] = std::to_string(d.m_nWarmupTime);
        return;
    }
    // Takes the current text, including edits not yet exchanged. The order must match strs[0] and
    // strs[1] above.
    for (int i = 0; i < 2; ++i)
        strs[i] = d.GetDlgItemText(kFields[i]);
}

CExtraParDlg::CExtraParDlg(wxWindow* parent, CTavikViews* views, const std::string& iniFile)
    : CDialog(kTimeSettings, parent), m_pViews(views), m_wnd(this)
{
    // The settings keep a pointer to this dialog and to m_wnd, so they must not be used after
    // either is gone.
    m_pSettings = std::make_unique<CExtraParDlgSettings>(
        this, &m_wnd, iniFile.empty() ? CTavikDoc::GetDataSystemPath() + "Preferences.ini" : iniFile);
    m_pSettings->Load();
}

CExtraParDlg::~CExtraParDlg() = default;

BOOL CExtraParDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pViews)
        m_pViews->BrickDisplay().SetBrickFullPaint(TRUE);
    // Create comes before the binding, which hands the combo's three buttons and both fields to
    // the shared settings code.
    m_pSettings->Create();
    ledgrid::BindSettingsControls(this, *m_pSettings, {IDC_SAVE_AS, IDC_DEFAULT, IDC_REMOVE, kFields});
    return TRUE;
}

void CExtraParDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_POST_PRERUN, m_nPostPrerunTime);
    DDX_Text(dx, IDC_WARMUP, m_nWarmupTime);
}

void CExtraParDlg::OnOK()
{
    // If the exchange fails, the dialog stays open and the settings are not told.
    if (!UpdateData(TRUE))
        return;
    m_pSettings->OnOK();
    EndDialog(IDOK);
}
