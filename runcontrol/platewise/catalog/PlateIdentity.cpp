// PlateIdentity.cpp -- the catalog box's searches: run IDs, plate names, bar codes, unfinished
// plates, writing a run back onto its record, and the reserved runs.
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateSettings.h>
#include <platewise/RunIds.h>
#include <platewise/Strings.h>

#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>
#include <os/TextCase.h>

#include <algorithm>
#include <strings.h>

// Searches the catalog for plates and runs and acts on what it finds. A finder sets m_mode, fills
// the search members and starts the base box's search, which hands records to OnFindRecord; that
// method reads the current record as the mode asks and leaves its results in members for the
// finder to collect. The mode goes back to none straight after the search, so a later search does
// not pick up the old behaviour. Reserved runs are kept apart from the records, under upper-cased
// keys, and FindNewRunID passes over them when it picks a number.
BOOL CPlateCatalogBoxTavik::IsReservedRun(const std::string& plateAndRun) const
{
    return m_reservedRuns.count(os::upperAscii(plateAndRun)) != 0;
}

// The key is upper-cased so that lookups ignore case, while the value keeps the caller's spelling
// for GetReservedRuns. Reserving the same run again in another case leaves the first spelling in
// place.
void CPlateCatalogBoxTavik::ReserveRun(const std::string& plateAndRun)
{
    m_reservedRuns.emplace(os::upperAscii(plateAndRun), plateAndRun);
}

void CPlateCatalogBoxTavik::ReleaseRun(const std::string& plateAndRun)
{
    m_reservedRuns.erase(os::upperAscii(plateAndRun));
}

std::vector<std::string> CPlateCatalogBoxTavik::GetReservedRuns() const
{
    std::vector<std::string> out;
    for (const auto& [key, run] : m_reservedRuns)
        out.push_back(run);
    return out;
}

// Must run before the name searches, because they look for the plate name in the item chosen here:
// 45 for a plate set, 0 for the other application types. The titles callback comes last, so it
// sees the new type already in place.
void CPlateCatalogBoxTavik::SetCurrentApp(const char* pszApp, int nAppType)
{
    m_csApplication = pszApp ? pszApp : "";
    m_nAppType = nAppType;
    m_nItemNameID = nAppType == kAppPlateSet ? 45 : 0;
    if (m_onAppTitles)
        m_onAppTitles(nAppType == kAppPlateSet);
}

// The return value steers the search: TRUE accepts the record and ends it, FALSE moves on to the
// next one. The base class decides first, so a record it turns down is never examined by a mode.
BOOL CPlateCatalogBoxTavik::OnFindRecord(std::string& strName, int& bRename, int nPos)
{
    if (!CInterfaceBox::OnFindRecord(strName, bRename, nPos))
        return FALSE;
    switch (m_mode) {
    case Mode::runData:
        // The step runs while the found record is current, which is why the item reads and writes
        // inside it need no record index.
        if (m_runDataStep)
            m_runDataStep();
        if (m_bStepChanges)
            bRename = TRUE; // the record changed: the framework stores it with the new items
        return TRUE;
    case Mode::attributes:
        m_bTransferOK = readRecord(false, false);
        return TRUE;
    case Mode::notFinished: {
        NotFinished nf{nPos, strName, {}, {}, {}, 0};
        ReadStrValue(1, nf.runID);
        ReadStrValue(14, nf.barCode);
        std::string indexes;
        // The index positions and data path are read only when GetNotFinishedPlates has set a
        // count; otherwise both strings stay empty.
        if (m_nCountedIndexes) {
            ReadStrValue(47, indexes);
            ReadStrValue(13, nf.rsdPath);
        }
        if (Sampleio::GetInstrumentType() == kInstrument96On384)
            ReadIntValue(48, nf.defaultIndex);
        // A plate is unfinished when it has no run ID, or when indexes are counted and its index
        // string has fewer characters than there are positions. With a count of 4, a run plate
        // with 3 characters stored is listed and one with 4 is not.
        if (nf.runID.empty() || (m_nCountedIndexes && int(indexes.size()) < m_nCountedIndexes))
            m_notFinished.push_back(std::move(nf));
        return FALSE; // every record is visited
    }
    case Mode::conflict: {
        std::string barCode;
        ReadStrValue(14, barCode);
        const char* word = IsSNPApp() ? "Plate Set" : "Plate";
        // Two cases are conflicts: the bar code sits on a plate of another name, or the name sits
        // on a plate with another bar code. A record that matches in both is the same plate and
        // passes. The text is built here because the record's values are at hand only during the
        // search.
        if (!os::equalNoCase(strName, m_strSearchPlateID) && os::equalNoCase(barCode, m_strSearchBarCode)) {
            m_strConflictText = platewise::formatText(platewise::kStr50332, {barCode, strName, word});
            return TRUE;
        }
        if (os::equalNoCase(strName, m_strSearchPlateID) && !os::equalNoCase(barCode, m_strSearchBarCode)) {
            m_strConflictText = platewise::formatText(platewise::kStr50331, {barCode});
            return TRUE;
        }
        return FALSE;
    }
    case Mode::capture: {
        std::string barCode;
        ReadStrValue(14, barCode);
        // With an empty search bar code the first name match is taken. Otherwise a match with a
        // different bar code is skipped and the search goes on to later plates of the same name.
        if (!m_strSearchBarCode.empty() && !os::equalNoCase(barCode, m_strSearchBarCode))
            return FALSE;
        m_strCapturedName = strName;
        m_strCapturedBarCode = barCode;
        return TRUE;
    }
    case Mode::runIDs: {
        std::string runID;
        ReadStrValue(1, runID);
        // Skips the three-letter prefix, so "Run07" gives 7. The min keeps the offset inside a
        // shorter string: for "R1" it points at the terminator and atoi returns 0.
        if (!runID.empty())
            m_nHighestRun =
                std::max(m_nHighestRun, std::atoi(runID.c_str() + std::min<std::size_t>(3, runID.size())));
        return FALSE;
    }
    case Mode::none:
        break;
    }
    return TRUE;
}

// Takes the number after the highest one stored for this plate, so gaps are not filled: with Run01
// and Run04 on record the answer is Run05, or Run06 if Run05 is reserved. The ID is only proposed;
// until it is stored or passed to ReserveRun, another call gives the same one.
BOOL CPlateCatalogBoxTavik::FindNewRunID(const char* pszPlate, std::string* pRunID)
{
    const std::string plate = pszPlate ? pszPlate : "";
    // Starting from zero makes a plate without runs begin at Run01.
    m_nHighestRun = 0;
    m_mode = Mode::runIDs;
    unsigned start = 0;
    SearchRecord(&start, 0, 0, nullptr, nullptr, 0, 0, 0, 0, unsigned(m_nItemNameID), 0, plate.c_str(),
                 nullptr, 0, -1, 0, 0);
    m_mode = Mode::none;
    std::string runID;
    if (m_nHighestRun >= platewise::kMaxRunNumber ||
        !platewise::nextRunID(
            plate, m_nHighestRun, [this](const std::string& k) { return IsReservedRun(k); }, runID)) {
        AfxMessageBox(platewise::kRunIdLimit);
        return FALSE;
    }
    m_strLastRunID = runID;
    if (pRunID)
        *pRunID = runID;
    return TRUE;
}

// A null run ID searches for the empty one, that is, a plate that has not run, and a null bar code
// accepts any. The output arguments are written only on success.
BOOL CPlateCatalogBoxTavik::FindPlateByNameAndRunID(unsigned* pnIndex, const char* pszPlate,
                                                    const char* pszRunID, const char* pszBarCode,
                                                    std::string* pName, std::string* pBarCode)
{
    m_strSearchBarCode = pszBarCode ? pszBarCode : "";
    m_strCapturedName.clear();
    m_strCapturedBarCode.clear();
    m_mode = Mode::capture;
    unsigned start = 0;
    const BOOL found = FindItemByTwoStrings(&start, m_nItemNameID, 1, pszPlate, pszRunID ? pszRunID : "");
    m_mode = Mode::none;
    m_strSearchBarCode.clear();
    if (!found)
        return FALSE;
    // This is the index as the search left it; PlateNameSyntax subtracts 1 from it to get the
    // record to remove.
    if (pnIndex)
        *pnIndex = start;
    if (pName)
        *pName = m_strCapturedName;
    // Filled only when the caller gave no bar code; otherwise the match already equals the given
    // one apart from case.
    if (pBarCode && !pszBarCode)
        *pBarCode = m_strCapturedBarCode;
    return TRUE;
}

// TRUE means that a conflict exists and the user has already been told, so callers just stop. The
// search has no name criterion, because a conflicting plate may have a different name.
BOOL CPlateCatalogBoxTavik::FindPlateConflictWithIDAndBarcode(unsigned* pnIndex, const char* pszPlateID,
                                                              const char* pszBarCode)
{
    m_strSearchPlateID = pszPlateID ? pszPlateID : "";
    m_strSearchBarCode = pszBarCode ? pszBarCode : "";
    m_strConflictText.clear();
    m_mode = Mode::conflict;
    unsigned start = 0;
    const BOOL found =
        SearchRecord(&start, 0, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0);
    m_mode = Mode::none;
    m_strSearchPlateID.clear();
    m_strSearchBarCode.clear();
    if (!found)
        return FALSE;
    if (pnIndex)
        *pnIndex = start;
    m_suppression.show(m_strConflictText.c_str(), 0);
    return TRUE;
}

// Works in two ways. With pMessage it checks only the spelling and length of the name, and shows
// nothing. Without it, it also looks for conflicts and for an existing plate, and a TRUE may then
// mean that the user agreed to replace that plate and it has been removed.
BOOL CPlateCatalogBoxTavik::PlateNameSyntax(const char* pszName, std::string* pMessage,
                                            const char* pszBarCode)
{
    const std::string name = pszName ? pszName : "";
    const std::string problem = platewise::plateNameProblem(name, ms_csFileSystemPath);
    if (!problem.empty()) {
        if (pMessage)
            *pMessage = problem;
        else
            m_suppression.show(problem.c_str(), 0);
        return FALSE;
    }
    if (pMessage)
        return TRUE;
    if (pszBarCode && FindPlateConflictWithIDAndBarcode(nullptr, name.c_str(), pszBarCode))
        return FALSE;
    unsigned index = 0;
    std::string stored;
    // The empty run ID limits this to plates that have not run, so a plate that has a run does not
    // stand in the way of a new one with the same name.
    if (!FindPlateByNameAndRunID(&index, name.c_str(), "", pszBarCode, &stored, nullptr))
        return TRUE;
    const std::string renamed =
        os::equalNoCase(stored, name) ? std::string() : "(renamed to '" + stored + "') ";
    const std::string text = platewise::formatText(
        platewise::kStr50038, {platewise::kStr50039, renamed, IsSNPApp() ? "Plate Set" : "Plate"});
    if (m_suppression.show(text.c_str(), MB_OKCANCEL) != IDOK)
        return FALSE;
    // The stored name is used for the file, since it may differ from the typed one. No run ID is
    // added because the plate found has none.
    RemoveRecord(int(index) - 1, TRUE);
    CPlateFile::RemoveFile(GetPlateFilePath(stored.c_str()).c_str(), TRUE);
    return TRUE;
}

// Writes a run's data back onto the plate's record from inside the search. Null arguments leave
// their items as they are, and the result is TRUE only if the record was both found and stored.
BOOL CPlateCatalogBoxTavik::SetMissingData(const char* pszPlate, const char* pszRunID,
                                           const char* pszNewRunID, const char* pszInstrumentID,
                                           const char* pszRsdPath, const char* pszMarkerName,
                                           const char* pszNewPlateName, const char* pszIndexPositions)
{
    BOOL stored = FALSE;
    // The step captures the arguments and the local result by reference, so it is valid only
    // during this call; that is why it is dropped right after the search.
    m_runDataStep = [&] {
        std::string oldName, oldRun;
        ReadStrValue(unsigned(m_nItemNameID), oldName);
        ReadStrValue(1, oldRun);
        // The old name and run must be read before the writes below replace them.
        m_strOldStem = oldName + oldRun;
        m_strRunningRunID = pszRunID ? pszRunID : "";
        if (pszNewRunID) {
            WriteStrValue(1, pszNewRunID);
            // The attributes and their copy are changed together here and in the blocks below, so
            // that both agree with the record.
            m_attributes.csRunID = m_attributeCopy.csRunID = pszNewRunID;
            m_strRunningRunID = pszNewRunID;
        }
        if (pszInstrumentID) {
            WriteStrValue(10, pszInstrumentID, 0);
            m_attributes.csInstrumentID = m_attributeCopy.csInstrumentID = pszInstrumentID;
        }
        if (pszMarkerName) {
            WriteStrValue(44, pszMarkerName);
            m_attributes.csMarkerName = m_attributeCopy.csMarkerName = pszMarkerName;
        }
        if (pszNewPlateName) {
            WriteStrValue(0, pszNewPlateName);
            m_attributes.csPlateID = m_attributeCopy.csPlateID = pszNewPlateName;
        }
        if (pszIndexPositions) {
            WriteStrValue(47, pszIndexPositions);
            m_attributes.csIndexPositions = m_attributeCopy.csIndexPositions = pszIndexPositions;
        }
        // The path goes to m_strRsdPath and not to item 13 at this point. Without a new path the
        // member takes the record's own value, so none is left over from another plate.
        if (pszRsdPath)
            m_strRsdPath = pszRsdPath;
        else
            ReadStrValue(13, m_strRsdPath);
        // The flag is raised only around this store, so that other stores are not affected.
        m_bRenameOnStore = 1;
        std::string name;
        stored = storeCurrent(name, TRUE);
        m_bRenameOnStore = 0;
    };
    m_mode = Mode::runData;
    unsigned start = 0;
    const BOOL found = FindItemByTwoStrings(&start, m_nItemNameID, 1, pszPlate, pszRunID ? pszRunID : "");
    m_mode = Mode::none;
    m_runDataStep = nullptr;
    // The plate on show got its run: the views show its new values, as a new selection would.
    if (found && pszPlate && GetCurSelText() == pszPlate)
        OnSelChange();
    return found && stored;
}

// Fills parallel lists, with positions mapping a record's position to its index in them. Run IDs
// and folders are filled only when index positions are counted, and otherwise come back empty. The
// result is TRUE even when no plate is unfinished.
BOOL CPlateCatalogBoxTavik::GetNotFinishedPlates(unsigned nStart, std::vector<std::string>& names,
                                                 std::vector<std::string>& barCodes,
                                                 std::vector<std::string>* pRunIDs,
                                                 std::map<int, int>& positions,
                                                 std::vector<std::string>* pFolders,
                                                 std::vector<int>* pDefaultIndexes)
{
    int caps = 96, wells = 96;
    const int type = Sampleio::GetInstrumentType(&caps, &wells);
    // The number of index positions is wells divided by capillaries, so 384 wells and 96
    // capillaries give 4. Zero turns the counting off, and the test on caps prevents a division by
    // zero.
    m_nCountedIndexes = type == kInstrument96On384 && pRunIDs && caps > 0 ? wells / caps : 0;
    names.clear();
    barCodes.clear();
    positions.clear();
    if (pRunIDs)
        pRunIDs->clear();
    if (pFolders)
        pFolders->clear();
    if (pDefaultIndexes)
        pDefaultIndexes->clear();
    m_notFinished.clear();
    m_mode = Mode::notFinished;
    unsigned start = nStart;
    SearchRecord(&start, 0, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0);
    m_mode = Mode::none;
    for (const NotFinished& nf : m_notFinished) {
        positions[nf.pos] = int(names.size());
        names.push_back(nf.name);
        barCodes.push_back(nf.barCode);
        // A nonzero count implies that pRunIDs was given, so it needs no test of its own here.
        if (m_nCountedIndexes) {
            pRunIDs->push_back(nf.runID);
            if (pFolders) {
                // Keeps the folder with its closing separator: "D:\Data\A01.RSD" becomes
                // "D:\Data\". A path with no separator gives an empty folder, which keeps the
                // lists in step.
                const std::size_t cut = nf.rsdPath.find_last_of("\\/");
                pFolders->push_back(cut == std::string::npos ? std::string() : nf.rsdPath.substr(0, cut + 1));
            }
        }
        if (pDefaultIndexes)
            pDefaultIndexes->push_back(nf.defaultIndex);
    }
    m_notFinished.clear();
    m_nCountedIndexes = 0;
    return TRUE;
}

// On success the list is changed: outer blanks go, and with bRemove the matching entry as well.
// The ini setting decides whether only the first entry may match.
BOOL CPlateCatalogBoxTavik::CheckPlateSet(const char* pszPlateID, const char* pszBarCode, std::string& list,
                                          int bRemove, std::string* pMessage)
{
    return platewise::checkPlateSet(pszPlateID, pszBarCode, list, bRemove != 0, pMessage,
                                    CPlateParamSettings::m_static_IniAttributes.m_bEnforceInjectionOrder !=
                                        0);
}

int CPlateCatalogBoxTavik::FindInPLateSet(const char* pszList, const char* pszName, int* pnLength)
{
    return platewise::findInPlateSet(pszList, pszName, pnLength,
                                     CPlateParamSettings::m_static_IniAttributes.m_bEnforceInjectionOrder !=
                                         0);
}

void CPlateCatalogBoxTavik::GetTransferList(const std::string& text, std::vector<std::string>* pList)
{
    *pList = platewise::transferList(text);
}

// If the plate is not found, text stays empty and the resulting list is empty too.
void CPlateCatalogBoxTavik::GetTransferList(const char* pszPlate, const char* pszRunID,
                                            std::vector<std::string>* pList)
{
    std::string text;
    m_runDataStep = [&] { ReadStrValue(11, text); };
    m_mode = Mode::runData;
    unsigned start = 0;
    FindItemByTwoStrings(&start, m_nItemNameID, 1, pszPlate, pszRunID ? pszRunID : "");
    m_mode = Mode::none;
    m_runDataStep = nullptr;
    GetTransferList(text, pList);
}

BOOL CPlateCatalogBoxTavik::MachineListContains(const std::vector<std::string>& list, const char* pszMachine)
{
    return platewise::machineListContains(list, pszMachine);
}

// Either link flag selects the mirrored numbering; with neither set, the index is simply copied.
void CPlateCatalogBoxTavik::GetMultiCopyIndex(int& nFirst, int& nSecond, int bToFirst)
{
    platewise::multiCopyIndex(nFirst, nSecond, bToFirst != 0, ms_bLinkedToTavik || ms_bDataTransferType);
}
