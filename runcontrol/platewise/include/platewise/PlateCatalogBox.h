// PlateCatalogBox.h -- the plate catalog: one record per plate and run, each kept as a plate file,
// found by every part of the program as records box 200.
#pragma once

#include <platewise/Attributes.h>
#include <platewise/ExtendedHeader.h>
#include <platewise/ExtraAttr.h>
#include <platewise/Messages.h>
#include <platewise/PlateFile.h>
#include <platewise/PlateSetupLog.h>
#include <platewise/PlateViewLink.h>

#include <ledgrid/InterfaceBox.h>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

/// The copy selector of the per-well variables when no window selects copies: every copy.
class CMultiCopyEmpty : public CMultiCopy {
public:
    explicit CMultiCopyEmpty(int nItems) : CMultiCopy(nItems) { }
    void OnViewModeChange(int bViewMode) override { m_bMode = bViewMode; }
    int GetCurItem() override { return -1; }
    int IsItemSelected(int) override { return TRUE; }

private:
    int m_bMode = 0;
};

class CPlateCatalogBoxTavik : public CInterfaceBox {
public:
    using CAttributes = ::CAttributes;
    /// Application types of the chemistry box: 0 sequencing, 1 genotyping, 2 plate sets.
    enum { kAppSequencing = 0, kAppGenotyping = 1, kAppPlateSet = 2 };

    CPlateCatalogBoxTavik(CLedgridWnd* pView, CLedgridWnd* pButtonParent);
    ~CPlateCatalogBoxTavik() override;

    static int GetStyle() { return 4401; }
    static constexpr unsigned kBoxID = 200;
    unsigned GetID() override { return kBoxID; }
    /// The program's plate catalog box, when it has one (a document without windows has none).
    static CPlateCatalogBoxTavik* Existing();
    unsigned GetItemNameID() override { return unsigned(m_nItemNameID); }
    static int GetSampleNamesID() { return 5; }

    // ---- records and transfers ----
    /// The record of that plate and exactly that run (null: not run yet); null when none matches
    /// or a required value is missing.
    const CAttributes* GetAttributes(const char* pszPlate, const char* pszRunID);
    const CAttributes* GetAttributes() const { return &m_attributes; }
    const CAttributes* GetAttributeCopy() const { return &m_attributeCopy; }
    CAttributes* GetAttributesForUpdate() { return &m_attributes; }
    CAttributes* GetAttributeCopyForUpdate() { return &m_attributeCopy; }
    CExtraAttr* GetExtraAttrObject() { return &m_extraAttr; }
    const CRecordExtras& GetRecordExtras() const { return m_recordExtras; }
    const CAttributes* GetSampleNames(const char* pszPlate, const char* pszRunID);
    /// Whether the record of that plate and run transfers (every required value is there), leaving
    /// the transferred attributes as they were; a missing value stays for ShowFailedControl.
    BOOL IsRecordComplete(const char* pszPlate, const char* pszRunID);
    void CopyAttributes(int bFinalNames);
    BOOL SetAttributes(const char* pszPlate, const char* pszRunID);
    BOOL SetSampleNames(const char* pszPlate);
    /// Every variable of the current record; null when a required value is missing.
    const CAttributes* GetRecordAttributes();
    void CalcFinalNames(const std::vector<std::string>& samples, const std::vector<std::string>& files,
                        std::vector<std::string>* pOut);
    BOOL FindExtraWellValue(int nWell, const char* pszKey, std::string& value);
    BOOL WriteRecordExtraAttributes();
    BOOL CReateExtendedHeader(std::vector<std::uint8_t>& buffer, int nWell, platewise::CHeaderSheet* pSheet,
                              int bSource, int bFile);

    // ---- run IDs, names, plate sets ----
    void SetCurrentApp(const char* pszApp, int nAppType);
    int GetCurrentAppType() const { return m_nAppType; }
    BOOL IsSNPApp() const { return m_nAppType == kAppPlateSet; }
    BOOL FindNewRunID(const char* pszPlate, std::string* pRunID);
    const std::string& GetLastRunID() const { return m_strLastRunID; }
    BOOL PlateNameSyntax(const char* pszName, std::string* pMessage, const char* pszBarCode);
    BOOL FindPlateByNameAndRunID(unsigned* pnIndex, const char* pszPlate, const char* pszRunID,
                                 const char* pszBarCode, std::string* pName, std::string* pBarCode);
    BOOL FindPlateConflictWithIDAndBarcode(unsigned* pnIndex, const char* pszPlateID, const char* pszBarCode);
    BOOL SetMissingData(const char* pszPlate, const char* pszRunID, const char* pszNewRunID,
                        const char* pszInstrumentID, const char* pszRsdPath, const char* pszMarkerName,
                        const char* pszNewPlateName, const char* pszIndexPositions);
    BOOL GetNotFinishedPlates(unsigned nStart, std::vector<std::string>& names,
                              std::vector<std::string>& barCodes, std::vector<std::string>* pRunIDs,
                              std::map<int, int>& positions, std::vector<std::string>* pFolders,
                              std::vector<int>* pDefaultIndexes);
    static BOOL CheckPlateSet(const char* pszPlateID, const char* pszBarCode, std::string& list, int bRemove,
                              std::string* pMessage);
    static int FindInPLateSet(const char* pszList, const char* pszName, int* pnLength);
    static void GetTransferList(const std::string& text, std::vector<std::string>* pList);
    void GetTransferList(const char* pszPlate, const char* pszRunID, std::vector<std::string>* pList);
    static BOOL MachineListContains(const std::vector<std::string>& list, const char* pszMachine);
    static void GetMultiCopyIndex(int& nFirst, int& nSecond, int bToFirst);
    /// Runs whose data are known to exist, by plate name and run ID, compared without case.
    BOOL IsReservedRun(const std::string& plateAndRun) const;
    void ReserveRun(const std::string& plateAndRun);
    void ReleaseRun(const std::string& plateAndRun);
    /// The reserved runs as first reserved, in the order of their upper-case forms.
    std::vector<std::string> GetReservedRuns() const;

    // ---- files ----
    /// The catalog folder for null, else the folder, the name and ".plt"; empty for a name with a
    /// path separator.
    static std::string GetPlateFilePath(const char* pszName);

    // ---- messages ----
    int ShowMessage(unsigned nID, unsigned nType) override;
    int ShowMessage(const char* pszText, unsigned nType) override;
    void SetSkipMessage(int b) { m_bSkipMessage = b; }
    void SetModifyIngValue(int b) { m_suppression.setModifying(b); }
    void SetMessageHasBeenDisplayd() { m_suppression.setShown(); }
    BOOL HasDisplaydMessage() const { return m_suppression.hasShown(); }

    // ---- hand-over values ----
    void SetCapFileName(int nWell, const char* pszName);
    void SetMarkerName(int nWell, const char* pszName);
    void SetBarcode(const char* p) { m_strBarcode = p ? p : ""; }
    void SetMarkerName(const char* p) { m_strMarkerName = p ? p : ""; }
    void SetPlateID(const char* p) { m_strPlateID = p ? p : ""; }
    void SetPlateSet(const char* p) { m_strPlateSet = p ? p : ""; }
    void SetDefaultIndex(int n) { m_nDefaultIndex = n; }
    int GetDefaultIndex() const { return m_nDefaultIndex; }
    void SetPlateNameForSave(const char* pszName, const std::vector<std::string>& samples);
    void SetWorkingPlate(const char* pszName, const char* pszRunID);
    void SetRunningPlate(const char* pszName, const char* pszRunID);
    const std::string& GetRunningPlateRunID() const { return m_strRunningRunID; }
    std::string GetPlateChemistry() const { return m_strPlateChemistry; }
    std::string GetEditedPlateName() const { return m_strEditedPlateName; }
    void SetAllowCopyPlateWithRunID(int b) { m_bAllowCopyWithRunID = b; }
    BOOL IsCopyingPlateWithRunID() const { return m_bAllowCopyWithRunID; }
    void SetSkipSelChangeInSubBox(int b) { m_bSkipSelChangeInSubBox = b; }
    void SetAutoSave(int b) { m_bAutoSave = b; }
    void SetNewFromSelPlateDlg(int b) { m_bNewFromSelPlateDlg = b; }
    BOOL IsNewFromSelPlateDlg() const { return m_bNewFromSelPlateDlg; }
    BOOL IsSavedSinceEdit() const { return m_bSavedSinceEdit; }
    CPlateSetupLog* GetPlateSetupLog() { return m_pLog.get(); }
    int GetCurPlateIndex() const { return GetCurRecordIndex(); }
    void Initialize() { CItemListBaseBox::Initialize(); }

    // ---- the parameter view ----
    /// The plate parameter view beside the list registers here before the box declares its record:
    /// the record's variables are then bound to the view's values and controls.
    void SetPlateParamView(CPlateViewLink* pView, CLedgrid* pChemistryBox);
    CPlateViewLink* GetPlateParamView() const { return m_pParamView; }
    /// The control of dialog 800 that shows a record variable; 0 for a variable without one.
    static UINT GetControlOfVariable(int nVarID);
    /// The "Missing attribute" text of a failed store.
    std::string MissingAttributeText() const;

    // ---- editing ----
    /// Asked before the main window leaves the plate set-up page: `*pState` 0 asks whether an
    /// edit is open (it becomes 1 and the answer FALSE), 2 whether the values a transfer missed
    /// are to be set first; `bOK` becomes FALSE when the plate is to stay behind.
    BOOL IsOkToLeaveThePlateView(int* pState, int& bOK);
    /// After a failed attribute transfer: asks to set the missing values and shows where; TRUE
    /// when the user chose to set them.
    BOOL ShowFailedControl();
    /// The cursor is on the last record, a plate not run yet.
    BOOL CursorOnLastNewPlate();
    /// Automation stores the flag and takes the buttons of the box and its sub-boxes away.
    void SetAutomationMode(int bAutomation);
    /// A record started by clearing the chemistry with no plate selected is no new plate.
    BOOL IsInSimulatedNewMode() const { return m_bSimulatedNew && !IsInEditRegime(); }
    /// A change in a sub-box starts an edit or a new plate (none in automation).
    BOOL EditOrNew(CLedgrid* pCaller, int bHasSelection, int bFromSubBox) override;

    // ---- process-wide ----
    static void SetFileSystemPath(const char* p) { ms_csFileSystemPath = p ? p : ""; }
    static const std::string& GetFileSystemPath() { return ms_csFileSystemPath; }
    static void SetDefaultTemplateDir(const char* p) { ms_csDefaultTemplDir = p ? p : ""; }
    static void SetAutomation(int b);
    static int IsAutomation() { return m_static_bAutomation; }
    static int GetPlateSize() { return m_static_nPlateSize; }
    static void SetPlateTransferAttributes(int a, int b, int c, int d);
    static void SetIsLinkedToTheTavik() { ms_bLinkedToTavik = 1; }
    static void SetDataTransferType() { ms_bDataTransferType = 1; }
    static void SetAloneTesting() { ms_bAloneTesting = 1; }

    static std::string ms_csFileSystemPath;
    static std::string ms_csDefaultTemplDir;
    static int m_static_bAutomation;
    static int m_static_nPlateSize;
    static int ms_bTransferFromThisApp, ms_bTransferRegardlessOfStatus, ms_bTransferRawPlates,
        ms_bTransferAnalyzedPlates;
    static int ms_bLinkedToTavik, ms_bDataTransferType, ms_bAloneTesting;

protected:
    void OnInitialize(CLedgridWnd* pView) override;
    BOOL InitRecordNamesList(CLedgridWnd* pParent, std::vector<std::string>* pNames) override;
    BOOL InitValuesForRecord(CLedgridWnd* pParent, std::string& strName, const CInitType* pInit) override;
    void PostInitRecords(CLedgridWnd*) override { m_plateFiles.clear(); }
    BOOL StoreItem(CLedgridWnd* pParent, std::string& strName, int bCreationTime) override;
    void OnSaveRecord(CLedgridWnd* pView, CMultiCopy* pMC, std::string& strName, int bDefaultData, int bSave,
                      int bNewRecord) override;
    /// A database error hides the start-up picture, so the message that follows can be seen.
    void OnDBError() override;
    void OnLoadRecord(CLedgridWnd* pView, int bRecord, int bSelChange) override;
    /// What the parameter view shows must pass its checks before a plate is saved.
    BOOL PreSave(CLedgridWnd* pView) override;
    /// A new plate starts empty in the parameter view, from the application's default template.
    void OnNew(CLedgridWnd* pView) override;
    void OnEdit(CLedgridWnd* pView) override;
    /// A cancel or a save ends the edit: the values handed over for it go.
    void OnUndoModify(CLedgridWnd* pView) override;
    void PostSave(CLedgridWnd* pView) override;
    /// A plate that has been run, or that the instrument is running, is not modified.
    BOOL PreModify(CLedgridWnd* pView, int bEditStored, int bCommitted, int bFromCopy) override;
    /// A duplicate is a rerun: of a run plate only, under exactly its name, without run data.
    BOOL PreCopyItem(CLedgridWnd* pView, const char* pszName) override;
    BOOL OnCopyItem(CLedgridWnd* pView, const char* pszName, std::string& strNewName, int& bRedraw) override;
    void PostCopyItem(CLedgridWnd* pView, const char* pszName, const char* pszNewName) override;
    /// Deleting a run can delete its sample data files and the emptied run folder.
    BOOL OnRemoveItem(CLedgridWnd* pView, const char* pszName, int bNotInDatabase) override;
    /// Deletes the regular files of `folder` whose names match `pattern` without regard to case;
    /// "~." stands for the file "~" itself. Returns how many went.
    static int DeleteFiles(const char* folder, const char* pattern);
    void OnEnableControl(CLedgridWnd* pWnd, unsigned nCtrlID, int bEnable) override;
    BOOL PreWriteToODBC() override;
    BOOL OnFindRecord(std::string& strName, int& bRename, int nPos) override;
    BOOL UseNewItemFont(int nPos, int nRecord) override;
    void OnLoadEntireRecordFailed(int nIndex, int* pbRemoved) override;
    BOOL PopUpNameDlgOnSaveNew() override { return FALSE; }
    std::string GetNameDialogTitle() override { return "Save Plate ID As"; }
    std::string GetCopyNameSuffix() override { return " "; }
    BOOL MsgOnRemove() override { return FALSE; }
    std::string GetMessageTextOnUndo() override { return {}; }

private:
    friend class CPlateFile;
    enum class Mode { none, runData, attributes, notFinished, conflict, capture, runIDs };
    struct Transfer;

    bool readRecord(bool whole, bool requireRunID);
    int isFloatVar(int id) const;
    bool isIntVar(int id) const;
    BOOL storeCurrent(std::string& name, int bCreationTime);
    void saveSampleTable(int bNewRecord);
    BOOL PlateInUse();
    BOOL IsOKToSave();
    void MessageCanNotModifyPlate(const char* pszPlate, int nReason);
    void SetMaxSampleNameLen();
    void clearHandOver();

    CAttributes m_attributes, m_attributeCopy;
    CRecordExtras m_recordExtras, m_copyExtras;
    CExtraAttr m_extraAttr;
    std::unique_ptr<CMultiCopyEmpty> m_pMultiCopy;
    CPlateViewLink* m_pParamView = nullptr;
    CLedgrid* m_pChemistryBox = nullptr;
    std::unique_ptr<CPlateSetupLog> m_pLog = std::make_unique<CPlateSetupLog>();
    std::vector<CPlateFile> m_plateFiles;
    std::map<std::string, std::string> m_reservedRuns; // upper case -> as first reserved
    std::string m_csApplication;
    int m_nAppType = 0;
    int m_nItemNameID = 0;
    int m_nLoadCounter = 0;

    std::vector<std::string> m_capFileNames, m_markerNames;
    std::string m_strBarcode, m_strMarkerName, m_strPlateID, m_strPlateSet, m_strRsdPath;
    int m_nDefaultIndex = 0;
    std::string m_strPlateChemistry, m_strEditedPlateName;
    std::string m_strSaveName;
    std::vector<std::string> m_saveSamples;
    std::string m_strWorkingPlate, m_strWorkingRunID, m_strRunningPlate, m_strRunningRunID;
    int m_bSkipMessage = 0;
    platewise::MessageSuppression m_suppression;
    int m_bAllowCopyWithRunID = 0;
    int m_bSkipSelChangeInSubBox = 0;
    int m_bAutoSave = 0;
    int m_bNewFromSelPlateDlg = 0;
    int m_bRenameOnStore = 0;
    int m_bSavedSinceEdit = 0; // the edited record went through a full save since the edit began
    int m_bSimulatedNew = 0;
    int m_bNewStartedDirectly = 0; // the last new record was not started from the chemistry box
    std::string m_strLastRunID;

    // Search state.
    Mode m_mode = Mode::none;
    bool m_bTransferOK = false;
    std::string m_strSearchBarCode, m_strSearchPlateID, m_strConflictText;
    std::string m_strCapturedName, m_strCapturedBarCode;
    int m_nCountedIndexes = 0;
    struct NotFinished {
        int pos;
        std::string name, barCode, runID, rsdPath;
        int defaultIndex;
    };
    std::vector<NotFinished> m_notFinished;
    int m_nHighestRun = 0;
    std::function<void()> m_runDataStep;
    bool m_bStepChanges = false;
    std::string m_strOldStem;

public:
    /// Called by SetCurrentApp with TRUE for the plate-set application (the views' titles).
    std::function<void(BOOL)> m_onAppTitles;
};

/// Analyzed: the catalog's file-system path when set, else as GetFilePathFromRegistry.
std::string GetFileSystemRootPath(int bAnalyzed);
