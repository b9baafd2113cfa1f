// ChemistryBox.cpp -- reading Chemistry.ini, keeping the chemistries that fit, and the laser modes.
#include <platewise/ChemistryBox.h>
#include <platewise/Messages.h>
#include <platewise/PlateSettings.h>
#include <platewise/PlateViewLink.h>
#include <platewise/RegistryPaths.h>

#include <os/FileLookup.h>
#include <sampleio/Sampleio.h>
#include <os/TextCase.h>

#include <cctype>
#include <fstream>
#include <sstream>
#include <strings.h>

namespace {

// Serves both as the name in the mode table and as the filter value that lets every mode through
// in LaserModeCompatible, so both places have to keep using this one constant.
constexpr const char* kMixedLaserMode = "Green And Blue";

// The carriage return is listed because Chemistry.ini is read in binary mode, where a line may
// still end with one after getline has removed the newline.
const char* kWhite = " \t\r\n\v\f";

std::string trimLeft(const std::string& s)
{
    const std::size_t a = s.find_first_not_of(kWhite);
    return a == std::string::npos ? std::string() : s.substr(a);
}

std::string trimRight(const std::string& s)
{
    const std::size_t b = s.find_last_not_of(kWhite);
    return b == std::string::npos ? std::string() : s.substr(0, b + 1);
}

std::string trim(const std::string& s)
{
    return trimRight(trimLeft(s));
}

// The field of an entry that a key names; null for a key not in the file's list.
std::string* field(CChemistryBox::CAttributes& e, const std::string& key)
{
    // Channels count from 1 in the file and from 0 in the arrays, so "DYE 3" gives m_csDye[2]. The
    // comparison is exact, which is why ParseBuffer passes the key in upper case.
    for (int i = 0; i < 4; ++i) {
        const std::string n = std::to_string(i + 1);
        if (key == "BASE " + n)
            return &e.m_csBase[i];
        if (key == "DYE " + n)
            return &e.m_csDye[i];
        if (key == "FILTER " + n)
            return &e.m_csFilter[i];
    }
    // The letters A to C give the indexes 0 to 2. The third is stored on any instrument, but it is
    // only shown where m_bThreeBeamsplitters is set.
    for (int i = 0; i < 3; ++i)
        if (key == std::string("BEAMSPLITTER ") + char('A' + i))
            return &e.m_csBeamsplitter[i];
    if (key == "LASERMODE")
        return &e.m_csLaserMode;
    if (key == "APPLICATION")
        return &e.m_csApplication;
    return nullptr;
}

} // namespace

// Each row holds a code, the name to show and up to three accepted spellings in upper case, with
// null for an unused one. "DUAL" and "BLUE AND GREEN" both give code 2 and are therefore shown as
// "Green And Blue".
const CChemistryBox::CLaserMode CChemistryBox::m_static_csLaserModes[3] = {
    {0, "Green", "GREEN", nullptr, nullptr},
    {1, "Blue", "BLUE", nullptr, nullptr},
    {2, kMixedLaserMode, "GREEN AND BLUE", "BLUE AND GREEN", "DUAL"},
};

// Static, so one filter applies to all chemistry boxes. Empty means that no mode is held back.
std::string CChemistryBox::m_csLaserModeFilter;

CChemistryBox::CChemistryBox(CLedgridWnd* pParent, CLedgridWnd* pButtonParent)
    : CInterfaceBox(pParent, 50301, GetStyle(), 0, 0, 0, 0, 0, 0, TRUE, pButtonParent)
{
    // Settled once, because declaring, writing and reading the beamsplitter values all loop by
    // this flag and must agree on two or three cells.
    m_bThreeBeamsplitters = Sampleio::GetInstrumentType() == kInstrument384;
    for (const CLaserMode& m : m_static_csLaserModes) {
        // Every spelling leads to the code and the code leads to one display name.
        // InitValuesForRecord goes through both maps to bring a spelling from the file into its
        // standard form.
        for (const char* alias : {m.pszUpperName, m.pszAlt1, m.pszAlt2})
            if (alias)
                m_nameMap[alias] = std::to_string(m.nCode);
        m_codeMap[m.nCode] = m.pszName;
    }
}

int CChemistryBox::ShowMessage(unsigned nID, unsigned nType)
{
    // Box 200, if there is one, shows the message in its own way. The chemistry box only speaks
    // for itself when it stands alone.
    if (CItemListBaseBox* box = CItemListBaseBox::GetExistingBox(200))
        return box->ShowMessage(nID, nType);
    return CInterfaceBox::ShowMessage(nID, nType);
}

int CChemistryBox::ShowMessage(const char* pszText, unsigned nType)
{
    if (CItemListBaseBox* box = CItemListBaseBox::GetExistingBox(200))
        return box->ShowMessage(pszText, nType);
    // Goes through the common message function, so in automation the text is forwarded and the
    // result is 0.
    return platewise::showMessage(pszText, nType);
}

void CChemistryBox::SetCurrentApp(const char* name, int type)
{
    m_csCurrentApp = name ? name : "";
    m_nCurrentAppType = type;
}

int CChemistryBox::GetLazerModeIndex(const char* name) const
{
    // The map keys are upper case, so the name is raised before the lookup. An unknown, empty or
    // null name gives -1.
    auto it = m_nameMap.find(os::upperAscii(name ? name : ""));
    return it == m_nameMap.end() ? -1 : std::atoi(it->second.c_str());
}

// Gives the same codes as GetLazerModeIndex but searches the table itself, without the maps that
// the constructor fills.
int CChemistryBox::LaserModeCode(const char* name)
{
    const std::string wanted = name ? name : "";
    for (const CLaserMode& m : m_static_csLaserModes)
        for (const char* alias : {m.pszUpperName, m.pszAlt1, m.pszAlt2})
            if (alias && os::equalNoCase(wanted, alias))
                return m.nCode;
    return -1;
}

BOOL CChemistryBox::SetLaserModeFilter(const char* name)
{
    // Cleared before the search, so an unknown or null name returns FALSE and also leaves no
    // filter in force. Only display names match here; "DUAL" does not.
    m_csLaserModeFilter.clear();
    for (const CLaserMode& m : m_static_csLaserModes)
        if (os::equalNoCase(name ? name : "", m.pszName)) {
            m_csLaserModeFilter = m.pszName;
            return TRUE;
        }
    return FALSE;
}

BOOL CChemistryBox::LaserModeCompatible(const char* mode, int bNeedsAll)
{
    if (m_csLaserModeFilter.empty() || os::equalNoCase(m_csLaserModeFilter, kMixedLaserMode))
        return TRUE;
    // From here on the filter names a single mode, which cannot satisfy a caller that needs all of
    // them. With the filter "Green", the mode "GREEN" passes and "Green And Blue" does not.
    if (bNeedsAll)
        return FALSE;
    return os::equalNoCase(mode ? mode : "", m_csLaserModeFilter);
}

BOOL CChemistryBox::Contains(int index, const char* name) const
{
    // The bounds are tested first, so any index may be passed. The name has to match in case as
    // well, and null counts as an empty name.
    return index >= 0 && std::size_t(index) < m_records.size() &&
           m_records[std::size_t(index)].m_csName == (name ? name : "");
}

// Decides whether a chemistry from the file is offered: its application must be the current one,
// its channels complete, and its laser mode both known and let through by the filter.
BOOL CChemistryBox::IsValidEntry(CAttributes& entry)
{
    static const char* const kAppNames[] = {"SEQUENCING", "GENOTYPING", "SNP GENOTYPING"};
    // An entry that names no application counts as a sequencing chemistry.
    const std::string app = entry.m_csApplication.empty() ? "SEQUENCING" : entry.m_csApplication;
    // The range test has to come before the array access. The order of kAppNames must follow the
    // application type numbers.
    if (m_nCurrentAppType < 0 || m_nCurrentAppType > 2 || !os::equalNoCase(app, kAppNames[m_nCurrentAppType]))
        return FALSE;
    if (m_nCurrentAppType == kGenotyping) {
        for (const std::string& dye : entry.m_csDye)
            if (dye.empty())
                return FALSE;
    } else {
        std::string seen;
        for (const std::string& base : entry.m_csBase) {
            // Four single letters out of ACGT without a repeat mean that each base occurs exactly
            // once. A, C, G, A fails at the fourth channel, and a lower-case letter fails at once.
            if (base.size() != 1 || std::string("ACGT").find(base[0]) == std::string::npos ||
                seen.find(base[0]) != std::string::npos)
                return FALSE;
            seen += base[0];
        }
    }
    // The first test also turns away an entry without a laser mode, even when no filter is set.
    return GetLazerModeIndex(entry.m_csLaserMode.c_str()) != -1 &&
           LaserModeCompatible(entry.m_csLaserMode.c_str(), FALSE);
}

std::string CChemistryBox::GetErrorMsg(const std::string& path, const std::string& line) const
{
    return "Missing matching bracket\nin the File: " + path + ":\n" + line;
}

BOOL CChemistryBox::ParseBuffer(const std::string& text, const std::string& shownPath)
{
    m_records.clear();
    bool inEntry = false;
    CAttributes entry;
    // Stores the entry collected so far. It runs at each new header and once more after the last
    // line, since nothing else would end the final entry; before the first header there is nothing
    // to store.
    auto append = [&] {
        if (!inEntry)
            return;
        entry.m_csApplication = os::upperAscii(entry.m_csApplication);
        m_records.push_back(entry);
    };
    std::istringstream in(text);
    std::string raw;
    while (std::getline(in, raw)) {
        const std::string line = trim(raw);
        if (line.empty())
            continue;
        if (line[0] == '[') {
            if (line.back() != ']' || line.size() < 2)
                return ShowMessage(GetErrorMsg(shownPath, line).c_str(), 0);
            append();
            // Starts from an empty entry so that keys left out here do not inherit the values of
            // the previous chemistry.
            entry = CAttributes{};
            entry.m_csName = line.substr(1, line.size() - 2);
            inEntry = true;
            continue;
        }
        if (!inEntry)
            continue;
        const std::size_t tab = line.find(m_static_sSeparator);
        // A key standing alone on its line means an empty value, and it also wipes a value given
        // earlier in the same entry.
        if (tab == std::string::npos) {
            if (std::string* f = field(entry, os::upperAscii(line)))
                f->clear();
            continue;
        }
        const std::string key = os::upperAscii(trimRight(line.substr(0, tab)));
        std::string value = trimLeft(line.substr(tab + 1));
        // Only the text up to the next separator counts; whatever follows a second separator is
        // ignored. Without one, find gives npos and the whole rest is kept.
        value = trim(value.substr(0, value.find(m_static_sSeparator)));
        // Unknown keys are skipped silently, and of a repeated key the last value stays.
        if (std::string* f = field(entry, key))
            *f = value;
    }
    append();
    return TRUE;
}

void CChemistryBox::OnInitialize(CLedgridWnd*)
{
    // The first number is the variable id that the read and write calls below rely on: 0 name, 1
    // bases, 2 dyes, 3 filters, 4 beamsplitters, 5 laser mode. The last is the number of cells.
    AddVirtualControl(5, 0, 1);
    AddVirtualControl(1, 0, 4);
    AddVirtualControl(2, 0, 4);
    AddVirtualControl(3, 0, 4);
    AddVirtualControl(4, 0, m_bThreeBeamsplitters ? 3 : 2);
    AddVirtualControl(0, 0, 1);
}

BOOL CChemistryBox::InitRecordNamesList(CLedgridWnd*, std::vector<std::string>* pNames)
{
    // InitValuesForRecord walks through m_records from the start again, so its position is reset
    // with each new list.
    m_nRecordIndex = 0;
    const std::string folder = GetDataSystemFolder();
    const std::string shown = folder == "\\" ? std::string("Chemistry.ini") : folder + "Chemistry.ini";
    std::filesystem::path host = GetDataSystemFile("Chemistry.ini");
    if (auto found = os::findFileNoCase(host))
        host = *found;
    std::ifstream file(host, std::ios::binary);
    // A missing file is no error; it just adds no names.
    if (!file)
        return TRUE;
    std::ostringstream text;
    text << file.rdbuf();
    if (!ParseBuffer(text.str(), shown))
        return FALSE;
    for (std::size_t i = 0; i < m_records.size();) {
        if (!IsValidEntry(m_records[i])) {
            // Unfit records are removed, not merely left out of pNames, because
            // InitValuesForRecord pairs names and records by position. The index stays put, as the
            // next record has moved into its place.
            m_records.erase(m_records.begin() + std::ptrdiff_t(i));
            continue;
        }
        if (pNames)
            pNames->push_back(m_records[i].m_csName);
        ++i;
    }
    return TRUE;
}

BOOL CChemistryBox::InitValuesForRecord(CLedgridWnd* pParent, std::string& strName, const CInitType* pInit)
{
    if (!CInterfaceBox::InitValuesForRecord(pParent, strName, pInit))
        return FALSE;
    // Past the end there is no chemistry for this record, so it keeps what the base class gave it.
    if (m_nRecordIndex < 0 || std::size_t(m_nRecordIndex) >= m_records.size())
        return TRUE;
    // Each call uses up one record, which is right only if the calls come in the order of the
    // names list.
    const CAttributes& r = m_records[std::size_t(m_nRecordIndex++)];
    strName = r.m_csName;
    WriteStrValue(0, r.m_csName.c_str());
    for (unsigned i = 0; i < 4; ++i) {
        WriteStrValue(1, r.m_csBase[i].c_str(), i);
        WriteStrValue(2, r.m_csDye[i].c_str(), i);
        WriteStrValue(3, r.m_csFilter[i].c_str(), i);
    }
    for (unsigned i = 0; i < (m_bThreeBeamsplitters ? 3u : 2u); ++i)
        WriteStrValue(4, r.m_csBeamsplitter[i].c_str(), i);
    auto code = m_codeMap.find(GetLazerModeIndex(r.m_csLaserMode.c_str()));
    WriteStrValue(5, code == m_codeMap.end() ? "" : code->second.c_str());
    return TRUE;
}

// ---- the parameter view ----

void CChemistryBox::OnLoadRecord(CLedgridWnd*, int bRecord, int)
{
    if (m_bSkipSelChange || !m_pView)
        return;
    CItemListBaseBox* plates = CItemListBaseBox::GetExistingBox(200);
    const BOOL editing = plates && plates->IsModified();
    // No chemistry is selected. The items are emptied while a plate is being edited, or when the
    // view is not a view window; otherwise they stay as they are.
    if (!bRecord) {
        if (editing || !m_pView->IsViewWindow())
            m_pView->ClearChemistryItems();
        return;
    }
    // A plate that is only viewed keeps showing the chemistry values it was stored with.
    if (!editing)
        return;
    CPlateViewLink& v = *m_pView;
    for (unsigned i = 0; i < 4; ++i) {
        ReadStrValue(1, v.m_csBase[i], i);
        ReadStrValue(2, v.m_csDye[i], i);
        ReadStrValue(3, v.m_csFilter[i], i);
    }
    for (unsigned i = 0; i < (m_bThreeBeamsplitters ? 3u : 2u); ++i)
        ReadStrValue(4, v.m_csBeamsplitter[i], i);
    ReadStrValue(5, v.m_csLaserMode);
    // Comes after the members are filled. Saving runs the other way round and calls
    // UpdateChemistry(TRUE) before it reads them.
    v.UpdateChemistry(FALSE);
}

void CChemistryBox::OnSaveRecord(CLedgridWnd*, CMultiCopy*, std::string&, int bDefaultData, int bSave, int)
{
    if (!m_pView || !bSave || bDefaultData)
        return;
    CPlateViewLink& v = *m_pView;
    v.UpdateChemistry(TRUE);
    for (unsigned i = 0; i < 4; ++i) {
        WriteStrValue(1, v.m_csBase[i].c_str(), i);
        WriteStrValue(2, v.m_csDye[i].c_str(), i);
        WriteStrValue(3, v.m_csFilter[i].c_str(), i);
    }
    for (unsigned i = 0; i < (m_bThreeBeamsplitters ? 3u : 2u); ++i)
        WriteStrValue(4, v.m_csBeamsplitter[i].c_str(), i);
    WriteStrValue(5, v.m_csLaserMode.c_str());
}

void CChemistryBox::OnEnable(CLedgridWnd*, int bEnable)
{
    // Takes back the enabling when plate parameters may not be edited.
    if (bEnable && !CPlateParamSettings::EditEnabled() && GetWnd())
        GetWnd()->EnableWindow(FALSE);
}

void CChemistryBox::OnEnableControl(CLedgridWnd*, unsigned nCtrlID, int bEnable)
{
    // Control 50299 is the one that the plate catalog box binds to the laser mode; enabling it is
    // answered by disabling it in the view.
    if (bEnable && nCtrlID == 50299 && m_pView)
        m_pView->DisableControl(50299);
}

void CChemistryBox::OnSetFocus()
{
    if (m_pView)
        m_pView->OnSetFocusChemistry();
}
