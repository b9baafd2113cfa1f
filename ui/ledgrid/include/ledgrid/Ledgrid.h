// Ledgrid.h -- the records box: a list of named records in memory whose variables are bound to the
// controls of a dialog, with the New / Edit / Save / Delete / Duplicate / Cancel cycle, sorting,
// mirrors, record bytes and the flat value arrays of named settings.
#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include <ledgrid/LedgridWnd.h>
#include <ledgrid/Record.h>
#include <ui/DrawItem.h>
#include <ui/Gdi.h>
#include <ui/Types.h>

// Binds named records to dialog controls and lets code reach their values by variable ID. A
// derived box declares its variables in OnInitialize, which Initialize runs, and the declared
// variables take slots among a record's ints and strings. Value calls work on the current data,
// kept as a stack of pointers, so the same call serves a stored record or the one being edited.
// The edit cycle works on a separate modified record and offers virtual hooks on its way. Changes
// of the list reach attached mirrors, and CRecursiveData carries the values of a box and its
// sub-boxes.
class CLedgrid;
class CLinkTable;
class CBoxButton;
class CSortBlock;
class CDC;

/// An object that shows a box's records elsewhere and follows every change of its list.
class CLedgridMirror {
public:
    CLedgridMirror() = default;
    // Copies nothing on purpose of identity: a box knows its mirrors by address, so a copy is
    // attached to no box until it is passed to Attach itself.
    CLedgridMirror(const CLedgridMirror&) { }
    CLedgridMirror& operator=(const CLedgridMirror&) { return *this; }
    virtual ~CLedgridMirror() = default;
    // Takes the same arguments in the same order as CLedgrid::NotifyMirrors. Positions count list
    // rows while nRecord counts in storage order, and the two differ once the list is sorted.
    virtual void OnRecordNotify(int nOldPos, int nNewPos, const char* pszName, int nCount, int nRecord,
                                int nSecond, int nEvent) = 0;
    // The default sets the count and leaves the array untouched, so a caller must go by nCount
    // before it reads any ID.
    virtual void GetRequiredIDs(unsigned* /*pIDs*/, int& nCount) { nCount = 0; }
};

/// The values of one box and its sub-boxes, the tree behind the flat arrays of named settings.
struct CRecursiveData {
    std::vector<int> m_ints;
    std::vector<std::string> m_names;
    std::vector<std::string> m_strs;
    // Floats travel as text, which fits GetNumRecursiveData counting just ints and strings.
    std::vector<std::string> m_floats;
    // A vector of the struct being defined is allowed since C++17, provided the struct is complete
    // before the vector's members are used. The children are held by value, so copying a node
    // copies its whole subtree.
    std::vector<CRecursiveData> m_subs;
};

// Declaration records of the store.
struct CDlgObjectInfo {
    // Virtual, so that a CDlgVarInfo may be deleted through a base pointer and told from a plain
    // object by dynamic_cast.
    virtual ~CDlgObjectInfo() = default;
    int m_nInts = 0;
    int m_nStrs = 0;
    // An object has one first slot in each layout. Which pair applies depends on bRecordLayout of
    // the current data, so a slot taken from one layout must not be used in the other.
    unsigned m_nIntSlot = 0; // record layout
    unsigned m_nIntSlot1 = 0; // single-copy layout
    unsigned m_nStrSlot = 0;
    unsigned m_nStrSlot1 = 0;
    CMultiCopy* m_pMC = nullptr;
    // Without a CMultiCopy the object counts as one copy, so callers need no null test. A
    // CMultiCopy of 3 items gives 3, and an empty one gives 0, not 1.
    int copies() const { return m_pMC ? m_pMC->GetNumItems() : 1; }
};
struct CDlgVarInfo : CDlgObjectInfo {
    unsigned m_nCtrlID = 0;
    // The pointer has no type of its own, so m_nType has to agree with what it points at before it
    // is cast. It refers to storage outside this struct, such as the count and note members of a
    // derived box.
    void* m_pVar = nullptr; // int*, std::string*, float* or CLedgrid*
    CLedgridWnd* m_pParent = nullptr;
    int m_nType = 0;
};
// Not derived from CDlgObjectInfo, so variable-size arrays are looked up with findArray and the
// other declarations with findObject.
struct CVarSzArrayInfo {
    CMultiCopy* m_pMC = nullptr;
    int m_bInt = 0;
    unsigned m_nFirst = 0;
    int m_nCopies = 1;
    int m_nGrowBy = 0;
};

// System colours of list items.
// The highlight dark enough for its white text to read (4.5:1).
inline constexpr COLORREF kHighlight = RGB(0, 120, 215);
// White on kHighlight gives (1.0 + 0.05) / (0.183 + 0.05), about 4.5, from the relative luminance
// of both colours. A lighter highlight would lower the ratio.
inline constexpr COLORREF kHighlightText = RGB(255, 255, 255);
inline constexpr COLORREF kGrayText = RGB(128, 128, 128);

class CLedgrid {
public:
    enum CVarType {
        VAR_INT = 0,
        VAR_STRING = 1,
        VAR_FLOAT = 2,
        VAR_SUBBOX = 3,
        // Has values in the record but no member variable and no control behind them:
        // AddVirtualControl takes value counts where the others take an address.
        VAR_VIRTUAL = 4,
        VAR_VARSZ_INT = 5,
        VAR_VARSZ_STRING = 6,
    };
    struct CInitType {
        int m_bRefresh = 0;
        // The one flag that starts at 1, so a default-made CInitType describes a full load that is
        // no refresh.
        int m_bFull = 1;
        int m_bRead = 0;
    };
    /// Points the box's current data at its modified record for the life of the object.
    class CModifiedRecordAccess {
    public:
        explicit CModifiedRecordAccess(CLedgrid* box);
        CModifiedRecordAccess(CLedgrid* box, CComboRecord& rec, int nIndex);
        CModifiedRecordAccess(CLedgrid* box, CIntValue* ints, int nInts, CStrValue* strs, int nStrs);
        // The current data is a stack, so these objects must end in the reverse order of their
        // making. Local variables do that by themselves; objects kept on the heap would not.
        ~CModifiedRecordAccess();
        // Each object stands for one switch of the current data, and a copy would end that switch
        // a second time.
        CModifiedRecordAccess(const CModifiedRecordAccess&) = delete;
        CModifiedRecordAccess& operator=(const CModifiedRecordAccess&) = delete;

    private:
        CLedgrid* m_pBox;
    };

    // The button IDs come in the order of CBoxButton::Kind, so a kind is also the index into
    // m_nButtonIDs and m_pButtons. An ID of 0 for Edit makes IsInDisableMode answer FALSE by
    // default. No variable is declared yet; that waits for Initialize.
    CLedgrid(CLedgridWnd* pParent, unsigned nListID, int nFlags, unsigned nNewID, unsigned nSaveID,
             unsigned nDeleteID, unsigned nDuplicateID, unsigned nEditID, unsigned nCancelID, int bCombo,
             CLedgridWnd* pButtonParent);
    // The box holds its store and buttons through unique_ptr, and its buttons and sub-boxes can
    // point back at it. A copy would share none of this correctly, so copying is deleted.
    CLedgrid(const CLedgrid&) = delete;
    CLedgrid& operator=(const CLedgrid&) = delete;

    // 0
    virtual ~CLedgrid();
    // 1
    virtual BOOL IsLazyID(unsigned nVarID, int nValIndex, int bInt);

protected:
    // 2 .. 10
    virtual void OnInitialize(CLedgridWnd*) { }
    virtual BOOL InitRecordNamesList(CLedgridWnd* pParent, std::vector<std::string>* pNames);
    virtual void OnDBError() { }
    virtual BOOL InitValuesForRecord(CLedgridWnd* pParent, std::string& strName, const CInitType* pInit);
    virtual BOOL ConnectToODBC() { return TRUE; }
    virtual BOOL PassRecordFilter() { return TRUE; }
    virtual void OnLoadRecord(CLedgridWnd*, int /*bRecordLayout*/, int /*bSkipEnable*/) { }

public:
    virtual void OnSaveRecord(CLedgridWnd*, CMultiCopy*, std::string& /*strName*/, int /*bDefaultData*/,
                              int /*bSave*/, int /*bNewRecord*/)
    { }
    // Accepts any text, null included, until a derived box overrides it.
    virtual BOOL CheckRecordNameSyntax(const char*) { return TRUE; }
    virtual int ShowMessage(unsigned nID, unsigned nType);
    virtual int ShowMessage(const char* pszText, unsigned nType);

protected:
    virtual void OnEnable(CLedgridWnd*, int /*bEnable*/) { }
    virtual std::string GetAdditionalInfo(const char* /*pszName*/, CIntValue*, int, CStrValue*, int)
    {
        return {};
    }
    virtual void OnNew(CLedgridWnd*) { }
    virtual void OnEdit(CLedgridWnd*) { }
    virtual void OnModify(CLedgridWnd*) { }
    virtual BOOL PreModify(CLedgridWnd*, int /*bEditStored*/, int /*bCommitted*/, int /*bFromCopy*/)
    {
        return TRUE;
    }
    virtual void OnUndoModify(CLedgridWnd*) { }
    virtual BOOL PopUpNameDlgOnSaveNew() { return TRUE; }
    virtual BOOL PreSave(CLedgridWnd*) { return TRUE; }
    virtual void PostSave(CLedgridWnd*) { }
    virtual BOOL OnOverWriteItem(CLedgridWnd*, const char*, int /*bUncommitted*/) { return TRUE; }
    virtual BOOL OnRemoveItem(CLedgridWnd* pParent, const char* pszName, int bNotInDatabase);
    virtual void PostRemoveItem(CLedgridWnd*, const char*, int) { }
    virtual BOOL PreCopyItem(CLedgridWnd*, const char*) { return TRUE; }
    virtual BOOL OnCopyItem(CLedgridWnd*, const char*, std::string&, int& /*bRedraw*/) { return TRUE; }
    virtual void PostCopyItem(CLedgridWnd*, const char*, const char*) { }
    virtual BOOL StoreItem(CLedgridWnd* pParent, std::string& strName, int bNotInDatabase);
    virtual void PostInitRecords(CLedgridWnd*) { }
    virtual void OnEnableControl(CLedgridWnd*, unsigned /*nCtrlID*/, int /*bEnable*/) { }
    virtual void OnNumNewElementsChanged() { }
    virtual BOOL OnFindRecord(std::string& strName, int& bRename, int nPos);
    // Answers FALSE by default, unlike the Pre hooks with a BOOL result, which answer TRUE.
    virtual BOOL OnCriteriaNotMatched(std::string&, int&, int) { return FALSE; }
    virtual BOOL PreLooseChanges(CLedgridWnd*) { return TRUE; }
    virtual BOOL PreStoreNewItems(CLedgridWnd*) { return TRUE; }
    virtual BOOL PreWriteToODBC() { return TRUE; }
    // Null turns into an empty string, because making a std::string from a null pointer is
    // undefined.
    virtual std::string GetRecordInitialName(const char* pszName) { return pszName ? pszName : ""; }
    virtual std::string GetNameDialogTitle() { return {}; }
    virtual std::string GetCopyNamePrefix() { return {}; }
    virtual std::string GetCopyNameSuffix() { return {}; }
    virtual void PostCreate(CLedgridWnd*) { }
    virtual void PostChangeBoxState(CLedgridWnd*) { }
    // The defaults of this and GetSelectByID belong together: records are selected by name, and
    // unsigned(-1) stands for no variable ID. An override of one should be checked against the
    // other.
    virtual BOOL UseRecordNameForSelecting() { return TRUE; }
    virtual unsigned GetSelectByID() { return unsigned(-1); }
    // An int with a third state: -1 is non-zero, so a plain truth test would take the default for
    // a yes. Compare with the exact value.
    virtual int IsAdjustRequired() { return -1; }
    virtual void OnAdjustRecord() { }
    virtual void SaveValuesOnAdjustRecord(int /*bBeforeRead*/) { }
    virtual BOOL LoadDefaultData() { return TRUE; }
    virtual BOOL MsgOnRemove() { return TRUE; }

public:
    virtual void OnSelChange();
    virtual BOOL EditOrNew(CLedgrid* pCaller, int bHasSelection, int bFromSubBox);
    virtual std::string GetMessageTextOnUndo();
    virtual std::string GetMessageTextOnDelete();
    // Follows the Edit button's ID. CItemListBaseBox::SetHasEditButton stores 27503 or 0 there,
    // which turns this on or off unless a derived box overrides it.
    virtual BOOL IsInDisableMode() { return m_nButtonIDs[4] != 0; }
    virtual BOOL RestreSelectionOnUndo() { return TRUE; }
    virtual void PreLoadRecord() { }
    virtual void OnSetFocus() { }

protected:
    virtual BOOL UseNewItemFont(int nPos, int nRecord) { return IsNewItem(nPos, nRecord); }
    virtual void OnLoadEntireRecordFailed(int /*nIndex*/, int* /*pbRemoved*/) { }

    // ---- declarations (only inside OnInitialize) ----
    BOOL AddIntVariable(int* pVar, unsigned nCtrlID, unsigned nVarID, CLedgridWnd* pParent = nullptr,
                        CMultiCopy* pMC = nullptr);
    // nVarID names the value within the record and is what the read and write calls take, while
    // nCtrlID names the dialog control. Box passes 0 as control and tells its variables apart by
    // ID alone.
    BOOL AddStrVariable(std::string* pVar, unsigned nCtrlID, unsigned nVarID, CLedgridWnd* pParent = nullptr,
                        CMultiCopy* pMC = nullptr);
    BOOL AddFloatVariable(float* pVar, unsigned nCtrlID, unsigned nVarID, CLedgridWnd* pParent = nullptr,
                          CMultiCopy* pMC = nullptr);
    // Takes a plain pointer, so the sub-box must live as long as this box uses it. In
    // FuzzRecordBytes.cpp the Sub is a local made before the Box and is therefore destroyed after
    // it.
    BOOL AddSubBox(unsigned nVarID, CLedgrid* pSubBox, CLedgridWnd* pParent = nullptr,
                   CMultiCopy* pMC = nullptr);
    // Box calls this with (3, 2, 1): ID 3 then covers two ints and one string, and nValIndex picks
    // among them.
    BOOL AddVirtualControl(unsigned nVarID, int nInts, int nStrs, CMultiCopy* pMC = nullptr);
    BOOL AddVarSzIntArray(unsigned nVarID, CMultiCopy* pMC = nullptr, int nGrowBy = 0);
    BOOL AddVarSzStrArray(unsigned nVarID, CMultiCopy* pMC = nullptr, int nGrowBy = 0);

    /// Declares the variables, fills the default data and loads the records the first time.
    void Initialize();
    void CleanOnCloseWindow();

public:
    // ---- value access through the current data ----
    BOOL GetValueLocation(unsigned nVarID, int bInt, unsigned nValIndex, int nCopy, CMultiCopy*& pMC,
                          unsigned& nSlot, unsigned& nStep);
    // Which record answers depends on the current data in force at the call. The value comes back
    // through nValue, so test the result before using it. An nCopy of -1 names no particular copy.
    BOOL ReadIntValue(unsigned nVarID, int& nValue, unsigned nValIndex = 0, int nCopy = -1);
    BOOL ReadStrValue(unsigned nVarID, std::string& strValue, unsigned nValIndex = 0, int nCopy = -1);
    BOOL WriteIntValue(unsigned nVarID, int nValue, unsigned nValIndex = 0, int nCopy = -1);
    BOOL WriteStrValue(unsigned nVarID, const char* pszValue, unsigned nValIndex = 0, int nCopy = -1);
    BOOL GetIntValueStatus(unsigned nVarID, int& bSet, int& bDefault, unsigned nValIndex = 0, int nCopy = -1);
    BOOL GetStrValueStatus(unsigned nVarID, int& bSet, int& bDefault, unsigned nValIndex = 0, int nCopy = -1);
    BOOL CleanIntValue(unsigned nVarID, unsigned nValIndex = 0, int nCopy = -1);
    BOOL CleanStrValue(unsigned nVarID, unsigned nValIndex = 0, int nCopy = -1);
    BOOL GetNumValues(unsigned nVarID, int& nInts, int& nStrs, int& nCopies);
    BOOL OneOfValuesWasSet(unsigned nVarID, std::vector<unsigned>& arrCopies);
    BOOL ReadCurIntValue(unsigned nVarID, int& nValue, unsigned nValIndex = 0, int nCopy = -1);
    BOOL ReadCurStrValue(unsigned nVarID, std::string& strValue, unsigned nValIndex = 0, int nCopy = -1);
    BOOL WriteCurIntValue(unsigned nVarID, int nValue, unsigned nValIndex = 0, int nCopy = -1);
    BOOL WriteCurStrValue(unsigned nVarID, const char* pszValue, unsigned nValIndex = 0, int nCopy = -1);
    BOOL GetCurIntValueStatus(unsigned nVarID, int& bSet, int& bDefault, unsigned nValIndex = 0,
                              int nCopy = -1);
    BOOL GetCurStrValueStatus(unsigned nVarID, int& bSet, int& bDefault, unsigned nValIndex = 0,
                              int nCopy = -1);
    BOOL MarkCurRecordAsNew();
    std::string GetStrValue(unsigned nVarID, int nRecord);
    unsigned GetResourceID(unsigned nVarID, CVarType* pType = nullptr, CLedgridWnd** ppParent = nullptr,
                           CMultiCopy** ppMC = nullptr);
    BOOL FindSubBoxID(CLedgrid* pSub, unsigned& nVarID);
    /// Whether a variable, virtual control or variable-size array has that ID.
    BOOL IsDeclared(unsigned nVarID) const;
    CLedgrid* GetSubBox(int i);
    int GetNumSubBoxes() const { return m_nSubBoxes; }
    int* GetIntValueAddr(int i);
    std::string* GetStrValueAddr(int i);
    float* GetFloatValueAddr(int i);
    // Leaves both strings untouched and answers FALSE, so a caller must not read them as results.
    BOOL GetSubBoxDefaultName(unsigned, std::string*, std::string*) { return FALSE; }

    // ---- variable-size arrays of the current record ----
    BOOL GetVarSzIntArray(unsigned nVarID, int& nSize, int** ppData, int nCopy = -1);
    BOOL GetVarSzStrArray(unsigned nVarID, int& nSize, std::string** ppData, int nCopy = -1);
    BOOL AddVarSzArrElement(unsigned nVarID, int nValue, int nCopy = -1);
    BOOL AddVarSzArrElement(unsigned nVarID, const char* pszValue, int nCopy = -1);
    BOOL SetVarSzArraySize(unsigned nVarID, int nSize, int nCopy = -1, int nGrowBy = -1);
    BOOL ClearVarSzArray(unsigned nVarID, int nCopy = -1);
    // Passes -1 for the copy, so no single copy of the array is singled out.
    BOOL EmptyVarSzArrays(unsigned nVarID) { return ClearVarSzArray(nVarID, -1); }
    BOOL RemoveVarSzArrElementAt(unsigned nVarID, int nCopy, int nIndex, int nCount = 1);
    int GetVarSzArraySize(unsigned nVarID, int nCopy = -1);

    // ---- current data ----
    void SetDataPointers(CIntValue* pInts, CStrValue* pStrs, int bRecordLayout, int nInts = -1,
                         int nStrs = -1);
    void SetDataPointers(CComboRecord& rec, int nIndex);
    // Each SetDataPointers needs one matching call. If it is left out, later value calls keep
    // working on the inner data, which may already be gone; one call too many takes away data that
    // an outer caller still relies on.
    void RestoreDataPointers();

    // ---- accessors ----
    unsigned GetBoxID() const { return m_nListID; }
    BOOL HasRepetitions() const { return (m_nFlags & 0x1) != 0; }
    // The overwrite bits count only while names must be unique, since a repeated name then
    // replaces nothing. Flags 0x30 give TRUE here and in HasOverWriteNew; flags 0x31 give FALSE in
    // both.
    BOOL HasOverWriteOld() const { return !HasRepetitions() && (m_nFlags & 0x10); }
    BOOL HasOverWriteNew() const { return !HasRepetitions() && (m_nFlags & 0x20); }
    BOOL HasRemoveOld() const { return (m_nFlags & 0x100) != 0; }
    BOOL HasRemoveInUse() const { return (m_nFlags & 0x200) != 0; }
    BOOL HasEditOld() const { return (m_nFlags & 0x1000) != 0; }
    int GetTotNumItems() const;
    int GetNumNewItems() const { return m_nNewItems; }
    BOOL IsNewRecord(int i) const;
    // The box keeps ownership. The pointer is null while there is no modified record and goes
    // stale once the box replaces or drops it.
    CComboRecord* GetNewRecord() { return m_pModified.get(); }
    CLedgridWnd* GetParentWnd() const { return m_pParent; }
    CLedgrid* GetParentBox() const { return m_pParentBox; }
    CLedgridListWnd* GetWnd() const { return m_pList; }
    /// The window library tells that the list it gave is gone with its window.
    void ListWindowGone(CLedgridListWnd* pList)
    {
        // The comparison keeps a late notice about an old list from clearing the pointer to a
        // newer one.
        if (m_pList == pList)
            m_pList = nullptr;
    }
    std::string GetTitle() const { return m_strTitle; }
    void SetTitle(const char* title) { m_strTitle = title ? title : ""; }
    // Keeps the address and not the text, so the string must outlive its use by the box and later
    // changes to it are seen.
    void SetNameVariable(const std::string* pName) { m_pNameVar = pName; }
    // With repeated names a name alone cannot identify a record, so a second string goes with it.
    // Sub has flags 0x1 and gives 2; Box has flags 0 and gives 1.
    int StringsPerBox() const { return HasRepetitions() ? 2 : 1; }
    static double _ttof(const char* text);
    /// A stored record (storage order); null outside the records.
    const CComboRecord* GetRecord(int nIndex) const;

    // ---- loading and storing ----
    BOOL RefreshRecords(int bFull, int = 0);
    BOOL RefreshRecordsRecursive(int bFull, int b);
    void ClearAll(int bWithSubs);
    BOOL RefreshRecord(int nIndex, int bFull, int bRead);
    BOOL AppendRecord(const char* pszName, int bLazy);
    void AddLinkTable(CLinkTable* pTable);
    void SetTopTable(int nOrder, CLinkTable* pTable);
    CLinkTable* GetTopTable(int nOrder) const
    {
        // Orders 0 to 2 are valid. Any other, such as -1 or 3, gives null and does not read
        // outside the array, and an order with no table gives null too.
        return nOrder >= 0 && nOrder < 3 ? m_pTopTables[nOrder] : nullptr;
    }
    // A reference to the live list: adding a table while walking it can invalidate the iterators.
    const std::vector<CLinkTable*>& GetLinkTables() const { return m_linkTables; }
    BOOL StoreNewItems(int bUpdateList, int bSubUpdate);
    BOOL StoreNewItemRecursive(int nIndex, int bWithSubs);
    BOOL HasNewItemsRecursive();
    void SetLazyMode() { m_bLazy = 1; }
    BOOL IsInLazyMode() const { return m_bLazy; }
    void SetNumInitFullRecords(int n) { m_nInitFull = n; }
    void SetMaxNumFullRecords(int n) { m_nMaxFull = n; }
    // Static, so it concerns the program as a whole and not one box.
    static void DoFullLoadOnStartup(int);
    static BOOL IsInFullLoadMode();
    // Look at pbRemoved before using nIndex again, since the record may have been dropped and the
    // index may then name another one.
    BOOL LoadEntireRecord(int nIndex, CComboRecord* pRec, int* pbRemoved);
    void UndoFullInitialization(CComboRecord& rec);
    // Two parallel groups, first for ints and then for strings, each with a variable to compare
    // and one to hand back. Many neighbouring parameters share a type, so two swapped arguments
    // compile without a warning.
    BOOL SearchRecord(unsigned* pnStart, unsigned nIntVarID, unsigned nOutIntVarID, const int* pnIntValue,
                      int* pnOutInt, int nIntValIndex, int nIntCopy, int nOutIntValIndex, int nOutIntCopy,
                      unsigned nStrVarID, unsigned nOutStrVarID, const char* pszStrValue,
                      std::string* pstrOut, int nStrValIndex, int nStrCopy, int nOutStrValIndex,
                      int nOutStrCopy);
    void SetCurrentRecordFlags(int bUncommitted, int bNotInDatabase);
    /// The fully loaded records, oldest first (lazy mode).
    std::vector<int> GetFullyLoadedList() const;

    // ---- edit cycle ----
    void New();
    void Edit(int bFromCopy);
    BOOL Save(int bSave, CMultiCopy* pMC);
    void UndoModify(int bRestoreSelection);
    void Cancel();
    /// The undo asked by the Cancel button or a latched New or Edit: TRUE when it undid.
    BOOL ConfirmUndo();
    BOOL IsSaved(int bShowMessage);
    BOOL DependentsAreSaved();
    BOOL CancelChangesOnDependents();
    void Remove(int nSelectAfter, int bNotifyMirrors);
    void Copy();
    BOOL IsOKToExit(int bAskCommit, int bRefreshMirrors);
    void DisableAllButtons(int bRecursive);
    // Counterpart of DisableAllButtons. Each button marks the hold with a flag and not a count,
    // and keeps the enabled state asked for in a separate field.
    void RestoreAllButtons(int bRecursive);
    // Tests view mode, a different flag from the one behind IsInEditRegime, so the two answers
    // need not agree.
    BOOL IsModified() const { return !m_bViewMode; }
    BOOL IsInEditRegime() const { return m_bEditing; }
    BOOL IsBeingModifiedFromSubBox() const { return m_bModFromSub; }
    BOOL IsBeingModifiedFromControl() const { return m_bModFromCtrl; }
    BOOL IsUpdatingDlgData() const { return m_bUpdatingDlg; }
    // Despite its name it returns a pointer: the CMultiCopy being saved, or null, so it also
    // serves as a truth test.
    CMultiCopy* IsUpdatingDlgDataInWriteMode() const { return m_pSavingMC; }
    CLedgridButtonWnd* GetSaveButtonWnd() const;
    void EditOnCopy(int b) { m_bEditOnCopy = b; }
    void SupressDialogOnCopy() { m_bNameDlgOnCopy = 0; }
    // Stores the number only. No button is bound or released here, but IsInDisableMode answers
    // from the new ID at once.
    void SetEditButtonID(unsigned id) { m_nButtonIDs[4] = id; }
    CBoxButton* GetButton(int kind) const { return kind >= 0 && kind < 6 ? m_pButtons[kind].get() : nullptr; }
    // Gives 0 both for a kind outside 0 to 5 and for a button without an ID.
    unsigned GetButtonID(int kind) const { return kind >= 0 && kind < 6 ? m_nButtonIDs[kind] : 0; }
    BOOL IsListEnabled() const { return m_bListEnabled; }

    // ---- list window, sorting, selection, mirrors ----
    void Create();
    void DrawItem(DRAWITEMSTRUCT* pDIS);
    void Sort(int bAscending);
    void UnSort();
    int GetSortType() const;
    BOOL IsSortingItems() const { return m_bSorting; }
    // Kept as a plain pointer. CItemListBaseBox owns its block in a member, which is destroyed
    // before ~CLedgrid runs, so the base destructor must not use a block still set here.
    void SetSortBlock(CSortBlock* pBlock) { m_pSortBlock = pBlock; }
    CSortBlock* GetSortBlockOfBox() const { return m_pSortBlock; }
    std::string GetCurSelText();
    std::string GetCurAddInfoString();
    void SelectRecord(int nRecord);
    void SelectRecord(const char* pszName, const char* pszInfo);
    // Names may repeat when flag 0x1 is set, so a name needs nOccurrence or pszInfo beside it to
    // pick out one record.
    int FindRecord(const char* pszName, int nOccurrence, const char* pszInfo, int* pnOcc);
    BOOL IsChangingSelection() const { return m_bChangingSel; }
    // Stores the address, so the font must stay alive for as long as it is set.
    void SetNewItemFont(CFont* f) { m_pNewFont = f; }
    void SetOldItemFont(CFont* f) { m_pOldFont = f; }
    // A toggle: a second call puts the first arrangement back.
    void SwapDefaultFonts() { m_bSwapFonts = !m_bSwapFonts; }
    CFont* GetDefaultNewItemFont() { return &m_defNewFont; }
    CFont* GetDefaultOldItemFont() { return &m_defOldFont; }
    void SetParentWnd(CLedgridWnd* pWnd);
    void SetButtonParentWnd(CLedgridWnd* pWnd, unsigned nID);
    // The box stores the plain pointer, so a mirror has to be detached before it is destroyed or
    // the next notice would go to a dead object.
    void Attach(CLedgridMirror* pMirror);
    void Detach(CLedgridMirror* pMirror);
    int GetNumAttachedMirrors() const { return int(m_mirrors.size()); }
    void RefreshMirror(CLedgridMirror* pMirror);
    // Turns a storage index into a list position, and GetRecordIndex goes the other way. With "b"
    // and "a" stored in that order and sorted A to Z, record 1 is at position 0 and record 0 at
    // position 1.
    int GetBoxIndex(int nRecord) const;
    int GetRecordIndex(int nPos) const;
    int GetCurRecordIndex() const;

    // ---- value transfer, default data, record bytes ----
    BOOL IsEnabled(CLedgridWnd* pParent, unsigned nCtrlID);
    void UpdateInWriteMode(CMultiCopy* pMC);
    // A null record with index -1 asks Update for the defaults in place of a record.
    void UpdateWithDefaultData() { Update(nullptr, -1); }
    void SaveDefaultData();
    void RefreshRecursiveEnabled();
    void TemporarilyDisableUpdate() { m_bUpdateAfterLoad = 0; }
    // Call this first. The calls below that fill or read flat arrays take bare pointers without
    // lengths, so the caller has to size both arrays from these counts.
    void GetNumRecursiveData(int* pnInts, int* pnStrs);
    void GetRecursiveData(int* pInts, std::string* pStrs);
    void GetDefaultRecursiveData(int* pInts, std::string* pStrs);
    void SetDefaultRecursiveData(const int* pInts, const std::string* pStrs);
    void GetParameters(CRecursiveData* pData);
    // Can be called twice: with a null buffer and length 0 it reports the byte count through
    // pnSize, then it fills a buffer of that size. Keep bWithSubs, bCur and bHeader the same in
    // both calls, as they decide what is written.
    BOOL SerializeRecord(int nIndex, unsigned char* pBuf, int nBufLen, int bWithSubs, int* pnSize, int bCur,
                         int bHeader);
    BOOL SerializeCurRecord(unsigned char* pBuf, int nBufLen, int bWithSubs, int* pnSize);
    BOOL SerializeNewRecord(unsigned char* pBuf, int nBufLen, int* pnSize);
    // FALSE means the block was refused. FuzzRecordBytes.cpp relies on an accepted block leaving
    // exactly one record in a box that was empty.
    BOOL DeSerializeNewRecord(const unsigned char* pBuf, int nBufLen, int bWithSubs, int bUncommitted,
                              int bNotInDatabase);
    BOOL AdjustFirstRecord(int bWithSubs);

protected:
    BOOL IsNewItem(int nPos, int nRecord) const;
    std::string GetRecordName(int nRecord) const;
    void UpdateBox(int bSelChange, int nSelRecord) { UpdateSettingsBox(2, bSelChange, nSelRecord); }
    BOOL RemoveRecord(int nIndex, int bNotifyMirrors);
    CFont* GetCurNewItemFont();
    CFont* GetCurOldItemFont();
    BOOL ReadCurRecord(CLinkTable* pTable);
    BOOL ReadRecord(CLinkTable* pTable, int* pbSkipped, const std::string* pName = nullptr);
    void AnalyzeTables();
    /// The store refuses to hold more than nRecords records, as it does when memory runs out (no
    /// limit unless set); lets a derived box show how a full store is handled.
    void SetStoreLimit(std::size_t nRecords);
    int m_bAdjusting = 0;
    int m_bAdjustResult = 0;

private:
    // The friends can use the private members below directly, so a change to those has to be
    // checked against these classes too.
    friend class CModifiedRecordAccess;
    friend class CMultiCopy;
    friend class CRecordNameDlg;
    friend class CBoxButton;
    // One level of the current data. The pointers are borrowed, so a level must be popped before
    // the arrays it points into are resized or freed. An nIndex of -1 stands for no stored record.
    struct CurRecInfo {
        CIntValue* ints = nullptr;
        int nInts = 0;
        CStrValue* strs = nullptr;
        int nStrs = 0;
        int bRecordLayout = 0;
        CComboRecord* rec = nullptr;
        int nIndex = -1;
    };

    // Fills a list and not a single number, which leaves room for an access that names no
    // particular copy.
    BOOL targetSlots(unsigned nVarID, int bInt, unsigned nValIndex, int nCopy, bool write,
                     std::vector<unsigned>& slots);
    // A reference cannot report a missing slot, so the slot has to be checked before the call.
    CRecordValue& curValue(int bInt, unsigned slot);
    BOOL onValueSlots(unsigned nVarID, int bInt, unsigned nValIndex, int nCopy, bool write,
                      const std::function<void(CRecordValue*)>& fn);
    BOOL getValueStatus(unsigned nVarID, int bInt, int& bSet, int& bDefault, unsigned nValIndex, int nCopy);
    BOOL curForm(const std::function<BOOL()>& fn, bool onCopy);
    // Opens the span in which the Add calls may run, and endDeclaring closes it. The slot totals
    // in m_declTotals belong to that span.
    void beginDeclaring();
    void endDeclaring();
    CDlgObjectInfo* findObject(unsigned nVarID) const;
    CVarSzArrayInfo* findArray(unsigned nVarID, int bInt) const;
    std::vector<int>* intArray(unsigned nVarID, int nCopy);
    void pushData(const CurRecInfo& info);
    void popData();
    CComboRecord freshRecord() const;
    int lastSelectedRecord();
    // store
    void placeRecord(int i, const std::string& name, bool isNew, bool force);
    void rebuildOrder();
    /// Appends rec at its sorted position; -1, with the store unchanged, when the store cannot grow.
    int appendToStore(CComboRecord rec);
    /// appendToStore, with "Out of memory" shown when the store cannot grow.
    int appendOrReport(CComboRecord rec);
    // The record comes by value, here as in appendToStore and StoreRecord, so the caller's own
    // copy is unchanged if storing fails.
    BOOL Add(CComboRecord rec, int bNotify);
    int findForSelecting(const char* pszName, const char* pszInfo);
    int m_placedPos = 0;
    void replaceRecord(int i, const CComboRecord& rec, bool forceResort);
    void eraseRecord(int i);
    void clearRecords();
    void registerFullyLoaded(int i);
    void NotifyMirrors(int nOldPos, int nNewPos, const char* pszName, int nCount, int nRecord, int nSecond,
                       int nEvent);
    void UpdateSettingsBox(int nEvent, int bSelChange, int nSelRecord);
    void SortPrivate(int nType);
    void SelectRecordByName(const char* pszName, int nOccurrence);
    BOOL ContainsRecord(const char* pszName, const char* pszInfo);
    BOOL InitializeRecord(CComboRecord& rec, const char* pszName, int bRefreshKind, int bFull, int bRead);
    BOOL StoreRecord(CComboRecord rec, int nIndex);
    void Modify();
    void SetBoxState(int bEnable, int bHasSelection, int nRecord);
    void EnableDependents(int bViaBoxState, int bEnable, int bHasSelection, int bWithDependents);
    BOOL ValueInUse(int nSlot, int nCopies, const char* pszName, const char* pszInfo, std::string& strUser);
    void Update(CComboRecord* pRec, int nIndex);
    BOOL UpdateData(int bSave);
    BOOL UpdateExtraParents(int bSave);
    void OnLoadRecordPrivate(CIntValue* pInts, CStrValue* pStrs, int bRecordLayout, int bSkipEnable);
    void OnSaveRecordPrivate(CIntValue* pInts, CStrValue* pStrs, int bRecordLayout, CMultiCopy* pOnly);
    void EnableControl(CDlgVarInfo& info, const CRecordValue& value);
    void EnableControl(CDlgVarInfo& info, int bEnable);
    void selectSubRecord(CLedgrid* sub, const std::string& name, const std::string* info);
    void fillRecursive(CRecursiveData& data, bool fromDefaults);
    // The output pointers come by reference, so they can move on as values are written and a
    // sub-box can continue where its parent stopped. setDefaultsFrom takes its inputs in the same
    // way.
    void flatten(const CRecursiveData& data, int*& ints, std::string*& strs) const;
    void setDefaultsFrom(const int*& ints, const std::string*& strs);
    int recordBytes(const CComboRecord& rec, unsigned char* out, int bHeader) const;
    BOOL serializeRegion(const CComboRecord& rec, unsigned char* pBuf, int nBufLen, int bWithSubs,
                         int* pnSize, int bCur, int bHeader);
    // p comes by reference so that a nested region can go on from the byte reached, with end as
    // the fixed limit. Each read must first fit within end - p.
    BOOL deserializeRegion(const unsigned char*& p, const unsigned char* end, int bWithSubs, int bUncommitted,
                           int bNotInDatabase);
    void AdjustItemHeight(CDC* pDC);
    // list window primitives
    BOOL listPresent() const;
    int GetCurSelPrivate() const;
    void GetTextPrivate(int pos, std::string& text) const;
    void SetCurSelPrivate(int pos);
    void EnableWindowPrivate(int bEnable);
    void RedrawWindowPrivate();

    // What every variable declaration names; the kind and value counts come apart.
    struct VarDecl {
        void* pVar;
        unsigned nCtrlID;
        unsigned nVarID;
        CLedgridWnd* pParent;
        CMultiCopy* pMC;
    };
    // Running slot totals of the declaration under way, this box's own.
    struct SlotTotals {
        // The rec totals count for the record layout and the one totals for the single-copy
        // layout. After count, note and virtual control 3, Box has 1 + 2 = 3 ints and 1 + 1 = 2
        // strings, equal in both layouts because no CMultiCopy is used.
        int recInts = 0, oneInts = 0, recStrs = 0, oneStrs = 0;
    };
    void placeSlots(CDlgObjectInfo& info);
    CDlgVarInfo* declareVariable(const VarDecl& decl, int nType, int nInts, int nStrs);
    BOOL declareVarSzArray(unsigned nVarID, CMultiCopy* pMC, int nGrowBy, int bInt);
    BOOL addValueVariable(const VarDecl& decl, int nType, std::vector<unsigned>& ids, int& count);

    // Declared without a body here, so the constructor and destructor of CLedgrid must be defined
    // where Store is complete; unique_ptr cannot delete an incomplete type.
    struct Store;
    std::unique_ptr<Store> m_pStore;
    std::vector<CurRecInfo> m_stack;
    CurRecInfo m_cur;

    unsigned m_nListID;
    int m_nFlags;
    int m_nInts = 0, m_nStrs = 0, m_nFloats = 0, m_nSubBoxes = 0;
    int m_nRecInts = 0, m_nRecStrs = 0;
    int m_nOneInts = 0, m_nOneStrs = 0;
    int m_nLastPos = -1, m_nLastRecord = -1;
    int m_nSubSlot = 0, m_nSubCopies = 1;
    int m_nPendingDup = -1;
    int m_nNewItems = 0;
    // Has no initializer, like the list ID, flags, parents and m_bCombo, so the constructor has to
    // fill all six entries.
    unsigned m_nButtonIDs[6];
    std::string m_strLastName;
    std::string m_strTitle;
    std::vector<CIntValue> m_defInts;
    std::vector<CStrValue> m_defStrs;
    bool m_bHasDefaults = false;
    // Belongs to the window library and can become null through ListWindowGone at any time the
    // window goes, so test it before use.
    CLedgridListWnd* m_pList = nullptr;
    bool m_bListObject = false; // the list object exists (Initialize to CleanOnCloseWindow)
    CLedgridWnd* m_pParent;
    CLedgridWnd* m_pButtonParent;
    CLedgrid* m_pParentBox = nullptr;
    CFont m_defOldFont, m_defNewFont;
    bool m_bFontsMade = false;
    CFont* m_pOldFont = nullptr;
    CFont* m_pNewFont = nullptr;
    std::unique_ptr<CBoxButton> m_pButtons[6];
    std::unique_ptr<CComboRecord> m_pModified;
    CSortBlock* m_pSortBlock = nullptr;
    CMultiCopy* m_pSavingMC = nullptr;
    CLinkTable* m_pTopTables[3] = {nullptr, nullptr, nullptr};
    std::vector<CLinkTable*> m_linkTables;
    const std::string* m_pNameVar = nullptr;
    int m_bUpdateAfterLoad = 1;
    int m_bAdjustHeight = 1;
    int m_bSwapFonts = 0;
    int m_bCombo;
    // Starts at 1, so a new box counts as unmodified.
    int m_bViewMode = 1;
    int m_bEditing = 0;
    int m_bListEnabled = 1;
    int m_bUpdatingDlg = 0;
    int m_bChangingSel = 0;
    int m_bEditOnCopy = 0;
    int m_bInitialized = 0;
    int m_bInitialLoad = 0;
    int m_bSorting = 0;
    int m_bModFromSub = 0;
    int m_bModFromCtrl = 0;
    int m_bNameDlgOnCopy = 1;
    int m_bCurUncommitted = 0, m_bCurNotInDb = 0;
    int m_bLazy = 0;
    int m_nInitFull = 0;
    // The largest 32-bit int, in effect no limit until SetMaxNumFullRecords sets one.
    int m_nMaxFull = 2147483647;
    int m_bDeclaring = 0;
    SlotTotals m_declTotals;
    int m_nVarSzInts = 0, m_nVarSzStrs = 0;
    std::vector<CLedgridMirror*> m_mirrors;
    std::vector<CLedgridWnd*> m_extraParents;
    std::vector<CMultiCopy*> m_multiCopies;
    std::vector<std::string> m_ownNames;
};

/// The dialog that asks the name of a new record or a duplicate; shown through the handler the
/// window library installs (tests install their own).
class CRecordNameDlg {
public:
    CRecordNameDlg(CLedgrid* pBox, const char* pszName, int bNoOverwrite, const char* pszTitle);
    /// The checks of OK on the entered text: TRUE closes the dialog with the trimmed name.
    BOOL OnOK(const std::string& text);
    /// Shows the dialog: IDOK or IDCANCEL.
    int DoModal();

    CLedgrid* m_pBox;
    // The suggested name at first; after OnOK has returned TRUE it holds the trimmed name the user
    // entered.
    std::string m_strName;
    int m_nOverwrite = -1;
    std::string m_strTitle;
    int m_bNoOverwrite;
};

namespace ledgrid {
using NameDialogHandler = std::function<int(CRecordNameDlg&)>;
/// Installs what shows record name dialogs; returns the handler it replaces.
NameDialogHandler setNameDialogHandler(NameDialogHandler handler);
} // namespace ledgrid
