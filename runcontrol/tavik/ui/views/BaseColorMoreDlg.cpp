// BaseColorMoreDlg.cpp -- the "Run Image Attributes" dialog.
#include <tavikui/BaseColorMoreDlg.h>

#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <ledgrid/SettingsControls.h>

#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>

#include <wx/checkbox.h>

namespace {

using ui::ControlKind;
using D = CBaseColorMoreDlg;

// Edits the run image parameters and keeps named sets of them in an ini file. The dialog is itself
// a CRunImageParameters: its fields are the values in force, while the controls hold what is being
// edited. CBaseColorMoreSettings moves a set between the ini record and either side, the fields
// while initialising and the controls afterwards. The constructor loads the fields and hands them
// to the brick display, OnInitDialog connects the controls, and OnOK takes the edited values over.
const ui::DialogTemplate kRunImageAttributes{
    D::IDD,
    "Run Image Attributes",
    262,
    248,
    {
        {ControlKind::GroupBox, -1, "&Default Settings", 7, 4, 248, 50},
        {ControlKind::Placeholder, D::IDC_COMBO, "", 14, 16, 150, 14},
        {ControlKind::Button, D::IDC_SAVE_AS, "&Save As...", 176, 15, 70, 14},
        {ControlKind::Button, D::IDC_DEFAULT, "Sa&ve as Default", 14, 34, 80, 14},
        {ControlKind::Button, D::IDC_REMOVE, "&Remove...", 176, 34, 70, 14},
        {ControlKind::Static, -1, "For color scaling take &last", 14, 64, 120, 9},
        {ControlKind::Edit, D::IDC_WINDOW_ROWS, "", 136, 62, 40, 13},
        {ControlKind::Static, -1, "rows", 180, 64, 40, 9},
        {ControlKind::Static, -1, "&Update Frequency (sec):", 14, 82, 120, 9},
        {ControlKind::Edit, D::IDC_UPDATE_FREQUENCY, "", 136, 80, 40, 13},
        {ControlKind::GroupBox, -1, "Noise", 7, 100, 248, 92},
        {ControlKind::Static, -1, "Consider as &noise the first", 14, 114, 120, 9},
        {ControlKind::Edit, D::IDC_NOISE_ROWS, "", 136, 112, 40, 13},
        {ControlKind::Static, -1, "rows", 180, 114, 40, 9},
        {ControlKind::CheckBox, D::IDC_HIDE_BELOW_NOISE, "Hide intensities below the noise threshold", 14,
         130, 200, 11},
        {ControlKind::Static, -1, "Noise threshold multiplier:", 14, 144, 200, 9},
        {ControlKind::Static, -1, "W&ithout spectral separation", 24, 158, 140, 9},
        {ControlKind::Edit, D::IDC_RAW_MULTIPLIER, "", 168, 156, 48, 13},
        {ControlKind::Static, -1, "W&hen applying spectral separation", 24, 174, 140, 9},
        {ControlKind::Edit, D::IDC_SEPARATED_MULTIPLIER, "", 168, 172, 48, 13},
        {ControlKind::CheckBox, D::IDC_SEPARATION, "Apply spectral separation and baseline subtraction", 7,
         196, 248, 11},
        {ControlKind::CheckBox, D::IDC_NORMALISE, "Normalize intensities after separation", 7, 208, 248, 11},
        {ControlKind::DefaultButton, IDOK, "OK", 70, 226, 50, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 142, 226, 50, 14},
    }};

// The position in this array is the string's index in a stored set, and in kChecks the integer's
// index. FromRecord and ToRecord have to use the same order, or a value lands in another field.
// The loops run to kStrs and kInts, so a new parameter needs its entry here as well.
constexpr int kEdits[] = {D::IDC_WINDOW_ROWS, D::IDC_UPDATE_FREQUENCY, D::IDC_NOISE_ROWS,
                          D::IDC_RAW_MULTIPLIER, D::IDC_SEPARATED_MULTIPLIER};
constexpr int kChecks[] = {D::IDC_HIDE_BELOW_NOISE, D::IDC_SEPARATION, D::IDC_NORMALISE};

} // namespace

CBaseColorMoreSettings::CBaseColorMoreSettings(CBaseColorMoreDlg* dialog, CLedgridWnd* wnd,
                                               const std::string& iniFile)
    : CSettingsComboBox(D::IDC_COMBO, iniFile.c_str(), "Run Image Parameters", CRunImageParameters::kInts,
                        CRunImageParameters::kStrs, wnd, D::IDC_DEFAULT, D::IDC_REMOVE, 10),
      m_pDialog(dialog)
{ }

// Choosing a set fills only the controls, so the values in force stay until OK. While
// initialising, the record goes straight to the fields, which works before the window has any
// controls. A record that is too short changes nothing.
void CBaseColorMoreSettings::OnLoadSetting(int* ints, int nInts, std::string* strs, int nStrs, CLedgridWnd*,
                                           int initialising)
{
    if (nInts < CRunImageParameters::kInts || nStrs < CRunImageParameters::kStrs)
        return;
    if (initialising) {
        m_pDialog->FromRecord(ints, strs);
        return;
    }
    for (int i = 0; i < CRunImageParameters::kStrs; ++i)
        m_pDialog->SetDlgItemText(kEdits[i], strs[i]);
    for (int i = 0; i < CRunImageParameters::kInts; ++i)
        if (auto* box = dynamic_cast<wxCheckBox*>(m_pDialog->GetDlgItem(kChecks[i])))
            box->SetValue(ints[i] != 0);
}

// The counterpart of OnLoadSetting: the fields are the source while initialising, the controls
// otherwise. The control texts are copied as typed, without a range check, which is why OnSaveAs
// validates first. A missing check box is stored as 0.
void CBaseColorMoreSettings::OnSaveSetting(int* ints, int nInts, std::string* strs, int nStrs, CLedgridWnd*,
                                           int initialising)
{
    if (nInts < CRunImageParameters::kInts || nStrs < CRunImageParameters::kStrs)
        return;
    if (initialising) {
        m_pDialog->ToRecord(ints, strs);
        return;
    }
    for (int i = 0; i < CRunImageParameters::kStrs; ++i)
        strs[i] = m_pDialog->GetDlgItemText(kEdits[i]);
    for (int i = 0; i < CRunImageParameters::kInts; ++i) {
        auto* box = dynamic_cast<wxCheckBox*>(m_pDialog->GetDlgItem(kChecks[i]));
        ints[i] = box && box->GetValue() ? 1 : 0;
    }
}

CBaseColorMoreDlg::CBaseColorMoreDlg(wxWindow* parent, CTavikViews* views, const std::string& iniFile)
    : CDialog(kRunImageAttributes, parent), m_pViews(views), m_wnd(this)
{
    // An empty iniFile means Preferences.ini in the data system path.
    m_pSettings = std::make_unique<CBaseColorMoreSettings>(
        this, &m_wnd, iniFile.empty() ? CTavikDoc::GetDataSystemPath() + "Preferences.ini" : iniFile);
    m_pSettings->Load();
    // Comes after Load, so the display gets the loaded values. Constructing the dialog is enough
    // for that; it need not be shown.
    if (m_pViews)
        m_pViews->BrickDisplay().SetBrickImageParameters(*this, FALSE);
}

CBaseColorMoreDlg::~CBaseColorMoreDlg() = default;

BOOL CBaseColorMoreDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pViews)
        m_pViews->BrickDisplay().SetBrickFullPaint(TRUE);
    // The settings object and the bindings need the controls, so both wait until the window is
    // being initialised.
    m_pSettings->Create();
    // Save As is routed through OnSaveAs instead of straight to the settings object, so a set is
    // checked before it is stored.
    ledgrid::BindSettingsControls(
        this, *m_pSettings, {IDC_SAVE_AS, IDC_DEFAULT, IDC_REMOVE, kEdits, kChecks, [this] { OnSaveAs(); }});
    return TRUE;
}

// Each range check follows the exchange of its own field and tests the value just read. Window
// rows of 9, for example, are already in m_nWindowRows when the limit of 10 refuses them.
void CBaseColorMoreDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_WINDOW_ROWS, m_nWindowRows);
    DDV_MinMaxUInt(dx, IDC_WINDOW_ROWS, m_nWindowRows, 10, 500);
    DDX_Text(dx, IDC_UPDATE_FREQUENCY, m_nUpdateFrequency);
    DDV_MinMaxUInt(dx, IDC_UPDATE_FREQUENCY, m_nUpdateFrequency, 1, 600);
    DDX_Text(dx, IDC_NOISE_ROWS, m_nNoiseRows);
    DDV_MinMaxUInt(dx, IDC_NOISE_ROWS, m_nNoiseRows, 0, 500);
    DDX_Check(dx, IDC_HIDE_BELOW_NOISE, m_bHideBelowNoise);
    DDX_Check(dx, IDC_SEPARATION, m_bSpectralSeparation);
    DDX_Text(dx, IDC_RAW_MULTIPLIER, m_fRawNoiseMultiplier);
    DDX_Text(dx, IDC_SEPARATED_MULTIPLIER, m_fSeparatedNoiseMultiplier);
    DDX_Check(dx, IDC_NORMALISE, m_bNormalise);
}

// Validates the controls, then stores them as a named set. UpdateData writes into the fields, so
// they are put back whether or not the check passed. The set itself is read from the controls by
// OnSaveSetting, so restoring the fields does not lose the edits. Returns FALSE without saving
// when a value is refused.
BOOL CBaseColorMoreDlg::OnSaveAs()
{
    // The values in force stay: the check runs on a copy.
    const CRunImageParameters inForce = *this;
    const BOOL valid = UpdateData(TRUE);
    static_cast<CRunImageParameters&>(*this) = inForce;
    if (!valid)
        return FALSE;
    return m_pSettings->SaveSettings();
}

void CBaseColorMoreDlg::OnOK()
{
    // The fields are updated first, so the settings object finds the accepted values. Refused
    // input keeps the dialog open and leaves the stored sets alone.
    if (!UpdateData(TRUE))
        return;
    m_pSettings->OnOK();
    EndDialog(IDOK);
}
