// ItemListBaseBox.cpp -- the catalog box, its registry and searches.
#include <ledgrid/ItemListBaseBox.h>

#include <algorithm>
#include <vector>

namespace {
// The live catalog boxes in the order of their construction; they are not owned here.
std::vector<CItemListBaseBox*>& registry()
{
    // Local to the function so that it exists by the time the first box registers, even if that
    // box is itself a static object.
    static std::vector<CItemListBaseBox*> boxes;
    return boxes;
}
} // namespace

CItemListBaseBox::CItemListBaseBox(CLedgridWnd* pParent, int nFlags, CLedgridWnd* pButtonParent)
    : CLedgrid(pParent, 31601, nFlags, 27501, 27504, 27505, 27502, 27503, 27506, FALSE, pButtonParent)
{
    Construct();
}

CItemListBaseBox::CItemListBaseBox(CLedgridWnd* pParent, unsigned nListID, int nFlags, unsigned nNewID,
                                   unsigned nSaveID, unsigned nDeleteID, unsigned nDuplicateID,
                                   unsigned nEditID, unsigned nCancelID, int bCombo,
                                   CLedgridWnd* pButtonParent)
    : CLedgrid(pParent, nListID, nFlags, nNewID, nSaveID, nDeleteID, nDuplicateID, nEditID, nCancelID, bCombo,
               pButtonParent),
      m_bComboBox(bCombo)
{
    Construct();
}

// Each constructor has to call this; a box that is not registered is invisible to GetExistingBox
// and DeleteAllBoxes.
void CItemListBaseBox::Construct()
{
    EditOnCopy(TRUE);
    registry().push_back(this);
}

CItemListBaseBox::~CItemListBaseBox()
{
    // The sort block was given a pointer to this box, so it goes first, while the box is still
    // whole.
    m_pSortBlockOwned.reset();
    auto& boxes = registry();
    boxes.erase(std::remove(boxes.begin(), boxes.end(), this), boxes.end());
}

// A second call destroys the earlier block. It belongs before Create, which tells an existing
// block that the window is there.
void CItemListBaseBox::ConstructSortBlock(unsigned nAZ, unsigned nZA, unsigned nUnsort)
{
    m_pSortBlockOwned = std::make_unique<CSortBlock>(nAZ, nZA, nUnsort, GetParentWnd(), this);
}

void CItemListBaseBox::Create()
{
    CLedgrid::Create();
    if (m_pSortBlockOwned)
        m_pSortBlockOwned->SetCreated(TRUE);
    // Read once the base class has created the controls; SetSaveButtonTitle puts this caption back
    // after a modification.
    if (CLedgridButtonWnd* save = GetSaveButtonWnd())
        m_strSaveCaption = save->GetWindowText();
}

// If several boxes share an ID, the one constructed first is returned.
CItemListBaseBox* CItemListBaseBox::GetExistingBox(int nID)
{
    for (CItemListBaseBox* box : registry())
        if (int(box->GetID()) == nID)
            return box;
    return nullptr;
}

void CItemListBaseBox::DeleteAllBoxes()
{
    // Each destructor leaves the registry: walk a copy.
    const std::vector<CItemListBaseBox*> boxes = registry();
    // Requires that each live box was allocated with new.
    for (CItemListBaseBox* box : boxes)
        delete box;
}

// Second filter for FindItemByTwoStrings. The name is remembered only for a record that passes,
// because FindItemByIntValue takes its result from m_strLastFound. A second variable ID of -1
// switches the extra comparison off.
BOOL CItemListBaseBox::OnFindRecord(std::string& strName, int& bRename, int nPos)
{
    if (!CLedgrid::OnFindRecord(strName, bRename, nPos))
        return FALSE;
    if (!m_bTwoStrings || m_nSecondVarID == -1) {
        m_strLastFound = strName;
        return TRUE;
    }
    std::string value;
    ReadStrValue(unsigned(m_nSecondVarID), value, 0, -1);
    // The comparison is exact, case included.
    if (value != m_strSecond)
        return FALSE;
    m_strLastFound = strName;
    return TRUE;
}

BOOL CItemListBaseBox::FindItemByID(int nItemID, std::string& strName)
{
    unsigned start = 0;
    std::string name;
    if (!SearchRecord(&start, GetIDForItemID(), 0, &nItemID, nullptr, 0, 0, 0, 0, 0, GetIDForItemName(),
                      nullptr, &name, 0, 0, 0, 0))
        return FALSE;
    // strName is written only on success; a failed search leaves the caller's text as it was.
    strName = name;
    return TRUE;
}

BOOL CItemListBaseBox::FindItemByTwoStrings(unsigned* pnStart, int nNameVarID, int nSecondVarID,
                                            const char* pszName, const char* pszSecond)
{
    // OnFindRecord reads these members during the search, so they must be set before SearchRecord
    // starts. The flag is cleared afterwards, which makes the remaining criteria harmless to later
    // searches.
    m_nSecondVarID = nSecondVarID;
    m_strSecond = pszSecond ? pszSecond : "";
    m_bTwoStrings = TRUE;
    const BOOL found = SearchRecord(pnStart, 0, 0, nullptr, nullptr, 0, 0, 0, 0, unsigned(nNameVarID), 0,
                                    pszName ? pszName : "", nullptr, 0, -1, 0, 0);
    m_bTwoStrings = FALSE;
    return found;
}

BOOL CItemListBaseBox::FindItemByIntValue(unsigned* pnStart, int nVarID, int nValue, std::string& strName,
                                          int* pnItemID)
{
    int itemID = 0;
    if (!SearchRecord(pnStart, unsigned(nVarID), GetIDForItemID(), &nValue, pnItemID ? &itemID : nullptr, 0,
                      0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0))
        return FALSE;
    // No name buffer was passed to SearchRecord; the name comes from what OnFindRecord stored for
    // the accepted record.
    strName = m_strLastFound;
    if (pnItemID)
        *pnItemID = itemID;
    return TRUE;
}

void CItemListBaseBox::SetHorizontalExtent()
{
    CLedgridListWnd* list = GetWnd();
    if (m_bComboBox || !list || !list->IsWindow())
        return;
    int widest = 0;
    for (int q = 0; q < list->GetCount(); ++q) {
        std::string text;
        list->GetText(q, text);
        // New and old items are drawn in different fonts, so each text is measured in its own; a
        // short name in a wide font may set the extent. An empty list ends with extent 0.
        CFont* font = IsNewItem(q, -1) ? GetCurNewItemFont() : GetCurOldItemFont();
        widest = std::max(widest, list->GetTextWidth(text, font));
    }
    list->SetHorizontalExtent(widest);
}

// Does nothing when the box supplies no caption for new records, so the button then keeps its text
// throughout.
void CItemListBaseBox::SetSaveButtonTitle(BOOL bNewRecord)
{
    const std::string caption = GetSaveButtonTitleOnNew();
    CLedgridButtonWnd* save = GetSaveButtonWnd();
    if (!save || caption.empty())
        return;
    save->SetWindowText(bNewRecord ? caption.c_str() : m_strSaveCaption.c_str());
}

// Searching is off while a record is being modified. Both ways out, OnUndoModify and PostSave,
// switch it on again.
void CItemListBaseBox::OnModify(CLedgridWnd* parent)
{
    if (parent && parent->IsItemListView())
        parent->EnableSearchButton(FALSE);
}

void CItemListBaseBox::OnUndoModify(CLedgridWnd* parent)
{
    if (parent && parent->IsItemListView())
        parent->EnableSearchButton(TRUE);
    SetSaveButtonTitle(FALSE);
}

void CItemListBaseBox::PostSave(CLedgridWnd* parent)
{
    // Measured again because the saved name may be wider or narrower than the one it replaces.
    SetHorizontalExtent();
    if (parent && parent->IsItemListView())
        parent->EnableSearchButton(TRUE);
    SetSaveButtonTitle(FALSE);
}

// With mirrors attached, the box outlives its window and gives up only its parent; DestroyMirror
// deletes it later. Otherwise it is gone on return, and the caller must not use the pointer again.
void CItemListBaseBox::DestroyLedgrid()
{
    if (GetNumAttachedMirrors() > 0) {
        SetParentWnd(nullptr);
        CleanOnCloseWindow();
        return;
    }
    delete this;
}

void CItemListBaseBox::DestroyMirror(CLedgridMirror* pMirror)
{
    if (!pMirror)
        return;
    // Detached before deletion, so that the count below no longer includes this mirror. When it
    // was the last one and the box has no window left, the box deletes itself too.
    Detach(pMirror);
    delete pMirror;
    if ((!GetWnd() || !GetWnd()->IsWindow()) && GetNumAttachedMirrors() == 0)
        delete this;
}

CUserViewInterface* CItemListBaseBox::GetUserView(CLedgridWnd* pView)
{
    return pView && pView->IsItemListView() ? pView->GetUserView() : nullptr;
}

// Null when the parent is not an item list view or no caption is given.
wxWindow* CItemListBaseBox::GetButton(const char* caption)
{
    CLedgridWnd* parent = GetParentWnd();
    if (!parent || !parent->IsItemListView() || !caption)
        return nullptr;
    return parent->GetBarButton(caption);
}
