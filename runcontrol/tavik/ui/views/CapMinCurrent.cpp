// CapMinCurrent.cpp -- the "Current Threshold" dialog.
#include <tavikui/CapMinCurrent.h>

#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <ledgrid/SettingsControls.h>

#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>

#include <algorithm>
#include <cstdlib>

#include <wx/window.h>

namespace {

using ui::ControlKind;

// Edits four current limits that divide a scale into unacceptable, marginal and good zones, with
// sets of them kept in an ini file. The settings combo passes strings to and from the dialog:
// through the members when its callbacks are told they are initialising, otherwise straight
// through the edit fields. Code that handles the four values walks them in one order, upper limit
// first and lower limit last. Opening lays out the controls before the combo is created, and OK
// checks the fields before the settings are told.
constexpr int kUnacceptableTop = 1020, kUpperLimitLabel = 1321, kMarginalUpper = 1322,
              kUpperMarginalLabel = 1323, kGood = 1324, kLowerMarginalLabel = 1325, kMarginalLower = 1326,
              kLowerLimitLabel = 1327, kUnacceptableBottom = 1328;

// The vertical places are set when the dialog opens; the table gives the columns and sizes.
const ui::DialogTemplate kCurrentThreshold{
    CCapMinCurrent::IDD,
    "Current Threshold",
    320,
    262,
    {
        {ControlKind::GroupBox, -1, "&Default Settings", 7, 3, 306, 33},
        {ControlKind::Placeholder, CCapMinCurrent::IDC_COMBO, "", 14, 15, 100, 14},
        {ControlKind::Button, CCapMinCurrent::IDC_SAVE_AS, "&Save As...", 120, 15, 54, 14},
        {ControlKind::Button, CCapMinCurrent::IDC_DEFAULT, "Sa&ve as Default", 178, 15, 74, 14},
        {ControlKind::Button, CCapMinCurrent::IDC_REMOVE, "&Remove...", 256, 15, 50, 14},
        {ControlKind::GroupBox, CCapMinCurrent::IDC_SETTINGS_GROUP, "Settings", 7, 38, 306, 160},
        {ControlKind::Static, kUnacceptableTop, "Unacceptable", 20, 0, 70, 9},
        {ControlKind::Static, kUpperLimitLabel, "&Upper Limit:", 110, 0, 100, 9},
        {ControlKind::Edit, CCapMinCurrent::IDC_UPPER_LIMIT, "", 220, 0, 60, 13},
        {ControlKind::Static, kMarginalUpper, "Marginal", 20, 0, 70, 9},
        {ControlKind::Static, kUpperMarginalLabel, "Upper &Marginal Area:", 110, 0, 100, 9},
        {ControlKind::Edit, CCapMinCurrent::IDC_UPPER_MARGINAL, "", 220, 0, 60, 13},
        {ControlKind::Static, kGood, "Good", 20, 0, 70, 9},
        {ControlKind::Static, kLowerMarginalLabel, "Lower M&arginal Area:", 110, 0, 100, 9},
        {ControlKind::Edit, CCapMinCurrent::IDC_LOWER_MARGINAL, "", 220, 0, 60, 13},
        {ControlKind::Static, kMarginalLower, "Marginal", 20, 0, 70, 9},
        {ControlKind::Static, kLowerLimitLabel, "&Lower Limit:", 110, 0, 100, 9},
        {ControlKind::Edit, CCapMinCurrent::IDC_LOWER_LIMIT, "", 220, 0, 60, 13},
        {ControlKind::Static, kUnacceptableBottom, "Unacceptable", 20, 0, 70, 9},
        {ControlKind::DefaultButton, IDOK, "OK", 90, 0, 60, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 170, 0, 60, 14},
    }};

// Ties a control to its vertical place. The distance is in pixels, so it is applied with Move
// after the window exists and not written in the template.
struct Offset {
    int id;
    int top;
};

// Pixels below the top of the first group box: the zones from unacceptably high down to
// unacceptably low, each limit's field on the border between two zones.
constexpr Offset kOffsets[] = {
    {kUnacceptableTop, 92},
    {kUpperLimitLabel, 108},
    {CCapMinCurrent::IDC_UPPER_LIMIT, 106},
    {kMarginalUpper, 134},
    {kUpperMarginalLabel, 160},
    {CCapMinCurrent::IDC_UPPER_MARGINAL, 154},
    {kGood, 188},
    {kLowerMarginalLabel, 220},
    {CCapMinCurrent::IDC_LOWER_MARGINAL, 214},
    {kMarginalLower, 246},
    {kLowerLimitLabel, 266},
    {CCapMinCurrent::IDC_LOWER_LIMIT, 260},
    {kUnacceptableBottom, 286},
    {IDOK, 342},
    {IDCANCEL, 342},
};

// These sit on a border between zones and get an extra shift in LayOut, label and field alike, so
// that each pair stays level.
constexpr int kCentred[] = {kUpperLimitLabel,    CCapMinCurrent::IDC_UPPER_LIMIT,
                            kUpperMarginalLabel, CCapMinCurrent::IDC_UPPER_MARGINAL,
                            kLowerMarginalLabel, CCapMinCurrent::IDC_LOWER_MARGINAL,
                            kLowerLimitLabel,    CCapMinCurrent::IDC_LOWER_LIMIT};

constexpr const char* kSection = "Current Threshold";
// Index i here must mean the same limit as index i in the member arrays of the load, save and
// exchange code, and in the stored strings. Reordering one of them alone would swap limits
// silently.
constexpr int kFields[] = {CCapMinCurrent::IDC_UPPER_LIMIT, CCapMinCurrent::IDC_UPPER_MARGINAL,
                           CCapMinCurrent::IDC_LOWER_MARGINAL, CCapMinCurrent::IDC_LOWER_LIMIT};

} // namespace

// The 4 matches the number of strings that the load and save callbacks below need.
CCapMinCurrentDlgSettings::CCapMinCurrentDlgSettings(CCapMinCurrent* dialog, CLedgridWnd* wnd,
                                                     const std::string& iniFile)
    : CSettingsComboBox(CCapMinCurrent::IDC_COMBO, iniFile.c_str(), kSection, 0, 4, wnd,
                        CCapMinCurrent::IDC_DEFAULT, CCapMinCurrent::IDC_REMOVE, 10),
      m_pDialog(dialog)
{ }

void CCapMinCurrentDlgSettings::OnLoadSetting(int*, int, std::string* strs, int nStrs, CLedgridWnd*,
                                              int initialising)
{
    // A shorter set changes nothing, which also keeps strs[3] from being read past the end.
    if (nStrs < 4)
        return;
    CCapMinCurrent& d = *m_pDialog;
    if (initialising) {
        // Stored values outside what the fields accept would be refused at the next OK.
        int* members[4] = {&d.m_nUpperLimit, &d.m_nUpperMarginal, &d.m_nLowerMarginal, &d.m_nLowerLimit};
        // Text that is not a number becomes 0 through atoi; "70000" is stored as 65500 and "-5" as
        // 0.
        for (int i = 0; i < 4; ++i)
            *members[i] = std::clamp(std::atoi(strs[i].c_str()), 0, 65500);
        return;
    }
    // With the window open, the strings go into the fields unchanged. The members follow at the
    // next exchange, where the range is checked.
    for (int i = 0; i < 4; ++i)
        d.SetDlgItemText(kFields[i], strs[i]);
}

void CCapMinCurrentDlgSettings::OnSaveSetting(int*, int, std::string* strs, int nStrs, CLedgridWnd*,
                                              int initialising)
{
    if (nStrs < 4)
        return;
    const CCapMinCurrent& d = *m_pDialog;
    // While initialising, the members are the source, so this path does not need the edit fields.
    if (initialising) {
        const int values[4] = {d.m_nUpperLimit, d.m_nUpperMarginal, d.m_nLowerMarginal, d.m_nLowerLimit};
        for (int i = 0; i < 4; ++i)
            strs[i] = std::to_string(values[i]);
        return;
    }
    // Reads the text as it stands in the fields, so edits that have not yet been exchanged into
    // the members are included.
    for (int i = 0; i < 4; ++i)
        strs[i] = d.GetDlgItemText(kFields[i]);
}

CCapMinCurrent::CCapMinCurrent(wxWindow* parent, CTavikViews* views, const std::string& iniFile)
    : CDialog(kCurrentThreshold, parent), m_pViews(views), m_wnd(this)
{
    // An empty name falls back to Preferences.ini. The two parts are joined as they are, so the
    // path must already end in a separator.
    m_pSettings = std::make_unique<CCapMinCurrentDlgSettings>(
        this, &m_wnd, iniFile.empty() ? CTavikDoc::GetDataSystemPath() + "Preferences.ini" : iniFile);
    m_pSettings->Load();
}

CCapMinCurrent::~CCapMinCurrent() = default;

// The order matters: the base sets up the dialog, LayOut places the controls, and only then is the
// combo created and tied to the buttons and fields.
BOOL CCapMinCurrent::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (m_pViews)
        m_pViews->BrickDisplay().SetBrickFullPaint(TRUE);
    LayOut();
    m_pSettings->Create();
    ledgrid::BindSettingsControls(this, *m_pSettings, {IDC_SAVE_AS, IDC_DEFAULT, IDC_REMOVE, kFields});
    return TRUE;
}

void CCapMinCurrent::LayOut()
{
    wxWindowList& children = GetChildren();
    if (children.empty())
        return;
    // The reference is the first child, so the "Default Settings" group must stay first in the
    // template.
    const int top = children.front()->GetPosition().y;
    // Only the height changes; x stays as the template gave it, and an id without a control is
    // skipped.
    for (const Offset& offset : kOffsets)
        if (wxWindow* control = GetDlgItem(offset.id))
            control->Move(control->GetPosition().x, top + offset.top);
    wxWindow* field = GetDlgItem(IDC_UPPER_LIMIT);
    // Centres a field in a band 30 pixels high. A field 20 pixels high gives (30 - 20) / 2 = 5, so
    // the upper limit moves from top + 106 to top + 111; one taller than 30 moves up instead.
    const int shift = field ? (30 - field->GetSize().y) / 2 : 0;
    for (int id : kCentred)
        if (wxWindow* control = GetDlgItem(id))
            control->Move(control->GetPosition().x, control->GetPosition().y + shift);
    wxWindow* group = GetDlgItem(IDC_SETTINGS_GROUP);
    wxWindow* ok = GetDlgItem(IDOK);
    if (!group || !ok)
        return;
    const wxPoint groupAt = group->GetPosition();
    // The height is worked out from a fixed bottom edge at top + 326. With top at 6 and the group
    // at 70, the bottom is 332 and the height 262.
    group->SetSize(groupAt.x, groupAt.y, group->GetSize().x, top + 326 - groupAt.y);
    // The space between group and buttons, 342 - 326 = 16 pixels, is repeated below the buttons to
    // give the window its height.
    const int gap = ok->GetPosition().y - (top + 326);
    SetClientSize(GetClientSize().x, ok->GetPosition().y + ok->GetSize().y + gap);
}

void CCapMinCurrent::DoDataExchange(CDataExchange* dx)
{
    int* members[4] = {&m_nUpperLimit, &m_nUpperMarginal, &m_nLowerMarginal, &m_nLowerLimit};
    for (int i = 0; i < 4; ++i) {
        DDX_Text(dx, kFields[i], *members[i]);
        // These limits equal the clamp in OnLoadSetting and must change with it, or a loaded value
        // could be one that OK refuses.
        DDV_MinMaxUInt(dx, kFields[i], *members[i], 0, 65500);
    }
}

void CCapMinCurrent::OnOK()
{
    // A refused field keeps the dialog open and leaves the settings untouched.
    if (!UpdateData(TRUE))
        return;
    // Runs before EndDialog, while the fields can still be read by OnSaveSetting.
    m_pSettings->OnOK();
    EndDialog(IDOK);
}
