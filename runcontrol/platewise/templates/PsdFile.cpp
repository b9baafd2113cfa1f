// PsdFile.cpp -- which sheet keys a plate or an injection takes, and an injection's header part.
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateSettings.h>
#include <platewise/PsdFile.h>

#include <com/ClassRegistry.h>
#include <com/ErrorInfo.h>
#include <com/SystemMessages.h>
#include <com/TaskMem.h>
#include <psdreader/Psdreader.h>
#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>
#include <xhdr/xhdr.h>
#include <os/TextCase.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <new>

namespace {

// Reads plate sheets through a COM import server and distributes their keys to the window, the
// plate catalog box and, for later injections, an attribute store that is written into an XHDR
// header. CPSDFile filters keys while reading and routes what the template classes leave over.
// CPSDFileAddInjection handles the sheet of one injection number on top of that. Values passed
// from one injection to the next are static, so its objects share them and injections have to be
// loaded in sequence. WriteAttributes writes what Load has gathered, so it belongs after Load.
constexpr std::size_t kGrowStep = 10000;

// These lists have two uses: later injections ignore the keys when reading a sheet, and Modify
// writes them without the injection prefix.
const char* const kPlainPlateKeys[] = {
    "BASE CALLER",       "MACHINE ID",      "CHEMISTRY",
    "INJECTION VOLTAGE", "INJECTION TIME",  "INTERVAL VOLTAGE",
    "INTERVAL TIME",     "RUN TEMPERATURE", "RUN TIME",
    "RUN VOLTAGE",       "PMT1 VOLTAGE",    "PMT2 VOLTAGE",
    "PMT3 VOLTAGE",      "PMT4 VOLTAGE",    "NUMBER OF INJECTIONS",
    "PLATE SET ID",      "PLATE SET",       "SET",
};
const char* const kPlainWellKeys[] = {"BASE CALLER", "FILE", "WELL ID"};

} // namespace

// ---- plate sheets ----

CPSDFile::CPSDFile(CChemistryBox* pChemistryBox) : CPlateParamTemplate(pChemistryBox)
{
    Sampleio::GetInstrumentType(nullptr, &m_nWells);
    for (int i = 0; i < m_nWells; ++i) {
        const std::string well = Sampleio::GetCapFileSuffix(i, false);
        // Maps a well's full sheet key to its index, so SetScreenStrings can recognise such a key
        // with one lookup instead of taking it apart.
        m_wellFileMap[well + ".FILE"] = i;
        m_wellMarkerMap[well + ".MARKER NAME"] = i;
    }
    // Dropped when they stand as plate keys. Behind a well label the same words are tested against
    // m_wellKeysToSkip instead.
    m_plateKeysToSkip = {"SAMPLE NAME", "FILE"};
    // The import server stands in for one installed with the system: it is always there.
    if (!com::isClassRegistered(CLSID_Psdreader))
        psdreader::registerServer();
    // A failure is noted in m_csInitError and construction still completes; LoadFile tests
    // m_pServer before it uses the server.
    if (FAILED(CoInitialize(nullptr))) {
        m_csInitError = "Failed to initialize COM library";
    } else {
        IUnknown* unknown = nullptr;
        HRESULT hr = CoCreateInstance(CLSID_Psdreader, nullptr, CLSCTX_ALL, IID_IUnknown,
                                      reinterpret_cast<void**>(&unknown));
        if (SUCCEEDED(hr)) {
            hr = OleRun(unknown);
            if (SUCCEEDED(hr))
                hr = unknown->QueryInterface(IID_IPsdReader, reinterpret_cast<void**>(&m_pServer));
            // QueryInterface gives m_pServer a reference of its own, so this first one is released
            // whether or not the query succeeded. The destructor releases the other.
            unknown->Release();
        }
        if (FAILED(hr) && hr != E_NOINTERFACE)
            m_csInitError = "Failed to initialize Psdreader.dll\n" + com::takeErrorText() + "\n" +
                            com::errorMessageText(hr);
    }
    // Run settings belong to the whole plate, so a key such as "A01.RUN TIME" is to be dropped.
    // The base constructor has already filled m_typeMap; CHEMISTRY is not in it and is added by
    // hand.
    for (const auto& [key, type] : m_typeMap)
        m_wellKeysToSkip.insert(key);
    m_wellKeysToSkip.insert("CHEMISTRY");
}

std::string CPSDFile::ParseKey(const std::string& key)
{
    // The base class goes first because it turns a well's name key into the bare label, which the
    // test below then recognises as a well.
    const std::string parsed = CPlateParamTemplate::ParseKey(key);
    if (parsed.empty())
        return parsed;
    const std::size_t dot = parsed.find('.');
    const std::string first = parsed.substr(0, dot);
    if (Sampleio::GetCapIndex(os::upperAscii(first).c_str(), false) != -1) {
        if (dot == std::string::npos)
            return parsed;
        // Only the part between the first and second dot decides: "A01.Run Time.X" is judged by
        // "RUN TIME" and dropped. A bare well label is its sample name and was returned above.
        const std::size_t next = parsed.find('.', dot + 1);
        const std::string attribute = os::upperAscii(
            parsed.substr(dot + 1, next == std::string::npos ? std::string::npos : next - dot - 1));
        return m_wellKeysToSkip.count(attribute) ? std::string() : parsed;
    }
    // A plate key is judged by the part before its first dot, so "FILE.X" is dropped like "FILE".
    return m_plateKeysToSkip.count(os::upperAscii(first)) ? std::string() : parsed;
}

CPSDFile::~CPSDFile()
{
    if (m_pServer)
        m_pServer->Release();
}

BOOL CPSDFile::LoadFile(const char* path)
{
    // Emptied before the read, so unlike the text template a sheet that cannot be read leaves no
    // earlier entries behind.
    m_keys.clear();
    m_values.clear();
    m_csInitError.clear();
    long count = 0;
    BSTR* pairs = nullptr;
    const HRESULT hr =
        m_pServer ? m_pServer->ReadSheet(com::Bstr(path ? path : "").get(), &count, &pairs) : E_POINTER;
    if (FAILED(hr)) {
        m_csInitError = com::takeErrorText() + "\n" + com::errorMessageText(hr);
        return FALSE;
    }
    // The server returns count pairs as one flat array: for i = 2 the key is element 4 and the
    // value element 5.
    for (long i = 0; i < count; ++i) {
        std::string key, value, error;
        // Sheets hold one byte a character: the server hands each byte over as one unit.
        if (com::oneByteFromBstr(pairs[2 * i], &key, &error) &&
            com::oneByteFromBstr(pairs[2 * i + 1], &value, &error))
            AddEntry(key, value);
        // The strings and the array belong to this method once the call succeeds. They are freed
        // even when a pair could not be converted and was skipped.
        SysFreeString(pairs[2 * i]);
        SysFreeString(pairs[2 * i + 1]);
    }
    CoTaskMemFree(pairs);
    return TRUE;
}

void CPSDFile::SetScreenStrings(CTemplateWindow* pWnd, std::map<std::string, std::string>& userDefined)
{
    userDefined.clear();
    std::map<std::string, std::string> leftovers;
    // Runs first so that chemistry, base caller, sample names and plain controls are taken out;
    // the loop below sees just the rest.
    CPlateParamTemplate::SetScreenStrings(pWnd, &leftovers);
    CPlateSetupLog* log = GetPlateSetupLog();
    const bool plateSet = m_pCatalogBox && m_pCatalogBox->IsSNPApp();
    // In a plate-set application control 50251 prefers PLATE SET ID and falls back to PLATE ID.
    // "PLATE ID" sorts before "PLATE SET ID" in the map, so the choice has to wait until the loop
    // has ended.
    bool plateIDShown = false;
    std::string rememberedPlateID;
    bool hasRemembered = false;
    for (const auto& [key, value] : leftovers) {
        const std::string up = os::upperAscii(key);
        bool handled = true;
        if (plateSet && up == "PLATE SET ID") {
            if (pWnd)
                pWnd->SetDlgItemText(50251, value);
            plateIDShown = true;
        } else if (plateSet && up == "PLATE ID") {
            m_pCatalogBox->SetPlateID(value.c_str());
            rememberedPlateID = value;
            hasRemembered = true;
        } else if (plateSet && up == "MARKER NAME") {
            m_pCatalogBox->SetMarkerName(value.c_str());
        } else if (plateSet && m_wellMarkerMap.count(up)) {
            m_pCatalogBox->SetMarkerName(m_wellMarkerMap[up], value.c_str());
        } else if (plateSet && up == "PLATE SET") {
            m_pCatalogBox->SetPlateSet(value.c_str());
        } else if (!plateSet && up == "PLATE ID") {
            if (pWnd)
                pWnd->SetDlgItemText(50251, value);
            plateIDShown = true;
        } else if (m_wellFileMap.count(up) && m_pCatalogBox) {
            m_pCatalogBox->SetCapFileName(m_wellFileMap[up], value.c_str());
        } else if (up == "DEFAULT INDEX" && Sampleio::GetInstrumentType() == kInstrument96On384) {
            // A number outside 1 to 4 is not applied, but the key still counts as handled. On
            // other instruments the key falls through to the user-defined values.
            const int index = std::atoi(value.c_str());
            if (index >= 1 && index <= 4 && m_pCatalogBox)
                m_pCatalogBox->SetDefaultIndex(index);
        } else {
            handled = false;
            // Keeps the sheet's own spelling of the key, which Load relies on when it puts the
            // value back into m_valueMap.
            userDefined[key] = value;
        }
        if (handled && log)
            log->WriteLine((up + "\t\t" + value).c_str());
    }
    if (!plateIDShown && hasRemembered && pWnd)
        pWnd->SetDlgItemText(50251, rememberedPlateID);
    if (log) {
        if (!userDefined.empty()) {
            log->WriteLineIndent("User Defined:");
            for (const auto& [key, value] : userDefined)
                log->WriteLine((key + "\t\t" + value).c_str());
            log->Unindent();
        }
        // Closes the "Imported Values:" indent that CPlateParamTemplate::SetScreenStrings leaves
        // open for sheets.
        log->Unindent();
    }
}

// ---- injections ----

CPSDFileAddInjection::CValues CPSDFileAddInjection::m_static_valuesToBeCarried;
CPSDFileAddInjection::CValues CPSDFileAddInjection::m_static_BackUp_valuesToBeCarried;

CPSDFileAddInjection::CPSDFileAddInjection(int nInjection, const char* pszPath, const char* pszBarCode)
    : CPSDFile(nullptr), m_nInjection(nInjection), m_csPath(pszPath ? pszPath : ""),
      m_csBarCode(pszBarCode ? pszBarCode : "")
{
    // The keys to skip have to be in place before Load, because ParseKey applies them while the
    // sheet is being read. The first injection registers them as plain keys but does not skip
    // them.
    for (const char* key : kPlainPlateKeys) {
        m_plateKeysPlain.insert(key);
        if (nInjection != m_static_nFirstInjection)
            AddPlateKeyToSkip(key);
    }
    for (const char* key : kPlainWellKeys) {
        m_wellKeysPlain.insert(key);
        if (nInjection != m_static_nFirstInjection)
            AddWellKeyToSkip(key);
    }
    // Injection 2 gives "INJECTION 2.". The longest int takes 11 characters, so the text needs at
    // most 23 bytes with its terminator and fits.
    char prefix[32];
    std::snprintf(prefix, sizeof prefix, "INJECTION %d.", nInjection);
    m_csPrefix = prefix;
    if (nInjection == m_static_nFirstInjection) {
        // Tests the first plate against the carried plate-set list, which is static and is the
        // same list later injections are checked against. The result is not used here, and without
        // a catalog box the step is skipped.
        if (auto* box = dynamic_cast<CPlateCatalogBoxTavik*>(CItemListBaseBox::GetExistingBox(200))) {
            const CAttributes* a = box->GetAttributes();
            CPlateCatalogBoxTavik::CheckPlateSet(a->csPlateID.c_str(), a->csBarCode.c_str(),
                                                 m_static_valuesToBeCarried.csPlateSetRemaining, 1, nullptr);
        }
    } else {
        // The first injection has no attribute store. That is why the other methods test
        // m_pExtraAttr and Load returns early for it.
        m_pExtraAttr = std::make_unique<CExtraAttr>();
    }
}

BOOL CPSDFileAddInjection::Load(int& bMarkerMissing, int& bNoSampleNames, std::string& plateID,
                                std::string& plateSetMessage)
{
    bMarkerMissing = 0;
    bNoSampleNames = 0;
    if (!m_csPath.empty()) {
        // Emptied before reading so that names taken from an earlier sheet do not linger.
        CPlateParamSettings::m_csSampleNamesFrom_SNP_PSD.clear();
        if (!CParamTemplate::Load(m_csPath.c_str()))
            return FALSE;
    } else {
        // Without a sheet the old values must go too, or the bar code would be combined with a
        // plate ID from an earlier load.
        m_valueMap.clear();
    }
    std::map<std::string, std::string> userDefined;
    // With no window the controls are left alone; the call still passes values to the catalog box
    // and returns the user-defined ones.
    CPSDFile::SetScreenStrings(nullptr, userDefined);
    for (const auto& [key, value] : userDefined) {
        // Load stored the key in upper case. That entry is removed before the sheet's spelling
        // goes in, so "Operator" does not also remain as "OPERATOR".
        m_valueMap.erase(os::upperAscii(key));
        m_valueMap[key] = value;
    }
    if (!m_csBarCode.empty()) {
        // Stored after the sheet's values, so it replaces a BAR CODE entry read from the sheet.
        m_valueMap["BAR CODE"] = m_csBarCode;
        const std::string* id = FindValue("PLATE ID");
        const std::string plate = id ? *id : std::string();
        // A later plate must be in the remaining set. A refusal returns here with the text in
        // plateSetMessage, before this method changes the carried sample names or marker.
        if (!IsFirstInjection() && !CPlateCatalogBoxTavik::CheckPlateSet(
                                       plate.c_str(), m_csBarCode.c_str(),
                                       m_static_valuesToBeCarried.csPlateSetRemaining, 1, &plateSetMessage))
            return FALSE;
    }
    if (IsFirstInjection())
        return TRUE;
    // Has to precede the assignments below, which overwrite the carried sample names and marker.
    BackupValuesToBeCarried();
    m_pExtraAttr->Clear();
    int capillaries = 96;
    Sampleio::GetInstrumentType(&capillaries);
    // Indexed by capillary, not by well: the count comes from the first argument of
    // GetInstrumentType and the labels from the capillary form of GetCapFileSuffix.
    std::vector<std::string> names(static_cast<std::size_t>(capillaries));
    bool any = false;
    for (int i = 0; i < capillaries; ++i) {
        if (const std::string* name = FindValue(os::upperAscii(Sampleio::GetCapFileSuffix(i, true)))) {
            names[std::size_t(i)] = *name;
            any = any || !name->empty();
        }
    }
    // One name is enough to replace the whole carried list, blanks included. With none, the
    // previous injection's names stay and the caller is told through bNoSampleNames.
    if (any)
        m_static_valuesToBeCarried.csaSampleNames = names;
    else
        bNoSampleNames = 1;
    const std::string* id = FindValue("PLATE ID");
    plateID = id ? *id : std::string();
    const std::string* marker = FindValue("MARKER NAME");
    // A plate-wide marker covers all capillaries. Without it every capillary needs its own: 95
    // markers for 96 capillaries set bMarkerMissing.
    if (marker && !marker->empty()) {
        m_static_valuesToBeCarried.csMarkerName = *marker;
    } else {
        for (int i = 0; i < capillaries; ++i) {
            const std::string* m =
                FindValue(os::upperAscii(Sampleio::GetCapFileSuffix(i, true)) + ".MARKER NAME");
            if (!m || m->empty()) {
                bMarkerMissing = 1;
                break;
            }
        }
    }
    // Runs last because the map now holds the sheet's values, the respelled user keys and the bar
    // code.
    m_pExtraAttr->SetFromMap(
        std::vector<std::pair<std::string, std::string>>(m_valueMap.begin(), m_valueMap.end()), true);
    return TRUE;
}

std::string CPSDFileAddInjection::Modify(const std::string& key)
{
    const std::size_t dot = key.find('.');
    const std::string first = os::upperAscii(key.substr(0, dot));
    // For injection 2, "RUN TIME" stays as it is, "SET.NAME" becomes "NAME" and "OPERATOR" becomes
    // "INJECTION 2.OPERATOR". The prefix keeps one injection's values apart from another's in the
    // header.
    if (m_plateKeysPlain.count(first)) {
        if (first == "SET" && dot != std::string::npos)
            return key.substr(dot + 1);
        return key;
    }
    if (m_wellKeysPlain.count(first))
        return key;
    return m_csPrefix + key;
}

BOOL CPSDFileAddInjection::WriteAttributes(std::vector<std::uint8_t>& header, int index)
{
    auto corrupt = [] {
        AfxMessageBox("Data Corruption on creating XHDR");
        return FALSE;
    };
    // Adds zeroed steps of 10000 bytes. The buffer may move, so pointers into it are worthless
    // after a call.
    auto grow = [&] {
        try {
            // A first block is assigned, not appended: GCC's link-time view of appending to an
            // empty vector sees a copy of its old elements past the new end.
            if (header.empty())
                header.assign(kGrowStep, 0);
            else
                header.resize(header.size() + kGrowStep, 0);
        } catch (const std::bad_alloc&) {
            AfxMessageBox("Out of Memory on creating XHDR");
            return false;
        }
        return true;
    };
    // An empty buffer is grown and initialised as a new header; one with content is continued from
    // its present end.
    if (header.empty()) {
        if (!grow())
            return FALSE;
        xhdr_init(header.data(), header.data() + header.size());
    }
    const std::uint8_t* found = xhdr_find_end(header.data(), header.data() + header.size());
    if (!found)
        return corrupt();
    // Kept as an offset, not a pointer, so that it survives a move of the buffer in grow.
    std::size_t end = std::size_t(found - header.data());
    // Grown only while the item lacks room: any other refusal (a key that clashes with a list, an
    // empty path step) would refuse again however large the buffer.
    auto put = [&](auto&& write) -> bool {
        for (;;) {
            // Worked out anew on every round. An item that does not fit in 10000 bytes is tried
            // again from the same offset with 20000, and the offset moves on only after success.
            std::uint8_t* e = header.data() + end;
            const xhdr_put_result r = write(header.data(), header.data() + header.size(), e);
            if (r == xhdr_put_result::ok) {
                end = std::size_t(e - header.data());
                return true;
            }
            if (r != xhdr_put_result::no_room)
                return corrupt();
            if (!grow())
                return false;
        }
    };
    std::vector<std::string> keys, values;
    if (m_pExtraAttr) {
        // Index -1 selects the plate's values, any other index those of one well. The first
        // injection has no store, so it adds just the number written further down.
        if (index == -1)
            m_pExtraAttr->GetPlateValues(keys, values);
        else
            m_pExtraAttr->GetWellValues(index, keys, values);
    }
    for (std::size_t k = 0; k < keys.size(); ++k) {
        const std::string key = Modify(keys[k]);
        const std::string value = k < values.size() ? values[k] : std::string();
        if (!put([&](std::uint8_t* s, const std::uint8_t* cap, std::uint8_t*& e) {
                return xhdr_put_string(key.c_str(), value.c_str(), s, cap, e);
            }))
            return FALSE;
    }
    // The header field holds 16 bits, so only the low 16 bits of the injection number are kept.
    const auto number = std::int16_t(std::uint16_t(unsigned(m_nInjection)));
    // The value written is this object's own injection number, not a total taken from the sheet.
    if (!put([&](std::uint8_t* s, const std::uint8_t* cap, std::uint8_t*& e) {
            return xhdr_put_shorts("NUMBER OF INJECTIONS", &number, 1, s, cap, e);
        }))
        return FALSE;
    // Counts the byte at the end offset too, then rounds up to a multiple of 4: an end of 10 gives
    // 11 used and a size of 12, an end of 12 gives 13 and 16.
    const std::size_t used = end + 1;
    const std::size_t size = (used + 3) / 4 * 4;
    // Needed when rounding up passes the end of the buffer, which can happen if the caller's
    // header length is not a multiple of 4.
    if (header.size() < size)
        header.resize(size, 0);
    // Clears up to three padding bytes, which may hold old content, before the unused rest of the
    // buffer is cut off.
    std::fill(header.begin() + std::ptrdiff_t(used), header.begin() + std::ptrdiff_t(size), 0);
    header.resize(size);
    return TRUE;
}

void CPSDFileAddInjection::SetMarkerName(const char* name)
{
    const std::string n = name ? name : "";
    if (m_pExtraAttr)
        m_pExtraAttr->SetPlateValue("MARKER NAME", n);
    // Also stored in the shared values, so the marker carries over to following injections, even
    // when this object has no attribute store.
    m_static_valuesToBeCarried.csMarkerName = n;
}

void CPSDFileAddInjection::SetPlateID(const char* id)
{
    // Unlike the marker, the plate ID is not carried over, as it belongs to a single plate.
    if (m_pExtraAttr)
        m_pExtraAttr->SetPlateValue("PLATE ID", id ? id : "");
}

void CPSDFileAddInjection::CopySampleNames()
{
    // Uses the shared list, so after a sheet without sample names the attributes receive those
    // carried from before.
    if (m_pExtraAttr)
        m_pExtraAttr->CopySampleNames(m_static_valuesToBeCarried.csaSampleNames);
}

void CPSDFileAddInjection::SetInitialValuesToBeCarried(const char* pszMarkerName,
                                                       const char* pszPlateSetRemaining)
{
    // A null pointer clears the carried value. The sample names are set separately by the other
    // overload.
    m_static_valuesToBeCarried.csMarkerName = pszMarkerName ? pszMarkerName : "";
    m_static_valuesToBeCarried.csPlateSetRemaining = pszPlateSetRemaining ? pszPlateSetRemaining : "";
}

void CPSDFileAddInjection::SetInitialValuesToBeCarried(const std::vector<std::string>& sampleNamesByWell)
{
    auto& names = m_static_valuesToBeCarried.csaSampleNames;
    // Cleared first and sized only when a name turns up, so the list ends up either empty, meaning
    // no names, or with one element per capillary.
    names.clear();
    int capillaries = 96;
    Sampleio::GetInstrumentType(&capillaries);
    for (int i = 0; i < capillaries; ++i) {
        // Without a map of index positions a capillary runs the well of its own number.
        int well = i, capillary = i;
        // Takes both indexes by reference and may change them, so well is tested against the
        // caller's list afterwards and a position outside it is skipped.
        Sampleio::MapCapIndex(well, capillary, 0);
        if (well < 0 || std::size_t(well) >= sampleNamesByWell.size())
            continue;
        const std::string& name = sampleNamesByWell[std::size_t(well)];
        if (name.empty())
            continue;
        if (names.empty())
            names.resize(std::size_t(capillaries));
        // Stored under the loop's own index, not the mapped capillary, which is the order Load
        // uses for the same list.
        names[std::size_t(i)] = name;
    }
}
