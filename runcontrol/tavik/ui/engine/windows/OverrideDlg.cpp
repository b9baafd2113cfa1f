// OverrideDlg.cpp -- "Override Commands": the checks of a step's command lines, kept per protocol
// and saved per protocol, application and step in Preferences.ini.
#include <tavikcore/MacrosAndApps.h>
#include <tavikui/OverrideDlg.h>
#include <tavikcore/OverrideSelection.h>
#include <tavikcore/TavikDoc.h>

#include <os/Profile.h>
#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>

#include <algorithm>

namespace {

using ui::ControlKind;
using OD = COverrideDlg;

// Lets the operator choose which command lines of a step are to run. The choice lives in
// m_selections, one array per protocol, so it outlasts a single showing of the dialog.
// AllocateSelections sizes these arrays from the macros, SetProtocolSteps picks the protocol and
// its lines, FillList copies the stored checks into the list box, and OnOK copies them back.
// IsProtocolSelected and IsCommandSelected answer from the stored arrays alone. Saving and loading
// move checks between the list box and Preferences.ini, so a loaded selection takes effect only
// after OK.
const ui::DialogTemplate kOverride{
    OD::IDD,
    "Override Commands",
    300,
    210,
    {
        {ControlKind::Placeholder, OD::IDC_LIST, "", 7, 7, 220, 196},
        {ControlKind::DefaultButton, IDOK, "OK", 236, 7, 57, 14},
        {ControlKind::Button, IDCANCEL, "Cancel", 236, 25, 57, 14},
        {ControlKind::Button, OD::IDC_SELECT_ALL, "&Select All", 236, 55, 57, 14},
        {ControlKind::Button, OD::IDC_DESELECT_ALL, "&Deselect All", 236, 73, 57, 14},
        {ControlKind::Button, OD::IDC_SAVE_SELECTION, "Save Selection", 236, 103, 57, 14},
        {ControlKind::Button, OD::IDC_LOAD_SELECTION, "&Load Selection", 236, 121, 57, 14, true},
    }};

// A selection is saved as one character per line; more is never read back.
constexpr std::uint32_t kMaxSelection = 500;

// Lines of a step macro: each ends in a NUL.
int macroLines(const char* start, const char* end)
{
    // Counts terminators, so "A\0B\0" gives 2 and text after the last NUL is not counted. A null
    // pointer or an empty or reversed range gives 0.
    return start && end && end > start ? int(std::count(start, end, '\0')) : 0;
}

} // namespace

// A negative count becomes 0 before it is converted to an unsigned size. The vectors read
// m_nProtocols, so it has to be initialised ahead of them.
COverrideDlg::COverrideDlg(int protocols, wxWindow* parent)
    : CDialog(kOverride, parent), m_nProtocols(std::max(protocols, 0)),
      m_selections(std::size_t(m_nProtocols)), m_capacity(std::size_t(m_nProtocols), 0),
      m_listed(std::size_t(m_nProtocols), 0)
{ }

// Ends with every entry set to 1, so a further call drops what the operator had unchecked.
void COverrideDlg::AllocateSelections()
{
    for (int p = 0; p < m_nProtocols; ++p) {
        // One array serves all steps of a protocol, so the longest step sets its length: steps of
        // 3, 7 and 5 lines give 7.
        int longest = 0;
        for (int step = 0; step < CMacrosAndApps::GetStepCount(p); ++step)
            longest = std::max(longest, macroLines(CMacrosAndApps::GetMacroStart(p, TRUE, step),
                                                   CMacrosAndApps::GetMacroEnd(p, TRUE, step)));
        m_capacity[std::size_t(p)] = longest;
        m_listed[std::size_t(p)] = longest;
        // Only an empty array is created here; one that already has entries keeps its length, even
        // if FillList has made it longer.
        if (m_selections[std::size_t(p)].empty())
            m_selections[std::size_t(p)].assign(std::size_t(longest), 1);
    }
    SelectAllSteps();
}

void COverrideDlg::SelectAllSteps()
{
    for (std::vector<int>& selection : m_selections)
        std::fill(selection.begin(), selection.end(), 1);
}

// Tells whether at least one listed command is checked. A protocol out of range, or one with no
// listed lines, gives FALSE, whereas IsCommandSelected answers TRUE for an unknown protocol.
BOOL COverrideDlg::IsProtocolSelected(int p)
{
    if (p < 0 || p >= m_nProtocols)
        return FALSE;
    const std::vector<int>& selection = m_selections[std::size_t(p)];
    // Only the listed part counts: with 7 entries and 3 lines listed, a 1 left at index 5 does not
    // make the protocol selected.
    const int listed = std::min(m_listed[std::size_t(p)], int(selection.size()));
    return std::any_of(selection.begin(), selection.begin() + std::max(listed, 0),
                       [](int s) { return s == 1; });
}

// The index counts the commands parsed so far in the running step; one past the array (a step
// longer than any listed) is taken as selected rather than read.
BOOL COverrideDlg::IsCommandSelected(int p, int index)
{
    if (p < 0 || p >= m_nProtocols || m_selections[std::size_t(p)].empty())
        return TRUE;
    const std::vector<int>& selection = m_selections[std::size_t(p)];
    if (index < 0 || index >= int(selection.size()))
        return TRUE;
    return selection[std::size_t(index)] != 0;
}

// The members are set before DoModal because OnInitDialog builds the caption and the list from
// them.
int COverrideDlg::RunOverrideDialog(int protocol, const std::vector<std::string>& lines,
                                    const std::string& taskName, const std::string& plateText,
                                    const std::string& stepName)
{
    SetProtocolSteps(protocol, lines, taskName, "", plateText, stepName);
    return DoModal();
}

void COverrideDlg::SetProtocolSteps(int protocol, const std::vector<std::string>& lines,
                                    const std::string& taskName, const std::string&,
                                    const std::string& plateText, const std::string& stepName)
{
    // Stored without a range check; the places that index the arrays with it test it first.
    m_nCurrentProtocol = protocol;
    m_lines = lines;
    m_csTaskName = taskName;
    m_csPlate = plateText;
    m_csStepName = stepName;
    // The list box exists only once OnInitDialog has run; until then the lines are just kept, and
    // OnInitDialog fills the list from them.
    if (m_pList)
        FillList();
}

// Task name and plate are not part of the key, so a saved selection is shared by all plates of the
// same protocol, application and step. Changing the format would leave earlier entries unfound.
std::string COverrideDlg::SelectionKey() const
{
    return CMacrosAndApps::GetProtocolTitle(m_nCurrentProtocol, TRUE) + " " +
           CMacrosAndApps::GetApplicationName() + " " + m_csStepName;
}

// On load `value` is the output, on save the input. A load reports TRUE only if at least one
// character was read, so a missing entry and an empty one look the same.
BOOL COverrideDlg::SaveLoadSelection(std::string& value, BOOL load)
{
    const std::string file = CTavikDoc::GetDataSystemPath() + "Preferences.ini";
    const std::string key = SelectionKey();
    if (load) {
        // The extra byte holds the terminating NUL; a longer entry is cut to its first 500
        // characters.
        char buffer[kMaxSelection + 1] = {};
        const std::uint32_t read =
            GetPrivateProfileString("Override", key.c_str(), "", buffer, sizeof buffer, file.c_str());
        value.assign(buffer, read);
        return read > 0;
    }
    if (WritePrivateProfileString("Override", key.c_str(), value.c_str(), file.c_str()))
        return TRUE;
    // Failure is reported here, so the caller has only the return value to act on.
    AfxMessageBox(("Failed to save the selection to:\n" + file).c_str(), MB_OK);
    return FALSE;
}

BOOL COverrideDlg::OnInitDialog()
{
    if (!ui::replacePlaceholder(GetDlgItem(IDC_LIST), [this](const wxPoint& pos, const wxSize& size) {
            return m_pList = new CSCLCheckListBox(this, IDC_LIST, pos, size);
        }))
        return FALSE;
    std::string caption = std::string(dialogTemplate().title) + "     (" + m_csTaskName + ")";
    if (!m_csPlate.empty())
        caption += " - " + m_csPlate;
    SetTitle(wxString::FromUTF8(caption));
    FillList();
    std::string saved;
    // The text read here is dropped: this only finds out whether there is something to load. The
    // checks shown at opening come from m_selections.
    if (SaveLoadSelection(saved, TRUE))
        GetDlgItem(IDC_LOAD_SELECTION)->Enable();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAll(1); }, IDC_SELECT_ALL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { CheckAll(0); }, IDC_DESELECT_ALL);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnSaveSelection(); }, IDC_SAVE_SELECTION);
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnLoadSelection(); }, IDC_LOAD_SELECTION);
    return TRUE;
}

void COverrideDlg::FillList()
{
    m_pList->ResetContent();
    for (const std::string& line : m_lines)
        m_pList->AddString(line);
    // With a protocol out of range the lines are still listed, but stay unchecked as AddString
    // left them.
    if (m_nCurrentProtocol < 0 || m_nCurrentProtocol >= m_nProtocols)
        return;
    const std::size_t p = std::size_t(m_nCurrentProtocol);
    m_listed[p] = int(m_lines.size());
    // A step can list more lines than the longest macro had when the arrays were made.
    if (m_selections[p].size() < m_lines.size())
        m_selections[p].resize(m_lines.size(), 1);
    for (std::size_t i = 0; i < m_lines.size(); ++i)
        m_pList->SetCheck(int(i), m_selections[p][i]);
}

std::vector<int> COverrideDlg::checks() const
{
    std::vector<int> all;
    for (int i = 0; i < m_pList->GetCount(); ++i)
        all.push_back(m_pList->GetCheck(i));
    return all;
}

void COverrideDlg::FocusOk()
{
    if (wxWindow* ok = GetDlgItem(IDOK))
        ok->SetFocus();
}

void COverrideDlg::CheckAll(int check)
{
    for (int i = 0; i < m_pList->GetCount(); ++i)
        m_pList->SetCheck(i, check);
    FocusOk();
}

// Saves the rows as they stand in the list, without touching m_selections, so the entry stays in
// the file even if the dialog is then cancelled.
void COverrideDlg::OnSaveSelection()
{
    std::string value = tavik::SelectionValue(checks());
    FocusOk();
    if (SaveLoadSelection(value, FALSE))
        GetDlgItem(IDC_LOAD_SELECTION)->Enable();
}

void COverrideDlg::OnLoadSelection()
{
    std::string value;
    if (SaveLoadSelection(value, TRUE)) {
        // The present checks give the array one entry per row, and the saved text is then applied
        // over them.
        std::vector<int> loaded = checks();
        tavik::ApplySelectionValue(loaded, value);
        for (std::size_t i = 0; i < loaded.size(); ++i)
            m_pList->SetCheck(int(i), loaded[i]);
    }
    FocusOk();
}

// Refuses to close while no row is fully checked, which leaves m_selections as it was.
void COverrideDlg::OnOK()
{
    bool any = false;
    for (int i = 0; i < m_pList->GetCount() && !any; ++i)
        any = m_pList->GetCheck(i) == CSCLCheckListBox::kChecked;
    if (!any) {
        AfxMessageBox("You cannot run an empty protocol", MB_OK);
        return;
    }
    if (m_nCurrentProtocol >= 0 && m_nCurrentProtocol < m_nProtocols) {
        std::vector<int>& selection = m_selections[std::size_t(m_nCurrentProtocol)];
        // Entries beyond the listed rows keep their values: with 3 rows and 7 entries, indexes 3
        // to 6 are untouched. A row in the indeterminate state is stored as 0.
        for (int i = 0; i < m_pList->GetCount() && i < int(selection.size()); ++i)
            selection[std::size_t(i)] = m_pList->GetCheck(i) == CSCLCheckListBox::kChecked ? 1 : 0;
    }
    EndDialog(IDOK);
}
