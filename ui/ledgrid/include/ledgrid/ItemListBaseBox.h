// ItemListBaseBox.h -- the catalog records box: a registry of live boxes by ID, searches by item
// ID, by two strings and by an int value, and the Save caption for new records.
#pragma once

#include <ledgrid/BoxButton.h>
#include <ledgrid/Ledgrid.h>

#include <memory>
#include <string>

class CItemListBaseBox : public CLedgrid {
public:
    /// The form for a catalog view: list 31601 and the button bar's six buttons.
    CItemListBaseBox(CLedgridWnd* pParent, int nFlags, CLedgridWnd* pButtonParent);
    CItemListBaseBox(CLedgridWnd* pParent, unsigned nListID, int nFlags, unsigned nNewID, unsigned nSaveID,
                     unsigned nDeleteID, unsigned nDuplicateID, unsigned nEditID, unsigned nCancelID,
                     int bCombo, CLedgridWnd* pButtonParent);
    ~CItemListBaseBox() override;

    virtual unsigned GetID() = 0;
    virtual unsigned GetIDForItemID() { return 0; }
    virtual unsigned GetIDForItemName() { return 0; }
    virtual std::string GetSaveButtonTitleOnNew() { return {}; }

    void ConstructSortBlock(unsigned nAZ, unsigned nZA, unsigned nUnsort);
    CSortBlock* GetSortBlock() const { return m_pSortBlockOwned.get(); }
    void Create();
    void Initialize() { CLedgrid::Initialize(); }
    void SetHasEditButton(BOOL b) { SetEditButtonID(b ? 27503 : 0); }

    /// The first live box whose GetID is `nID`; null when none.
    static CItemListBaseBox* GetExistingBox(int nID);
    static void DeleteAllBoxes();

    BOOL FindItemByID(int nItemID, std::string& strName);
    BOOL FindItemByTwoStrings(unsigned* pnStart, int nNameVarID, int nSecondVarID, const char* pszName,
                              const char* pszSecond);
    BOOL FindItemByIntValue(unsigned* pnStart, int nVarID, int nValue, std::string& strName, int* pnItemID);

    void SetHorizontalExtent();
    void SetSaveButtonTitle(BOOL bNewRecord);
    /// The user view the catalog view `pView` is connected to; null when `pView` is no catalog view.
    static CUserViewInterface* GetUserView(CLedgridWnd* pView);
    /// Leaves the window; deletes the box unless mirrors still show it.
    void DestroyLedgrid();
    /// Detaches and deletes a mirror; deletes the box when nothing shows it any more.
    void DestroyMirror(CLedgridMirror* pMirror);

protected:
    /// The button of the bar captioned `caption`, reached through the box's catalog view and its
    /// user view; null when the box's window is no catalog view or no button matches.
    wxWindow* GetButton(const char* caption);

    void OnNew(CLedgridWnd*) override { SetSaveButtonTitle(TRUE); }
    void OnModify(CLedgridWnd* parent) override;
    void OnUndoModify(CLedgridWnd* parent) override;
    void PostSave(CLedgridWnd* parent) override;
    void PostRemoveItem(CLedgridWnd*, const char*, int) override { SetHorizontalExtent(); }
    void PostCopyItem(CLedgridWnd*, const char*, const char*) override { SetHorizontalExtent(); }
    BOOL OnFindRecord(std::string& strName, int& bRename, int nPos) override;

    std::string m_strLastFound;

private:
    void Construct();

    std::unique_ptr<CSortBlock> m_pSortBlockOwned;
    BOOL m_bTwoStrings = FALSE;
    int m_nSecondVarID = -1;
    std::string m_strSecond;
    BOOL m_bComboBox = FALSE;
    std::string m_strSaveCaption;
};
