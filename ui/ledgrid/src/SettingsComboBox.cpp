// SettingsComboBox.cpp -- named settings: the section's lines, the combo box and the dialog.
#include <ledgrid/SettingsComboBox.h>

#include <ledgrid/LedgridStrings.h>
#include <ledgrid/SettingsLine.h>
#include <os/Profile.h>
#include <ui/MessageBox.h>
#include <ui/StringTable.h>

#include "LedgridStore.h"

#include <cstring>

using ledgrid::detail::trim;
using os::equalNoCase;

namespace {
// Keeps named settings, each stored as one line of a profile section with the values of the
// connected boxes and of the dialog itself. Load measures the boxes, takes the starting values as
// the standard and reads the section; Create then fills the combo, and a choice is parsed into
// m_curInts and m_curStrs and handed to the controls. Saving runs the other way through the same
// two arrays. Boxes have to be connected before Load, and Load has to run before Create. The
// arrays hold the boxes' values first, in order of connection, then the dialog's own.
ledgrid::SettingsNameHandler g_settingsName;

void show(UINT id, unsigned type = MB_OK)
{
    AfxMessageBox(ui::loadString(id).c_str(), type);
}
} // namespace

// Hands back the handler it replaces, so a caller can put it in place again later.
ledgrid::SettingsNameHandler ledgrid::setSettingsNameDialogHandler(SettingsNameHandler handler)
{
    SettingsNameHandler previous = std::move(g_settingsName);
    g_settingsName = std::move(handler);
    return previous;
}

int CSettingsNameDlg::DoModal()
{
    // With no handler installed the answer is IDCANCEL, so SaveSettings stops before it reads the
    // controls or writes a line.
    return g_settingsName ? g_settingsName(*this) : IDCANCEL;
}

// Sets m_strName only after the text has passed each check, so a refused name never reaches the
// line that SaveSettings builds.
BOOL CSettingsNameDlg::OnOK(const std::string& text)
{
    const std::string name = trim(text);
    if (name.empty()) {
        show(ledgrid::IDS_SPECIFY_NAME);
        return FALSE;
    }
    const std::string standard = ui::loadString(ledgrid::IDS_STANDARD);
    // The standard name is refused whatever its case, because the combo lists it as an entry of
    // its own that has no line in m_settings.
    if (equalNoCase(name, standard)) {
        const std::string message = ui::loadString(ledgrid::IDS_NAME_DIFFERS) + "\"" + standard + "\"";
        AfxMessageBox(message.c_str(), MB_OK);
        return FALSE;
    }
    // The name ends at the first '=' of its line: one inside it would cut the line apart.
    if (name.find('=') != std::string::npos) {
        show(ledgrid::IDS_NAME_HAS_EQUALS);
        return FALSE;
    }
    // An existing name needs a Yes here, since SaveSettings then overwrites the line without
    // asking again. No is the preselected button.
    if (m_pOwner && m_pOwner->FindSetting(name.c_str()) >= 0 &&
        AfxMessageBox(ui::loadString(ledgrid::IDS_SETTING_EXISTS).c_str(),
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return FALSE;
    m_strName = name;
    return TRUE;
}

// nInts and nStrs count only the dialog's own values; Load adds those of the boxes. Negative
// counts become 0 and null strings become empty.
CSettingsComboBox::CSettingsComboBox(unsigned nComboID, const char* pszIniFile, const char* pszSection,
                                     int nInts, int nStrs, CLedgridWnd* pDialog, unsigned nDefaultID,
                                     unsigned nDeleteID, int nMaxSettings)
    : m_nComboID(nComboID), m_nDefaultID(nDefaultID), m_nDeleteID(nDeleteID), m_nInts(nInts < 0 ? 0 : nInts),
      m_nStrs(nStrs < 0 ? 0 : nStrs), m_nMaxSettings(nMaxSettings), m_pDialog(pDialog),
      m_strIniFile(pszIniFile ? pszIniFile : ""), m_strSection(pszSection ? pszSection : "")
{
    ledgrid::registerStrings();
}

// Null is ignored. The order of these calls fixes where each box's values lie in a line, so
// changing it makes lines already stored load into the wrong boxes.
void CSettingsComboBox::ConnectToLedgrid(CLedgrid* pBox)
{
    if (pBox)
        m_boxes.push_back(pBox);
}

BOOL CSettingsComboBox::HasDialog()
{
    if (m_pDialog && m_pDialog->IsWindow())
        return TRUE;
    show(ledgrid::IDS_NO_DIALOG);
    return FALSE;
}

BOOL CSettingsComboBox::Load()
{
    OnInitialize(m_pDialog);
    if (!m_bHasStandard)
        m_nItemToSelect = -1;
    m_boxInts.clear();
    m_boxStrs.clear();
    m_nBoxInts = m_nBoxStrs = 0;
    for (CLedgrid* box : m_boxes) {
        int ints = 0, strs = 0;
        box->GetNumRecursiveData(&ints, &strs);
        m_boxInts.push_back(ints);
        m_boxStrs.push_back(strs);
        m_nBoxInts += ints;
        m_nBoxStrs += strs;
    }
    // From here on the counts are totals: with 2 integers of the dialog and boxes holding 3 and 4,
    // m_nBoxInts is 7 and m_nInts becomes 9.
    m_nInts += m_nBoxInts;
    m_nStrs += m_nBoxStrs;
    m_curInts.assign(std::size_t(m_nInts), 0);
    m_curStrs.assign(std::size_t(m_nStrs), std::string());
    m_stdInts = m_curInts;
    m_stdStrs = m_curStrs;
    int* ints = m_stdInts.data();
    std::string* strs = m_stdStrs.data();
    for (std::size_t k = 0; k < m_boxes.size(); ++k) {
        m_boxes[k]->GetDefaultRecursiveData(ints, strs);
        ints += m_boxInts[k];
        strs += m_boxStrs[k];
    }
    // The loop has moved both pointers past the boxes' part, so the dialog puts its own values
    // right behind it. This has to come before a default line is applied, or the standard would
    // take over that line's values.
    OnSaveSetting(ints, m_nInts - m_nBoxInts, strs, m_nStrs - m_nBoxStrs, m_pDialog, TRUE);

    m_settings.clear();
    // The section through the profile functions, in a buffer grown until the list fits.
    std::vector<char> buffer(4096);
    std::uint32_t n = 0;
    for (;;) {
        n = GetPrivateProfileSection(m_strSection.c_str(), buffer.data(), std::uint32_t(buffer.size()),
                                     m_strIniFile.c_str());
        // A list that was cut is reported as the buffer size less 2. With 4096 bytes that is 4094,
        // the test fails and the buffer doubles to 8192.
        if (n + 2 < buffer.size())
            break;
        buffer.resize(buffer.size() * 2);
    }
    if (n == 0)
        return FALSE;
    std::string defaultLine;
    bool haveDefault = false;
    // Each line ends with a null and the list with one more, so an empty string ends the walk.
    for (const char* p = buffer.data(); *p; p += std::strlen(p) + 1) {
        const std::string line(p);
        bool broken = false;
        const bool isDefault = ledgrid::IsDefaultSettingLine(line, broken);
        if (isDefault && !haveDefault) {
            haveDefault = true;
            // The line is not in the list yet, so the list's size is its index. For the third
            // line, with named settings starting at item 1, 2 + 1 selects item 3. A later line
            // flagged as default is kept but not selected.
            m_nItemToSelect = int(m_settings.size()) + firstNamedItem();
            defaultLine = line;
        } else if (!isDefault && broken) {
            std::string message;
            AfxFormatString1(message, ledgrid::IDS_FILE_CORRUPTED, m_strIniFile);
            AfxMessageBox(message.c_str(), MB_OK);
            return FALSE;
        }
        m_settings.push_back(line);
    }
    if (haveDefault)
        SetSetting(defaultLine, TRUE);
    return TRUE;
}

void CSettingsComboBox::SetSetting(const std::string& line, int bInitialising)
{
    ledgrid::ParseSetting(line, m_curInts, m_curStrs);
    OnLoadSettingPrivate(bInitialising);
}

void CSettingsComboBox::OnLoadSettingPrivate(int bInitialising)
{
    // A SetModified call that arrives while the controls are being filled returns at once, so it
    // cannot overwrite the arrays this method is reading from.
    m_bTracking = FALSE;
    const int* ints = m_curInts.data();
    const std::string* strs = m_curStrs.data();
    for (std::size_t k = 0; k < m_boxes.size(); ++k) {
        m_boxes[k]->SetDefaultRecursiveData(ints, strs);
        if (m_boxes[k]->GetWnd())
            m_boxes[k]->RefreshRecursiveEnabled();
        ints += m_boxInts[k];
        strs += m_boxStrs[k];
    }
    OnLoadSetting(m_curInts.data() + m_nBoxInts, m_nInts - m_nBoxInts, m_curStrs.data() + m_nBoxStrs,
                  m_nStrs - m_nBoxStrs, m_pDialog, bInitialising);
    m_bTracking = TRUE;
}

void CSettingsComboBox::OnSaveSettingPrivate(int bInitialising)
{
    int* ints = m_curInts.data();
    std::string* strs = m_curStrs.data();
    for (std::size_t k = 0; k < m_boxes.size(); ++k) {
        m_boxes[k]->GetRecursiveData(ints, strs);
        // The values just read also become the box's defaults, the same state that loading a
        // setting leaves behind.
        m_boxes[k]->SetDefaultRecursiveData(ints, strs);
        ints += m_boxInts[k];
        strs += m_boxStrs[k];
    }
    OnSaveSetting(ints, m_nInts - m_nBoxInts, strs, m_nStrs - m_nBoxStrs, m_pDialog, bInitialising);
}

void CSettingsComboBox::Create()
{
    if (!HasDialog())
        return;
    // The callback holds this object's address, so the object has to live as long as the combo can
    // report a choice.
    m_pCombo = m_pDialog->SubclassCombo(m_nComboID, [this] { OnSelChange(); });
    if (!m_pCombo) {
        show(ledgrid::IDS_NO_SUBCLASS);
        return;
    }
    UpdateSettingsBox(m_nItemToSelect);
    // UpdateSettingsBox only shows the item; this call loads its values into the controls.
    SetSelection(m_nItemToSelect);
}

void CSettingsComboBox::UpdateSettingsBox(int nItem)
{
    if (!m_pCombo)
        return;
    m_pCombo->ResetContent();
    if (m_bHasStandard)
        m_pCombo->AddString(ui::loadString(ledgrid::IDS_STANDARD).c_str());
    for (const std::string& line : m_settings)
        m_pCombo->AddString(ledgrid::SettingName(line).c_str());
    m_pCombo->SetCurSel(nItem);
    EnableButtons(nItem);
    m_pCombo->RedrawWindow();
}

void CSettingsComboBox::EnableButtons(int nItem)
{
    if (!m_pDialog) {
        show(ledgrid::IDS_NO_DIALOG);
        return;
    }
    // An ID of 0 means the dialog has no such button. The standard can be made the default but not
    // deleted, hence the different bounds for the two buttons.
    if (m_nDefaultID) {
        if (CLedgridControl* c = m_pDialog->GetDlgItem(m_nDefaultID))
            c->EnableWindow(nItem >= 0);
        else
            show(ledgrid::IDS_BAD_DEFAULT_ID);
    }
    if (m_nDeleteID) {
        if (CLedgridControl* c = m_pDialog->GetDlgItem(m_nDeleteID))
            c->EnableWindow(nItem >= firstNamedItem());
        else
            show(ledgrid::IDS_BAD_DELETE_ID);
    }
}

// An item outside the list, such as -1, loads nothing, yet the buttons are still updated and
// OnSetSelection is still called.
void CSettingsComboBox::SetSelection(int nItem)
{
    if (m_bHasStandard && nItem == 0) {
        if (!HasDialog())
            return;
        m_curInts = m_stdInts;
        m_curStrs = m_stdStrs;
        OnLoadSettingPrivate(FALSE);
    } else if (nItem >= firstNamedItem() && nItem - firstNamedItem() < int(m_settings.size())) {
        SetSetting(m_settings[std::size_t(nItem - firstNamedItem())], FALSE);
    }
    EnableButtons(nItem);
    OnSetSelection(nItem, m_pDialog);
}

void CSettingsComboBox::OnSelChange()
{
    const int item = m_pCombo ? m_pCombo->GetCurSel() : -1;
    if (item >= 0)
        SetSelection(item);
}

void CSettingsComboBox::SetModified()
{
    if (!m_bTracking)
        return;
    // Once the values differ the combo shows no item, so m_nLastMatched remembers which setting to
    // compare with. If item 2 holds 5 and the user enters 6, the selection goes to -1; entering 5
    // again compares with item 2 and selects it once more.
    int item = m_pCombo ? m_pCombo->GetCurSel() : -1;
    if (item < 0)
        item = m_nLastMatched;
    std::vector<int> refInts;
    std::vector<std::string> refStrs;
    if (m_bHasStandard && item == 0) {
        refInts = m_stdInts;
        refStrs = m_stdStrs;
        m_nLastMatched = 0;
    } else if (item >= firstNamedItem() && item - firstNamedItem() < int(m_settings.size())) {
        refInts.assign(std::size_t(m_nInts), 0);
        refStrs.assign(std::size_t(m_nStrs), std::string());
        ledgrid::ParseSetting(m_settings[std::size_t(item - firstNamedItem())], refInts, refStrs);
        m_nLastMatched = item;
    } else {
        return;
    }
    // This overwrites m_curInts and m_curStrs with what the controls hold now, which is why the
    // reference values sit in vectors of their own.
    OnSaveSettingPrivate(FALSE);
    bool same = true;
    for (int i = 0; same && i < m_nInts; ++i)
        same = CompareIntItems(refInts[std::size_t(i)], m_curInts[std::size_t(i)], i, m_pDialog);
    for (int i = 0; same && i < m_nStrs; ++i)
        same =
            CompareStrItems(refStrs[std::size_t(i)].c_str(), m_curStrs[std::size_t(i)].c_str(), i, m_pDialog);
    const int selection = same ? m_nLastMatched : -1;
    if (m_pCombo)
        m_pCombo->SetCurSel(selection);
    EnableButtons(selection);
}

// Ignores case and returns an index into m_settings, not a combo item: callers add
// firstNamedItem() to get that. pPos is written only on a match.
int CSettingsComboBox::FindSetting(const char* pszName, int* pPos) const
{
    for (std::size_t i = 0; i < m_settings.size(); ++i)
        if (equalNoCase(ledgrid::SettingName(m_settings[i]), pszName ? pszName : "")) {
            if (pPos)
                *pPos = int(i);
            return int(i);
        }
    return -1;
}

BOOL CSettingsComboBox::WriteSection()
{
    std::string lines;
    for (const std::string& line : m_settings) {
        lines += line;
        lines += '\0';
    }
    // The extra null closes the list: lines A and B go out as A, null, B, null, null. The call
    // replaces the whole section, so a deleted line also leaves the file.
    lines += '\0';
    return WritePrivateProfileSection(m_strSection.c_str(), lines.c_str(), m_strIniFile.c_str());
}

BOOL CSettingsComboBox::SaveSettings()
{
    if (!HasDialog())
        return FALSE;
    CSettingsNameDlg dlg(this, GetNameDialogTitle());
    if (dlg.DoModal() != IDOK)
        return FALSE;
    OnSaveSettingPrivate(FALSE);
    // A '|' would shift every value after it on the next reading.
    for (const std::string& s : m_curStrs)
        if (s.find('|') != std::string::npos) {
            show(ledgrid::IDS_VALUE_HAS_BAR);
            return FALSE;
        }
    // A saved line starts with the flag '0'; SetAsDefault is what turns it into '1'.
    const std::string line = ledgrid::BuildSettingLine(dlg.m_strName, '0', m_curInts, m_curStrs);
    int index = FindSetting(dlg.m_strName.c_str());
    if (index >= 0) {
        m_settings[std::size_t(index)] = line;
    } else {
        // A limit of 0 or less means no limit. With a limit of 3 and three lines stored, the first
        // one goes and the new one gets index 2.
        if (m_nMaxSettings > 0 && int(m_settings.size()) >= m_nMaxSettings)
            m_settings.erase(m_settings.begin());
        m_settings.push_back(line);
        index = int(m_settings.size()) - 1;
    }
    UpdateSettingsBox(index + firstNamedItem());
    m_nLastMatched = index + firstNamedItem();
    return WriteSection();
}

void CSettingsComboBox::SetAsDefault()
{
    if (!HasDialog())
        return;
    const int selected = m_pCombo ? m_pCombo->GetCurSel() : -1;
    // With the standard at item 0 and named settings starting at item 1, the target is -1: no line
    // gets '1', and an earlier default goes back to '0'.
    const int target = selected - firstNamedItem();
    for (std::size_t i = 0; i < m_settings.size(); ++i) {
        bool broken = false;
        if (int(i) == target)
            m_settings[i] = ledgrid::WithSettingFlag(m_settings[i], '1');
        else if (ledgrid::IsDefaultSettingLine(m_settings[i], broken))
            m_settings[i] = ledgrid::WithSettingFlag(m_settings[i], '0');
    }
    WriteSection();
}

BOOL CSettingsComboBox::DeleteSetting()
{
    if (!HasDialog())
        return FALSE;
    if (!m_nDeleteID) {
        show(ledgrid::IDS_NO_DELETE_ID);
        return FALSE;
    }
    if (AfxMessageBox(ui::loadString(ledgrid::IDS_DELETE_SETTING).c_str(),
                      MB_YESNO | MB_ICONQUESTION | MB_DEFBUTTON2) != IDYES)
        return FALSE;
    const int selected = m_pCombo ? m_pCombo->GetCurSel() : -1;
    if (selected < 0)
        return FALSE;
    std::string text;
    m_pCombo->GetText(selected, text);
    const int index = FindSetting(text.c_str());
    if (index < 0 || (m_bHasStandard && selected == 0))
        return FALSE;
    const int item = index + firstNamedItem();
    // The remembered item has to follow the erased line. With item 3 remembered, deleting item 2
    // makes it 2, while deleting item 3 itself falls back to item 0.
    if (m_nItemToSelect == item)
        m_nItemToSelect = 0;
    else if (m_nItemToSelect > item)
        --m_nItemToSelect;
    m_settings.erase(m_settings.begin() + index);
    UpdateSettingsBox(m_nItemToSelect);
    SetSelection(m_nItemToSelect);
    return WriteSection();
}

void CSettingsComboBox::OnOK()
{
    // Keeps the choice for a later Create, which selects this item again. It is -1 when the values
    // match no setting.
    if (m_pCombo)
        m_nItemToSelect = m_pCombo->GetCurSel();
}
