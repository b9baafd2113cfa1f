// InterfaceBox.h -- a catalog box whose record values program code reads and writes through member
// variables attached to variable IDs, for the selected record or one found by name.
#pragma once

#include <ledgrid/ItemListBaseBox.h>

#include <map>
#include <set>
#include <string>

class CInterfaceBox : public CItemListBaseBox {
public:
    /// Outside storage of one record variable.
    struct CVarInfo {
        void* m_pAddress = nullptr; // int, std::string, float, or an array of them
        BOOL m_bMultiCopy = FALSE;
        BOOL m_bWhole = TRUE;
        int m_nInts = 0;
        int m_nStrs = 0;
    };
    /// One value of an attribute as a read or write sees it.
    struct CAttributeInfo {
        unsigned m_nVarID = 0;
        void* m_pAddress = nullptr;
        int m_nKind = 0;
        BOOL m_bInt = FALSE;
        int m_nElement = 0; // element of copy 0
        const int* m_pDefaultInt = nullptr;
        const char* m_pDefaultStr = nullptr;
    };

    CInterfaceBox(CLedgridWnd* pParent, int nFlags, CLedgridWnd* pButtonParent)
        : CItemListBaseBox(pParent, nFlags, pButtonParent)
    { }
    CInterfaceBox(CLedgridWnd* pParent, unsigned nListID, int nFlags, unsigned nNewID, unsigned nSaveID,
                  unsigned nDeleteID, unsigned nDuplicateID, unsigned nEditID, unsigned nCancelID, int bCombo,
                  CLedgridWnd* pButtonParent)
        : CItemListBaseBox(pParent, nListID, nFlags, nNewID, nSaveID, nDeleteID, nDuplicateID, nEditID,
                           nCancelID, bCombo, pButtonParent)
    { }

    /// The string variable holding a record's item name, which transfers by name look for.
    virtual unsigned GetItemNameID() = 0;

    using CLedgrid::Attach;
    void Attach(int nVarID, void* pAddress, int bMultiCopy);
    void Attach(int nVarID, void* pAddress, int nInts, int nStrs, int bMultiCopy);
    /// Marks (TRUE) or unmarks the attached variable at `pAddress`; a null address marks all or
    /// clears the set. Unmarking returns whether the address was marked.
    int Require(int bFlag, void* pAddress);

    BOOL GetSingleCopyAttributes(const char* pszName, int nSecondVarID, const char* pszSecond);
    BOOL SetSingleCopyAttributes(const char* pszName, int nSecondVarID, const char* pszSecond);
    BOOL GetMultiCopyAttributes(const char* pszName, int* pCopies, int nSecondVarID, const char* pszSecond,
                                const int* pDefaultInt, const char* pszDefaultStr);
    BOOL SetMultiCopyAttributes(const char* pszName, int* pCopies, int nSecondVarID, const char* pszSecond);
    /// The walks on the selected record (TRUE) or the box's current record (FALSE).
    BOOL GetSingleCopyAttributes(int bSelected);
    BOOL SetSingleCopyAttributes(int bSelected);
    BOOL GetMultiCopyAttributes(int bSelected, int* pCopies, const int* pDefaultInt,
                                const char* pszDefaultStr);
    BOOL SetMultiCopyAttributes(int bSelected, int* pCopies);
    BOOL GetRecordAttributes();
    /// The control of the variable the last get failed at (-1 when none failed).
    unsigned GetFailedControl(CLedgridWnd*& pWnd, int* pnVarID, int* pnCopy);

protected:
    static int IsIntAttribute(int nKind, int bIntPart);
    BOOL ReadAttribute(int bSelected, CAttributeInfo* pAttr, int nValIndex, int nCopy);
    BOOL WriteAttribute(int bSelected, CAttributeInfo* pAttr, int nValIndex, int nCopy);
    BOOL OnFindRecord(std::string& strName, int& bRename, int nPos) override;

    int m_nFailedVarID = -1;
    int m_nFailedCopy = -1;

private:
    BOOL byName(const char* pszName, int nSecondVarID, const char* pszSecond);
    BOOL runWalk(int bSelected);
    BOOL walkSingle(int bSelected, bool set);
    BOOL walkMulti(int bSelected, bool set);
    bool copySelected(int c) const { return !m_pCopies || m_pCopies[c]; }

    std::map<int, CVarInfo> m_attached;
    int* m_pCopies = nullptr;
    BOOL m_bSingle = TRUE;
    BOOL m_bPending = FALSE;
    BOOL m_bSet = FALSE;
    std::set<void*> m_required;
    const int* m_pDefaultInt = nullptr;
    const char* m_pDefaultStr = nullptr;
    const int* m_pPendingDefaultInt = nullptr;
    const char* m_pPendingDefaultStr = nullptr;
    BOOL m_bPendingResult = FALSE;
    bool m_bMarked = false;
    bool m_bWalkFailed = false;
};
