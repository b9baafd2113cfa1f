// LedgridList.cpp -- the sorted order of the records, the list window, selection and mirrors.
#include "LedgridStore.h"

#include <ledgrid/BoxButton.h>

#include <ui/DC.h>

#include <algorithm>
#include <cstddef>
#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

using ledgrid::detail::compareNoCase;
using os::equalNoCase;

// ---- sorted order ----

// Places record i under `name` among the others and moves the others' positions to make room, in
// one pass; a new record (not yet in the array) is placed at i = n.
void CLedgrid::placeRecord(int i, const std::string& name, bool isNew, bool)
{
    // The new position comes from the highest sorted position held by a record that belongs before
    // this one. The others then shift by at most one, so positions stay a gapless run from 0.
    auto& recs = m_pStore->records;
    const int n = int(recs.size());
    const int o = isNew ? -1 : recs[std::size_t(i)]->m_nSortedPos;
    int m = -1;
    std::vector<char> before(std::size_t(n), 0);
    for (int j = 0; j < n; ++j) {
        if (j == i && !isNew)
            continue;
        const int c = compareNoCase(recs[std::size_t(j)]->m_strName, name);
        // Equal names are ordered by record index, so duplicates keep a fixed order. A new record
        // has i = n and therefore lands after all its namesakes.
        before[std::size_t(j)] = c < 0 || (c == 0 && j < i);
        if (before[std::size_t(j)])
            m = std::max(m, recs[std::size_t(j)]->m_nSortedPos);
    }
    // When the record moves towards the end, its old slot closes below it, so it takes m itself
    // rather than m + 1. With A0 B1 C2 D3 and B renamed to CC, o = 1 and m = 2 give position 2,
    // and C drops to 1. With D renamed to AA, o = 3 and m = 0 give position 1, and B and C rise to
    // 2 and 3.
    const int pos = (o != -1 && o < m) ? m : m + 1;
    for (int j = 0; j < n; ++j) {
        if (j == i && !isNew)
            continue;
        int& p = recs[std::size_t(j)]->m_nSortedPos;
        if (isNew) {
            if (!before[std::size_t(j)])
                ++p;
        } else if (before[std::size_t(j)] && p > o) {
            --p;
        } else if (!before[std::size_t(j)] && p < o) {
            ++p;
        }
    }
    // A new record is not in the array yet, so its position is handed back through this member for
    // appendToStore to copy.
    m_placedPos = pos;
    if (!isNew)
        recs[std::size_t(i)]->m_nSortedPos = pos;
}

void CLedgrid::rebuildOrder()
{
    auto& recs = m_pStore->records;
    auto& order = m_pStore->order;
    // Builds the inverse of the sorted positions: order[position] is a record index. Positions {2,
    // 0, 1} give order {1, 2, 0}. It has to run after every change to positions or to the record
    // array, because GetRecordIndex reads order while GetBoxIndex reads the positions.
    order.assign(recs.size(), 0);
    for (std::size_t i = 0; i < recs.size(); ++i) {
        const int p = recs[i]->m_nSortedPos;
        if (p >= 0 && std::size_t(p) < order.size())
            order[std::size_t(p)] = unsigned(i);
    }
}

namespace {

// Makes room for one more element the way push_back would grow; false, with v unchanged, when
// the allocation is refused (too many bytes to ask for, or none to be had).
template <class T>
bool roomForOne(std::vector<T>& v)
{
    if (v.size() < v.capacity())
        return true;
    try {
        // Capacity grows by 100 at first and doubles from 100 elements on: 0 becomes 100, 250
        // becomes 500.
        v.reserve(v.size() + std::max<std::size_t>(v.size(), 100));
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::length_error&) {
        return false;
    }
    return true;
}

} // namespace

void CLedgrid::SetStoreLimit(std::size_t nRecords)
{
    // Lowering the limit drops nothing already stored; the count is compared with it on the next
    // append.
    m_pStore->limit = nRecords;
}

int CLedgrid::appendToStore(CComboRecord rec)
{
    // Returns the index of the new record, or -1 when the limit is reached or memory is refused.
    // Records are kept in the order they were added; sorting touches their positions, not their
    // indexes.
    auto& recs = m_pStore->records;
    // All the memory is had before any position moves, so a store that cannot grow stays as it was.
    if (recs.size() >= m_pStore->limit || !roomForOne(recs) || !roomForOne(m_pStore->order))
        return -1;
    // Each record has its own heap block, so references to it stay valid when the vector of
    // pointers grows or another record is erased.
    std::unique_ptr<CComboRecord> stored;
    try {
        stored = std::make_unique<CComboRecord>(std::move(rec));
    } catch (const std::bad_alloc&) {
        return -1;
    }
    const int i = int(recs.size());
    // Placement comes before push_back, since placeRecord expects a new record to be outside the
    // array with i equal to the current count.
    placeRecord(i, stored->m_strName, true, false);
    stored->m_nSortedPos = m_placedPos;
    recs.push_back(std::move(stored));
    rebuildOrder();
    return i;
}

int CLedgrid::appendOrReport(CComboRecord rec)
{
    // Same result as appendToStore, with a message to the user on failure; callers just test for a
    // negative index.
    const int i = appendToStore(std::move(rec));
    if (i < 0)
        ShowMessage("Out of memory", 0);
    return i;
}

void CLedgrid::replaceRecord(int i, const CComboRecord& rec, bool forceResort)
{
    auto& stored = *m_pStore->records[std::size_t(i)];
    // The position belongs to the slot, not to the incoming data, so it is saved here and put back
    // after the assignment. placeRecord reads it as the old position. The names also have to be
    // compared before they are overwritten.
    const int pos = stored.m_nSortedPos;
    const bool resort = forceResort || !equalNoCase(stored.m_strName, rec.m_strName);
    // A caller may pass the stored record itself after editing it in place. The name comparison
    // then sees no difference, which is why such callers set forceResort.
    if (&stored != &rec)
        stored = rec;
    stored.m_nSortedPos = pos;
    if (resort)
        placeRecord(i, stored.m_strName, false, true);
    rebuildOrder();
}

void CLedgrid::eraseRecord(int i)
{
    auto& recs = m_pStore->records;
    // Closing the gap in the sorted positions needs the erased record's position, so it is read
    // before the erase.
    const int p = recs[std::size_t(i)]->m_nSortedPos;
    for (auto& r : recs)
        if (r->m_nSortedPos > p)
            --r->m_nSortedPos;
    recs.erase(recs.begin() + i);
    rebuildOrder();
    auto& full = m_pStore->fullyLoaded;
    // The list of fully loaded records holds indexes, and those above i slide down with the array.
    // Erasing record 3 turns {1, 3, 5} into {1, 4}.
    full.remove(i);
    for (int& f : full)
        if (f > i)
            --f;
}

void CLedgrid::clearRecords()
{
    // Empties the store but leaves the sort type, the new-item counter and the list window as they
    // are; those are the caller's business.
    m_pStore->records.clear();
    m_pStore->order.clear();
    m_pStore->fullyLoaded.clear();
}

int CLedgrid::GetSortType() const
{
    return m_pStore->sortType;
}

int CLedgrid::GetBoxIndex(int nRecord) const
{
    // Turns a record index into a list position: the index itself when unsorted (type 0), the
    // sorted position when ascending (1), and the mirrored position otherwise. With 5 records,
    // sorted position 1 is row 3 in descending order. An index out of range gives -1.
    const int n = int(m_pStore->order.size());
    if (nRecord < 0 || nRecord >= GetTotNumItems())
        return -1;
    const int type = m_pStore->sortType;
    if (type == 0)
        return nRecord;
    const int p = m_pStore->records[std::size_t(nRecord)]->m_nSortedPos;
    return type == 1 ? p : n - p - 1;
}

int CLedgrid::GetRecordIndex(int nPos) const
{
    // The inverse of GetBoxIndex under the same sort type. A position of -1, meaning no selection,
    // comes back as -1, so callers can pass the current selection straight in.
    const int n = int(m_pStore->order.size());
    if (nPos < 0 || nPos >= n)
        return -1;
    const int type = m_pStore->sortType;
    if (type == 0)
        return nPos;
    return int(type == 1 ? m_pStore->order[std::size_t(nPos)] : m_pStore->order[std::size_t(n - nPos - 1)]);
}

// ---- list window primitives ----

BOOL CLedgrid::listPresent() const
{
    // The pointer may be set while its window does not exist, so both are tested. The primitives
    // below go through this test and do nothing, or return -1 or empty text, without a window.
    return m_pList && m_pList->IsWindow();
}

int CLedgrid::GetCurSelPrivate() const
{
    return listPresent() ? m_pList->GetCurSel() : -1;
}

void CLedgrid::GetTextPrivate(int pos, std::string& text) const
{
    text.clear();
    if (listPresent() && pos >= 0 && pos < m_pList->GetCount())
        m_pList->GetText(pos, text);
}

void CLedgrid::SetCurSelPrivate(int pos)
{
    if (listPresent())
        m_pList->SetCurSel(pos);
}

void CLedgrid::EnableWindowPrivate(int bEnable)
{
    // The flag is kept even without a list window, because DrawItem consults it to choose the gray
    // text color.
    m_bListEnabled = bEnable;
    if (listPresent())
        m_pList->EnableWindow(bEnable);
}

void CLedgrid::RedrawWindowPrivate()
{
    if (listPresent())
        m_pList->RedrawWindow();
}

int CLedgrid::GetCurRecordIndex() const
{
    return GetRecordIndex(GetCurSelPrivate());
}

std::string CLedgrid::GetCurSelText()
{
    std::string text;
    GetTextPrivate(GetCurSelPrivate(), text);
    return text;
}

std::string CLedgrid::GetRecordName(int nRecord) const
{
    const CComboRecord* rec = GetRecord(nRecord);
    return rec ? rec->m_strName : std::string();
}

std::string CLedgrid::GetCurAddInfoString()
{
    if (!HasRepetitions())
        return {};
    const int r = GetCurRecordIndex();
    if (r < 0)
        return {};
    CComboRecord& rec = *m_pStore->records[std::size_t(r)];
    return GetAdditionalInfo(rec.m_strName.c_str(), rec.m_ints.data(), rec.m_nInts, rec.m_strs.data(),
                             rec.m_nStrs);
}

BOOL CLedgrid::IsNewItem(int nPos, int nRecord) const
{
    if (nPos < 0 && nRecord < 0)
        return FALSE;
    // An explicit record index wins over the list position; the position is translated only when
    // nRecord is -1.
    if (nRecord == -1)
        nRecord = GetRecordIndex(nPos);
    return IsNewRecord(nRecord);
}

// ---- creation and the list ----

void CLedgrid::Create()
{
    // Needs Initialize to have run with a parent first, since that sets m_bListObject, without
    // which no list is attached. The fonts are made once, and buttons that already have a window
    // are not subclassed again, so a repeated call does not redo that work.
    if (!m_bFontsMade) {
        m_defOldFont.CreateFont(8, 0, 0, 0, 400, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        m_defNewFont.CreateFont(8, 0, 0, 0, 700, 0, 0, 0, 0, 0, 0, 0, 0, "MS Sans Serif");
        m_bFontsMade = true;
    }
    for (int kind = 0; kind < 6; ++kind) {
        CBoxButton* b = m_pButtons[kind].get();
        if (!b)
            continue;
        if (!b->GetWnd() || !b->GetWnd()->IsWindow())
            b->Subclass(m_nButtonIDs[kind]);
        // Only the New button starts out enabled; SetBoxState is called later, when the selection
        // changes.
        b->EnableButton(kind == CBoxButton::New);
    }
    if (m_pParent && m_bListObject) {
        m_pList = m_pParent->SubclassList(m_nListID, m_bCombo, this);
        if (m_pList)
            UpdateSettingsBox(2, TRUE, -1);
    }
    for (CMultiCopy* mc : m_multiCopies)
        mc->OnViewModeChange(TRUE);
    PostCreate(m_pParent);
}

void CLedgrid::CleanOnCloseWindow()
{
    // Dropping the defaults and clearing m_bHasDefaults makes the next Initialize build fresh ones
    // instead of resizing old ones. The records in the store are kept.
    m_defInts.clear();
    m_defStrs.clear();
    m_bHasDefaults = false;
    // The list must let go of this box before the pointer to it is dropped.
    if (m_pList)
        m_pList->DetachBox();
    m_pList = nullptr;
    m_bListObject = false;
    m_pModified.reset();
}

void CLedgrid::UpdateSettingsBox(int nEvent, int bSelChange, int nSelRecord)
{
    // Refills the list window from the store in the current sort order and reports every record to
    // the mirrors on the way. The mirrors are told even when there is no window.
    const bool present = listPresent();
    int noted = -1;
    const int n = GetTotNumItems();
    if (present) {
        // ResetContent loses the selection, so it is noted first.
        noted = m_pList->GetCurSel();
        m_pList->ResetContent();
        if (m_pList->InitStorage(n) == -1) {
            ShowMessage("Out of memory", 0);
            return;
        }
    }
    for (int q = 0; q < n; ++q) {
        const int i = GetRecordIndex(q);
        CComboRecord& rec = *m_pStore->records[std::size_t(i)];
        if (present) {
            const int added = m_pList->AddString(rec.m_strName.c_str());
            if (added == -2) {
                ShowMessage("Out of memory", 0);
                return;
            }
            if (added == -1) {
                ShowMessage("Could not add item to the list", 0);
                return;
            }
        }
        // Mirrors are shown a copy, so record access during the notification works on that and not
        // on the stored record.
        CComboRecord copy = rec;
        CModifiedRecordAccess access(this, copy, i);
        NotifyMirrors(-1, q, copy.m_strName.c_str(), n, i, q, nEvent);
    }
    if (!present)
        return;
    // Without a record to select, the old row number is restored, which may now show another
    // record. Callers that change the order pass a record index so that the selection follows the
    // record.
    m_pList->SetCurSel(nSelRecord != -1 ? GetBoxIndex(nSelRecord) : noted);
    if (bSelChange)
        OnSelChange();
    RedrawWindowPrivate();
}

void CLedgrid::Sort(int bAscending)
{
    SortPrivate(bAscending ? 1 : -1);
}

void CLedgrid::UnSort()
{
    SortPrivate(0);
}

void CLedgrid::SortPrivate(int nType)
{
    m_bSorting = 1;
    // The record has to be looked up before sortType changes, as the same row means another record
    // under the new order. Since that record stays selected, the rebuild is told not to run
    // OnSelChange.
    const int record = GetCurRecordIndex();
    m_pStore->sortType = nType;
    UpdateSettingsBox(8, FALSE, record);
    m_bSorting = 0;
}

// ---- selection ----

void CLedgrid::SelectRecord(int nRecord)
{
    // An index of -1 clears the selection. OnSelChange runs in either case, and without a list
    // window it sees no selection.
    if (listPresent())
        m_pList->SetCurSel(nRecord == -1 ? -1 : GetBoxIndex(nRecord));
    OnSelChange();
}

int CLedgrid::FindRecord(const char* pszName, int nOccurrence, const char* pszInfo, int* pnOcc)
{
    // Searches in record order, not in sorted order, ignoring case. A negative nOccurrence takes
    // the first match; otherwise occurrences count from 0. For the names A, b, a, A, looking for
    // "a" with occurrence 1 returns record 2.
    const std::string name = pszName ? pszName : "";
    int found = 0;
    for (int i = 0; i < GetTotNumItems(); ++i) {
        CComboRecord& rec = *m_pStore->records[std::size_t(i)];
        if (!equalNoCase(rec.m_strName, name))
            continue;
        if (pszInfo && !equalNoCase(GetAdditionalInfo(rec.m_strName.c_str(), rec.m_ints.data(), rec.m_nInts,
                                                      rec.m_strs.data(), rec.m_nStrs),
                                    pszInfo))
            continue;
        if (nOccurrence < 0) {
            if (pnOcc)
                *pnOcc = 0;
            return i;
        }
        if (found++ == nOccurrence)
            return i;
    }
    return -1;
}

int CLedgrid::findForSelecting(const char* pszName, const char* pszInfo)
{
    if (UseRecordNameForSelecting())
        return FindRecord(pszName, -1, pszInfo, nullptr);
    // SearchRecord leaves start one past the match, hence the subtraction. The copy argument of -1
    // requires every copy of the variable to equal the name. pszInfo plays no part in this branch.
    unsigned start = 0;
    if (SearchRecord(&start, 0, 0, nullptr, nullptr, 0, 0, 0, 0, GetSelectByID(), 0, pszName ? pszName : "",
                     nullptr, 0, -1, 0, 0))
        return int(start) - 1;
    return -1;
}

void CLedgrid::SelectRecord(const char* pszName, const char* pszInfo)
{
    SelectRecord(findForSelecting(pszName, pszInfo));
}

void CLedgrid::SelectRecordByName(const char* pszName, int nOccurrence)
{
    SelectRecord(FindRecord(pszName, nOccurrence, nullptr, nullptr));
}

BOOL CLedgrid::ContainsRecord(const char* pszName, const char* pszInfo)
{
    return FindRecord(pszName, -1, pszInfo, nullptr) != -1;
}

void CLedgrid::OnSelChange()
{
    // The row is read once, up front, so it can be put back if the calls into the parent box
    // disturb the list.
    int s = GetCurSelPrivate();
    if (s >= GetTotNumItems())
        return;
    // While this is set, sub-boxes whose selection changes do not put this box into edit mode, as
    // the test on the parent below shows. Every exit past this point has to clear it.
    m_bChangingSel = 1;
    if (s != -1 && m_pParentBox && !m_pParentBox->IsInDisableMode() && !m_pParentBox->m_bChangingSel) {
        const BOOL has = !m_pParentBox->GetCurSelText().empty();
        SetCurSelPrivate(s);
        const BOOL parentModifying = m_pParentBox->IsModified();
        if (m_pParentBox->EditOrNew(this, has, !parentModifying) && !has)
            SetCurSelPrivate(s);
    }
    int r = -1;
    if (s != -1) {
        r = GetRecordIndex(s);
        // With lazy loading the record may hold only part of its values, so it is completed before
        // Update shows it. If that fails, the display is left as it was.
        if (!LoadEntireRecord(r, m_pStore->records[std::size_t(r)].get(), nullptr)) {
            m_bChangingSel = 0;
            return;
        }
    }
    Update(r >= 0 ? m_pStore->records[std::size_t(r)].get() : nullptr, r);
    SetBoxState(-1, s != -1, r);
    m_bChangingSel = 0;
}

// ---- fonts and drawing ----

CFont* CLedgrid::GetCurNewItemFont()
{
    // A font set from outside wins; swapping affects only the two default fonts.
    if (m_pNewFont)
        return m_pNewFont;
    return m_bSwapFonts ? &m_defOldFont : &m_defNewFont;
}

CFont* CLedgrid::GetCurOldItemFont()
{
    if (m_pOldFont)
        return m_pOldFont;
    return m_bSwapFonts ? &m_defNewFont : &m_defOldFont;
}

void CLedgrid::DrawItem(DRAWITEMSTRUCT* pDIS)
{
    if (!pDIS || !pDIS->pDC)
        return;
    CDC* dc = pDIS->pDC;
    // The DC is borrowed, so alignment, colors and font are saved here and restored at the end.
    const UINT oldAlign = dc->SetTextAlign(TA_LEFT | TA_TOP);
    const CRect rect(pDIS->rcItem);
    BOOL isNew = FALSE;
    // An itemID of -1 means there is no item, as when an empty list is drawn.
    if (pDIS->itemID != UINT(-1)) {
        const int pos = int(pDIS->itemID);
        isNew = UseNewItemFont(pos, GetRecordIndex(pos));
    }
    if (m_bAdjustHeight) {
        // Measuring needs a DC, so the height is set at the first draw. The flag is cleared before
        // the call because AdjustItemHeight redraws the window, which can lead back here.
        m_bAdjustHeight = 0;
        AdjustItemHeight(dc);
    }
    const COLORREF oldText = dc->GetTextColor();
    const COLORREF oldBk = dc->GetBkColor();
    const bool selected = (pDIS->itemState & ODS_SELECTED) != 0;
    if (m_bListEnabled) {
        if (selected)
            dc->SetTextColor(kHighlightText);
    } else {
        dc->SetTextColor(kGrayText);
    }
    CFont* oldFont = dc->SelectObject(isNew ? GetCurNewItemFont() : GetCurOldItemFont());
    // Drawing the first row also paints the whole client area, which covers the space below the
    // last row. This has to precede the switch to the highlight color.
    if (pDIS->itemID == 0 && (pDIS->itemAction & ODA_DRAWENTIRE)) {
        const CRect client(pDIS->rcClient);
        if (!client.IsRectEmpty())
            dc->FillSolidRect(&client, dc->GetBkColor());
    }
    if (selected)
        dc->SetBkColor(kHighlight);
    if (pDIS->itemAction & (ODA_DRAWENTIRE | ODA_SELECT)) {
        std::string text;
        if (pDIS->itemID != UINT(-1) && int(pDIS->itemID) < GetTotNumItems())
            GetTextPrivate(int(pDIS->itemID), text);
        // Opaque and clipped: the background fills the whole item.
        dc->FillSolidRect(&rect, dc->GetBkColor());
        dc->TextOut(rect.left, rect.top, text);
    }
    dc->SetBkColor(oldBk);
    dc->SetTextColor(oldText);
    if (oldFont)
        dc->SelectObject(oldFont);
    dc->SetTextAlign(oldAlign);
}

void CLedgrid::AdjustItemHeight(CDC* pDC)
{
    if (!listPresent())
        return;
    // Rows are as high as the taller of the two item fonts draws: the device may draw a font
    // taller than it was asked for.
    UINT h = 0;
    for (CFont* font : {GetCurOldItemFont(), GetCurNewItemFont()}) {
        CFont* old = pDC->SelectObject(font);
        TEXTMETRIC tm{};
        pDC->GetTextMetrics(&tm);
        h = std::max(h, UINT(tm.tmHeight));
        if (old)
            pDC->SelectObject(old);
    }
    // Setting the height of item 0 needs an item, so an empty list gets a placeholder for the
    // duration.
    const bool temporary = GetTotNumItems() == 0 && m_pList->GetCount() == 0;
    if (temporary)
        m_pList->AddString("testString");
    if (m_bCombo) {
        // Index -1 addresses the selection field of a combo box. With fonts 13 and 15 high, rows
        // become 15 and the field 17.
        m_pList->SetItemHeight(-1, h + 2);
        m_pList->SetItemHeight(0, h);
    } else {
        m_pList->SetItemHeight(0, h);
    }
    if (temporary)
        m_pList->DeleteString(0);
    m_pList->RedrawWindow();
}

// ---- parents ----

void CLedgrid::SetParentWnd(CLedgridWnd* pWnd)
{
    m_pParent = pWnd;
    if (m_pSortBlock)
        m_pSortBlock->SetParentWnd(pWnd);
}

void CLedgrid::SetButtonParentWnd(CLedgridWnd* pWnd, unsigned nID)
{
    // An ID of -1 moves every button and records the new common parent; any other ID moves the one
    // matching button and leaves m_pButtonParent alone.
    if (nID == unsigned(-1)) {
        m_pButtonParent = pWnd;
        for (auto& b : m_pButtons)
            if (b)
                b->SetParentWnd(pWnd);
        return;
    }
    for (int kind = 0; kind < 6; ++kind)
        if (m_pButtons[kind] && m_nButtonIDs[kind] == nID) {
            m_pButtons[kind]->SetParentWnd(pWnd);
            return;
        }
}

// ---- mirrors ----

void CLedgrid::NotifyMirrors(int nOldPos, int nNewPos, const char* pszName, int nCount, int nRecord,
                             int nSecond, int nEvent)
{
    // A mirror may detach itself while it is told: walk a snapshot.
    const std::vector<CLedgridMirror*> mirrors = m_mirrors;
    // The snapshot holds bare pointers, so a mirror detached during the walk is still told and has
    // to stay alive until the walk ends.
    for (CLedgridMirror* m : mirrors)
        m->OnRecordNotify(nOldPos, nNewPos, pszName, nCount, nRecord, nSecond, nEvent);
}

void CLedgrid::Attach(CLedgridMirror* pMirror)
{
    if (!pMirror)
        return;
    // The replay goes to all attached mirrors, not just the new one; RefreshMirror is the way to
    // tell a single one. An old position of -1 marks a record as newly appearing.
    m_mirrors.push_back(pMirror);
    const int n = GetTotNumItems();
    for (int i = 0; i < n; ++i) {
        CComboRecord copy = *m_pStore->records[std::size_t(i)];
        CModifiedRecordAccess access(this, copy, i);
        NotifyMirrors(-1, GetBoxIndex(i), copy.m_strName.c_str(), n, i, i, 1);
    }
}

void CLedgrid::Detach(CLedgridMirror* pMirror)
{
    // Removes one entry, so a mirror attached twice has to be detached twice.
    auto it = std::find(m_mirrors.begin(), m_mirrors.end(), pMirror);
    if (it != m_mirrors.end())
        m_mirrors.erase(it);
}

void CLedgrid::RefreshMirror(CLedgridMirror* pMirror)
{
    if (!pMirror)
        return;
    const int n = GetTotNumItems();
    for (int i = 0; i < n; ++i) {
        CComboRecord copy = *m_pStore->records[std::size_t(i)];
        CModifiedRecordAccess access(this, copy, i);
        const int pos = GetBoxIndex(i);
        pMirror->OnRecordNotify(pos, pos, copy.m_strName.c_str(), n, i, i, 1);
    }
}
