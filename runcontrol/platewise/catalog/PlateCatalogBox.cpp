// PlateCatalogBox.cpp -- the catalog box: its record, loading it from the plate files, storing a
// record into its file, and its messages.
#include <platewise/PlateCatalogBox.h>
#include <platewise/RegistryPaths.h>
#include <platewise/Strings.h>
#include <platewise/SplashHook.h>

#include <sampleio/Sampleio.h>
#include <ui/MessageBox.h>
#include <ui/StringTable.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <strings.h>

// Keeps plate records in step with one file per plate in the catalog folder. Loading lists the
// files, drops the unreadable ones and those of other applications, then fills the records in the
// same order. Saving first puts values into the current record; storeCurrent then builds the
// header from it, plate part first and wells after, and writes the file. Numeric variable ids tie
// declaring, loading and storing together: 1 is the run ID, and 5 to 8 hold one value per well.
// Automation flag and plate size are static and shared by all boxes.
std::string CPlateCatalogBoxTavik::ms_csFileSystemPath;
std::string CPlateCatalogBoxTavik::ms_csDefaultTemplDir;
int CPlateCatalogBoxTavik::m_static_bAutomation = 0;
// Holds 96 until the first box is constructed, which replaces it with the well count of the
// instrument.
int CPlateCatalogBoxTavik::m_static_nPlateSize = 96;
int CPlateCatalogBoxTavik::ms_bTransferFromThisApp = 0;
int CPlateCatalogBoxTavik::ms_bTransferRegardlessOfStatus = 0;
int CPlateCatalogBoxTavik::ms_bTransferRawPlates = 1;
int CPlateCatalogBoxTavik::ms_bTransferAnalyzedPlates = 0;
int CPlateCatalogBoxTavik::ms_bLinkedToTavik = 0;
int CPlateCatalogBoxTavik::ms_bDataTransferType = 0;
int CPlateCatalogBoxTavik::ms_bAloneTesting = 0;

namespace {

void registerPlatewiseStrings()
{
    // The static makes the registration run once, however often this is called. Both the
    // constructor and ShowMessage call it, so the texts are there whichever comes first.
    static const bool done = [] {
        ui::registerStrings({{50001, platewise::kStr50001},
                             {50038, platewise::kStr50038},
                             {50039, platewise::kStr50039},
                             {50156, platewise::kStr50156},
                             {50157, platewise::kStr50157},
                             {50182, platewise::kStr50182},
                             {50187, platewise::kStr50187},
                             {50188, platewise::kStr50188},
                             {50189, platewise::kStr50189},
                             {50190, platewise::kStr50190},
                             {50191, platewise::kStr50191},
                             {50192, platewise::kStr50192},
                             {50330, platewise::kStr50330},
                             {50331, platewise::kStr50331},
                             {50332, platewise::kStr50332},
                             {50347, platewise::kStr50347},
                             {50348, platewise::kStr50348}});
        return true;
    }();
    (void)done;
}

} // namespace

CPlateCatalogBoxTavik* CPlateCatalogBoxTavik::Existing()
{
    // Null if no box has that id, and also if the box found is of another class.
    return dynamic_cast<CPlateCatalogBoxTavik*>(CItemListBaseBox::GetExistingBox(kBoxID));
}

CPlateCatalogBoxTavik::CPlateCatalogBoxTavik(CLedgridWnd* pView, CLedgridWnd* pButtonParent)
    : CInterfaceBox(pView, GetStyle(), pButtonParent)
{
    registerPlatewiseStrings();
    // All per-well lists and the multi-copy object take their size from this one count. The loops
    // over m_static_nPlateSize rely on that.
    int wells = 96;
    Sampleio::GetInstrumentType(nullptr, &wells);
    m_static_nPlateSize = wells;
    m_attributes.clear(wells);
    m_attributeCopy.clear(wells);
    m_recordExtras.clear(wells);
    m_copyExtras.clear(wells);
    m_capFileNames.assign(std::size_t(wells), {});
    m_markerNames.assign(std::size_t(wells), {});
    m_pMultiCopy = std::make_unique<CMultiCopyEmpty>(wells);
    SupressDialogOnCopy();
}

CPlateCatalogBoxTavik::~CPlateCatalogBoxTavik() = default;

void CPlateCatalogBoxTavik::SetAutomation(int b)
{
    // The flag is kept twice, here and in the message module; ShowMessage sets the second from the
    // first again before each message.
    m_static_bAutomation = b;
    platewise::setAutomation(b);
}

void CPlateCatalogBoxTavik::SetPlateTransferAttributes(int a, int b, int c, int d)
{
    ms_bTransferFromThisApp = a;
    ms_bTransferRegardlessOfStatus = b;
    ms_bTransferRawPlates = c;
    ms_bTransferAnalyzedPlates = d;
}

int CPlateCatalogBoxTavik::ShowMessage(unsigned nID, unsigned nType)
{
    registerPlatewiseStrings();
    return ShowMessage(ui::loadString(nID).c_str(), nType);
}

int CPlateCatalogBoxTavik::ShowMessage(const char* pszText, unsigned nType)
{
    platewise::setAutomation(m_static_bAutomation);
    return platewise::showMessage(pszText, nType);
}

void CPlateCatalogBoxTavik::SetCapFileName(int nWell, const char* pszName)
{
    // A well outside the plate is ignored. The negative test has to come before the conversion to
    // an unsigned type.
    if (nWell >= 0 && std::size_t(nWell) < m_capFileNames.size())
        m_capFileNames[std::size_t(nWell)] = pszName ? pszName : "";
}

void CPlateCatalogBoxTavik::SetMarkerName(int nWell, const char* pszName)
{
    if (nWell >= 0 && std::size_t(nWell) < m_markerNames.size())
        m_markerNames[std::size_t(nWell)] = pszName ? pszName : "";
}

// Hands over what the next save in automation is to use. OnSaveRecord looks at it only in that
// mode, and an empty name means that nothing was handed over.
void CPlateCatalogBoxTavik::SetPlateNameForSave(const char* pszName, const std::vector<std::string>& samples)
{
    m_strSaveName = pszName ? pszName : "";
    m_saveSamples = samples;
}

void CPlateCatalogBoxTavik::SetWorkingPlate(const char* pszName, const char* pszRunID)
{
    m_strWorkingPlate = pszName ? pszName : "";
    m_strWorkingRunID = pszRunID ? pszRunID : "";
}

void CPlateCatalogBoxTavik::SetRunningPlate(const char* pszName, const char* pszRunID)
{
    m_strRunningPlate = pszName ? pszName : "";
    m_strRunningRunID = pszRunID ? pszRunID : "";
}

// Null gives the catalog folder itself and a name gives the full path of its file. An unusable
// name gives an empty path, which callers have to test for before using it.
std::string CPlateCatalogBoxTavik::GetPlateFilePath(const char* pszName)
{
    const std::string folder = GetPlateCatalogFolder();
    if (!pszName)
        return folder;
    // Names handed over by the run-control program skip the name check; a separator would reach
    // outside the catalog folder.
    const std::string name = pszName;
    if (name.empty() || name.find_first_of("/\\") != std::string::npos)
        return {};
    return folder + name + platewise::kStr50330;
}

// ---- declaring and loading ----

void CPlateCatalogBoxTavik::SetPlateParamView(CPlateViewLink* pView, CLedgrid* pChemistryBox)
{
    m_pParamView = pView;
    // The chemistry box is only kept together with a view, because OnInitialize adds it as a
    // sub-box of the view's window.
    m_pChemistryBox = pView ? pChemistryBox : nullptr;
}

UINT CPlateCatalogBoxTavik::GetControlOfVariable(int id)
{
    // The control ids must match those given in OnInitialize, which partly takes them from here
    // and partly writes them out. An id without a control gives 0.
    static const std::map<int, UINT> controls = {
        {1, 50198},  {15, 50288}, {16, 50312}, {17, 50301}, {18, 50291}, {19, 50292}, {20, 50293},
        {21, 50294}, {22, 50295}, {23, 50296}, {24, 50297}, {25, 50298}, {26, 50230}, {27, 50232},
        {28, 50233}, {29, 50234}, {30, 50235}, {31, 50236}, {32, 50250}, {33, 50299}, {39, 50245},
        {40, 50247}, {41, 50339}, {42, 50340}, {43, 50346}, {49, 50246}, {50, 50248}, {51, 50228},
        {52, 50226}, {53, 50227}, {54, 50306}, {55, 50307}};
    auto it = controls.find(id);
    return it == controls.end() ? 0 : it->second;
}

std::string CPlateCatalogBoxTavik::MissingAttributeText() const
{
    // Only the chemistry itself is the chemistry box's value: the bases, dyes, filters, beamsplitters
    // and laser mode it brought along are the plate's own and are named by their variable.
    if (m_pChemistryBox && m_nFailedVarID == 17)
        return "Missing attribute in the Chemistry Parameters, ID = " +
               std::to_string(GetControlOfVariable(m_nFailedVarID));
    return "Missing attribute, ID = " + std::to_string(m_nFailedVarID);
}

// Declares every variable of a record. The view and the chemistry box have to be set before this
// runs, because they decide whether variables are bound to controls.
void CPlateCatalogBoxTavik::OnInitialize(CLedgridWnd*)
{
    CMultiCopy* mc = m_pMultiCopy.get();
    auto str = [&](unsigned id, CMultiCopy* pMC = nullptr) { AddVirtualControl(id, 0, 1, pMC); };
    auto num = [&](unsigned id) { AddVirtualControl(id, 1, 0); };
    if (CPlateViewLink* v = m_pParamView) {
        // The values live in the parameter view; the framework exchanges them with its controls.
        CLedgridWnd* w = v->GetLedgridWnd();
        AddStrVariable(&v->m_csRunID, 50198, 1, w);
        AddStrVariable(&v->m_csComments, 50288, 15, w);
        AddStrVariable(&v->m_csBaseCaller, 50312, 16, w);
        if (m_pChemistryBox)
            AddSubBox(17, m_pChemistryBox, w);
        else
            str(17);
        // Id, control and array index run side by side: m_csBase[2] is variable 20 on control
        // 50293.
        for (unsigned i = 0; i < 4; ++i)
            AddStrVariable(&v->m_csBase[i], 50291 + i, 18 + i, w);
        for (unsigned i = 0; i < 4; ++i)
            AddStrVariable(&v->m_csDye[i], 50295 + i, 22 + i, w);
        AddStrVariable(&v->m_csLaserMode, 50299, 33, w);
        AddFloatVariable(&v->m_fInjectionVoltage, 50245, 39, w);
        AddIntVariable(&v->m_nInjectionTime, 50247, 40, w);
        AddFloatVariable(&v->m_fRunVoltage, 50246, 49, w);
        AddIntVariable(&v->m_nRunTime, 50248, 50, w);
        AddFloatVariable(&v->m_fRunTemperature, 50228, 51, w);
        // The filter controls are not numbered in one run (26 has 50230, 27 has 50232), so they
        // are looked up and not counted up.
        for (unsigned i = 0; i < 4; ++i)
            AddStrVariable(&v->m_csFilter[i], GetControlOfVariable(int(26 + i)), 26 + i, w);
        for (unsigned i = 0; i < 3; ++i)
            AddStrVariable(&v->m_csBeamsplitter[i], GetControlOfVariable(int(30 + i)), 30 + i, w);
        for (unsigned i = 0; i < 4; ++i)
            AddIntVariable(&v->m_nPMTVoltage[i], GetControlOfVariable(int(52 + i)), 52 + i, w);
        AddFloatVariable(&v->m_fIntervalVoltage, 50339, 41, w);
        AddIntVariable(&v->m_nIntervalTime, 50340, 42, w);
        AddIntVariable(&v->m_nNumInjections, 50346, 43, w);
    } else {
        // Without a parameter view every variable is declared without a control; the values are
        // kept as the records box keeps them (floats as their text).
        str(1);
        str(15);
        str(16);
        str(17);
        for (unsigned id = 18; id <= 25; ++id)
            str(id);
        str(33);
        str(39);
        num(40);
        str(49);
        num(50);
        str(51);
        for (unsigned id = 26; id <= 32; ++id)
            str(id);
        for (unsigned id = 52; id <= 55; ++id)
            num(id);
        str(41);
        num(42);
        num(43);
    }
    // These four go through the multi-copy object and so have one value per well. WriteToBox
    // singles out the same ids when it passes a copy number.
    for (unsigned id = 5; id <= 8; ++id)
        str(id, mc);
    for (unsigned id : {0u, 45u, 13u})
        str(id);
    num(9);
    num(12);
    for (unsigned id : {2u, 14u, 11u, 44u, 46u, 47u})
        str(id);
    num(48);
    num(3);
    num(34);
    AddVirtualControl(10, 1, 2);
    AddVarSzStrArray(35, nullptr, 20);
    AddVarSzStrArray(36, nullptr, 20);
    AddVarSzStrArray(37, mc, 20);
    AddVarSzStrArray(38, mc, 20);
}

// Has to name exactly the variables declared as integers in OnInitialize, because WriteToBox picks
// the integer or the text call by it.
bool CPlateCatalogBoxTavik::isIntVar(int id) const
{
    switch (id) {
    case 3:
    case 9:
    case 10:
    case 12:
    case 34:
    case 40:
    case 42:
    case 43:
    case 48:
    case 50:
    case 52:
    case 53:
    case 54:
    case 55:
        return true;
    default:
        return false;
    }
}

int CPlateCatalogBoxTavik::isFloatVar(int id) const
{
    // These are the four declared with AddFloatVariable when there is a view; without one they are
    // kept as text.
    return id == 39 || id == 41 || id == 49 || id == 51;
}

// Builds the list of names and the loaded files side by side. InitValuesForRecord later takes the
// files by position, so names, run IDs and files must keep the same length and order.
BOOL CPlateCatalogBoxTavik::InitRecordNamesList(CLedgridWnd*, std::vector<std::string>* pNames)
{
    const std::string folder = GetPlateFilePath(nullptr);
    m_nLoadCounter = 0;
    std::vector<std::string> runIDs;
    if (!CPlateFile::ListPlateFiles(folder.c_str(), pNames, &runIDs))
        return FALSE;
    // Cleared before resizing so that no file object from an earlier listing is reused.
    m_plateFiles.clear();
    m_plateFiles.resize(pNames->size());
    for (std::size_t i = 0; i < pNames->size();) {
        CPlateFile& file = m_plateFiles[i];
        time_t created = 0;
        // A file is named after the plate name followed directly by the run ID, the same stem that
        // storeCurrent builds.
        const std::string path = GetPlateFilePath(((*pNames)[i] + runIDs[i]).c_str());
        bool keep = !path.empty() && file.Load(path.c_str(), &created);
        if (keep) {
            const std::string plateID = file.GetPlateID();
            // Done before the application is compared, so runs of plates that belong to other
            // applications are reserved too.
            if (!plateID.empty())
                ReserveRun(plateID + runIDs[i]);
            keep = ::strcasecmp(file.GetApplication().c_str(), m_csApplication.c_str()) == 0;
        }
        if (!keep) {
            // All three lists lose the same position, and the index stays where it is because the
            // next file has moved into it.
            pNames->erase(pNames->begin() + std::ptrdiff_t(i));
            runIDs.erase(runIDs.begin() + std::ptrdiff_t(i));
            m_plateFiles.erase(m_plateFiles.begin() + std::ptrdiff_t(i));
            continue;
        }
        file.SetRunID(runIDs[i]);
        file.SetCreationTime(created);
        ++i;
    }
    return TRUE;
}

BOOL CPlateCatalogBoxTavik::InitValuesForRecord(CLedgridWnd* pParent, std::string& strName,
                                                const CInitType* pInit)
{
    if (!CInterfaceBox::InitValuesForRecord(pParent, strName, pInit))
        return FALSE;
    WriteIntValue(3, 4);
    if (m_nLoadCounter < 0 || std::size_t(m_nLoadCounter) >= m_plateFiles.size())
        return TRUE; // a record the framework adds itself, not one of the listed files
    CPlateFile& file = m_plateFiles[std::size_t(m_nLoadCounter)];
    // A full load takes all values from the file. Otherwise only the name and the run ID are
    // written, which is enough to show the record in a list.
    if (!pInit || pInit->m_bFull) {
        if (!file.WriteToBox(this))
            return FALSE;
        WriteIntValue(9, int(file.GetCreationTime()));
        WriteStrValue(1, file.GetRunID().c_str());
        int set = 0, def = 0;
        // Where the file gave no default index, this instrument type gets 0 in place of an unset
        // value.
        if (Sampleio::GetInstrumentType() == kInstrument96On384 && GetIntValueStatus(48, set, def) && !set)
            WriteIntValue(48, 0);
    } else {
        WriteStrValue(unsigned(m_nItemNameID), strName.c_str());
        WriteStrValue(1, file.GetRunID().c_str());
    }
    // Moves on after a full and after a short load alike, so that the next record meets its own
    // file.
    ++m_nLoadCounter;
    return TRUE;
}

void CPlateCatalogBoxTavik::OnLoadEntireRecordFailed(int nIndex, int* pbRemoved)
{
    // The record is taken out of the list, and the flag tells the caller that this index no longer
    // holds it.
    RemoveRecord(nIndex, TRUE);
    if (pbRemoved)
        *pbRemoved = TRUE;
}

// TRUE for records that have no run ID.
BOOL CPlateCatalogBoxTavik::UseNewItemFont(int, int nRecord)
{
    const CComboRecord* rec = GetRecord(nRecord);
    if (!rec)
        return FALSE;
    std::string runID;
    // ReadStrValue names no record, so this object directs it to the one asked about and has to
    // stay alive until the read is done.
    CModifiedRecordAccess access(this, const_cast<CComboRecord&>(*rec), nRecord);
    ReadStrValue(1, runID);
    return runID.empty();
}

BOOL CPlateFile::WriteToBox(CPlateCatalogBoxTavik* pBox)
{
    std::vector<CAssignment> values;
    std::vector<std::pair<std::string, std::string>> extras;
    // Sorts the file's items into known variables with their values, and leftover pairs that
    // become extra attributes below.
    Resolve(pBox->m_nAppType, values, extras);
    const int wells = CPlateCatalogBoxTavik::m_static_nPlateSize;
    for (const CAssignment& a : values) {
        // Wells beyond the current plate are skipped: on a 96-well plate, well number 96 is
        // already out of range because counting starts at 0.
        if (a.nWell < 0 || a.nWell >= wells)
            continue;
        // Only the per-well variables take a copy number; for the others it is -1.
        const int copy = (a.nVarID >= 5 && a.nVarID <= 8) ? a.nWell : -1;
        // Text that does not start with a number becomes 0 here.
        if (pBox->isIntVar(a.nVarID))
            pBox->WriteIntValue(unsigned(a.nVarID), std::atoi(a.value.c_str()), 0, copy);
        else
            pBox->WriteStrValue(unsigned(a.nVarID), a.value.c_str(), 0, copy);
    }
    for (int i = 0; i < wells; ++i) {
        std::string name;
        pBox->ReadStrValue(5, name, 0, i);
        // A well without a sample name gets its own label as the name, so after loading every well
        // has one.
        if (name.empty())
            pBox->WriteStrValue(5, Sampleio::GetCapFileSuffix(i, false).c_str(), 0, i);
    }
    // The wells keep their own numbers and are not turned into capillaries, because the box keeps
    // its values by well.
    pBox->m_extraAttr.SetFromMap(extras, false);
    pBox->WriteRecordExtraAttributes();
    return TRUE;
}

// ---- storing ----

void CPlateCatalogBoxTavik::OnSaveRecord(CLedgridWnd*, CMultiCopy*, std::string& strName, int bDefaultData,
                                         int bSave, int bNewRecord)
{
    // The plate ID typed into the parameter view and the sample table are the view's own steps;
    // in automation the run-control program hands the name and the sample names over instead. A
    // save it handed nothing over for (a rerun's copy) keeps the record's own name and samples.
    if (m_static_bAutomation) {
        if (!m_strSaveName.empty()) {
            strName = m_strSaveName;
            for (int i = 0; i < m_static_nPlateSize; ++i) {
                // Wells past the end of the handed list get an empty name, so no sample name of
                // the old record is left over.
                const std::string name =
                    std::size_t(i) < m_saveSamples.size() ? m_saveSamples[std::size_t(i)] : std::string();
                WriteStrValue(5, name.c_str(), 0, i);
            }
        }
    } else if (m_pParamView && !bDefaultData) {
        m_pParamView->EnablePlateID(FALSE);
        strName = m_pParamView->GetPlateName();
    }
    // By now the name has been settled even if nothing is to be saved. Everything below changes
    // the record and is only for a real save.
    if (!bSave || bDefaultData)
        return;
    m_bSavedSinceEdit = 1;
    WriteIntValue(3, 4);
    WriteStrValue(unsigned(m_nItemNameID), strName.c_str());
    if (m_pParamView && !m_static_bAutomation)
        saveSampleTable(bNewRecord);
    if (bNewRecord) {
        WriteStrValue(2, m_csApplication.c_str());
        if (Sampleio::GetInstrumentType() == kInstrument96On384) {
            WriteStrValue(47, "");
            WriteIntValue(48, m_nDefaultIndex);
        }
        // The barcode falls back to the plate name if none was set.
        WriteStrValue(14, (m_strBarcode.empty() ? strName : m_strBarcode).c_str());
        if (IsSNPApp()) {
            WriteStrValue(44, m_strMarkerName.c_str());
            WriteStrValue(0, m_strPlateID.c_str());
            WriteStrValue(46, m_strPlateSet.c_str());
        }
        for (int i = 0; i < m_static_nPlateSize; ++i) {
            const std::size_t w = std::size_t(i);
            // Empty entries are not written, so they do not overwrite a value that the record
            // already has for the well.
            if (w < m_capFileNames.size() && !m_capFileNames[w].empty())
                WriteStrValue(6, m_capFileNames[w].c_str(), 0, i);
            if (IsSNPApp() && w < m_markerNames.size() && !m_markerNames[w].empty())
                WriteStrValue(8, m_markerNames[w].c_str(), 0, i);
        }
        WriteRecordExtraAttributes();
    }
    m_pLog->WriteLine("Saved");
    m_pLog->Close();
    m_pLog->SetNewLog(FALSE);
}

void CPlateCatalogBoxTavik::OnDBError()
{
    platewise::hideSplashScreen();
}

BOOL CPlateCatalogBoxTavik::PreWriteToODBC()
{
    // Only reached with a database table, which the plate-file catalog does not have.
    if (ms_bLinkedToTavik)
        WriteIntValue(12, int(std::time(nullptr)));
    return TRUE;
}

BOOL CPlateCatalogBoxTavik::StoreItem(CLedgridWnd*, std::string& strName, int bCreationTime)
{
    return storeCurrent(strName, bCreationTime);
}

// Writes the current record to its plate file. A rename also fixes the data path and reserves the
// new run, and the old file is removed only at the end. A failure on the way returns FALSE before
// that point, so the old file is still there.
BOOL CPlateCatalogBoxTavik::storeCurrent(std::string& strName, int bCreationTime)
{
    std::string runID;
    ReadStrValue(1, runID);
    std::string oldPath;
    const bool rename = m_bRenameOnStore != 0;
    if (rename) {
        WriteStrValue(13, m_strRsdPath.c_str());
        ReadStrValue(unsigned(m_nItemNameID), strName);
        // The file of the record as it was before the run was written back: a record that gets a
        // run ID (or another name) leaves it, while other records' files stay untouched.
        oldPath = GetPlateFilePath(m_strOldStem.c_str());
        ReserveRun(strName + runID);
    }
    // Has to come before the headers are built, since those take their values from the attribute
    // members and not from the record.
    if (!readRecord(true, rename)) {
        AfxMessageBox(MissingAttributeText().c_str());
        return FALSE;
    }
    std::vector<std::uint8_t> bytes;
    // Well -1 stands for the plate part, which opens the empty buffer; each well then appends to
    // the same bytes. For 96 wells that makes 97 calls, and one failure gives up the whole file.
    for (int well = -1; well < m_static_nPlateSize; ++well)
        if (!CReateExtendedHeader(bytes, well, nullptr, TRUE, TRUE))
            return FALSE;
    const std::string path = GetPlateFilePath((strName + runID).c_str());
    // Empty when the name and run ID together are empty or contain a path separator.
    if (path.empty()) {
        AfxMessageBox(("Invalid plate name or run ID:\n" + strName + runID).c_str());
        return FALSE;
    }
    CPlateFile file;
    file.SetData(std::move(bytes));
    time_t created = 0;
    // The creation time is asked for only when the caller wants it recorded, and it enters the
    // record only after the file has been saved.
    if (!file.Save(path.c_str(), bCreationTime ? &created : nullptr))
        return FALSE;
    // Only now that the new file is whole may the file under the old name go.
    if (rename && !oldPath.empty() && ::strcasecmp(oldPath.c_str(), path.c_str()) != 0)
        CPlateFile::RemoveFile(oldPath.c_str(), FALSE);
    if (bCreationTime)
        WriteIntValue(9, int(created));
    return TRUE;
}

// Gathers the input for one header part and passes it on. bSource chooses between the attributes
// of the record and those of the copy, each with the extras that belong to it.
BOOL CPlateCatalogBoxTavik::CReateExtendedHeader(std::vector<std::uint8_t>& buffer, int nWell,
                                                 platewise::CHeaderSheet* pSheet, int bSource, int bFile)
{
    platewise::HeaderInput in;
    in.attributes = bSource ? &m_attributes : &m_attributeCopy;
    in.extras = bSource ? &m_recordExtras : &m_copyExtras;
    in.appType = m_nAppType;
    in.source = bSource;
    in.fileForm = bFile;
    // The path is read only for the plate part of the file form, because no other part writes it.
    if (bFile && nWell < 0)
        ReadStrValue(13, in.rsdPath);
    return platewise::buildExtendedHeader(buffer, nWell, pSheet, in);
}

// A path set on the box takes precedence, but only for analyzed data. Raw data, or an empty
// setting, leads to the registry.
std::string GetFileSystemRootPath(int bAnalyzed)
{
    if (bAnalyzed && !CPlateCatalogBoxTavik::GetFileSystemPath().empty())
        return CPlateCatalogBoxTavik::GetFileSystemPath();
    return GetFilePathFromRegistry(bAnalyzed);
}
