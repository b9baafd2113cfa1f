// LedgridLoad.cpp -- initializing a box, loading, refreshing, committing and searching records.
#include "LedgridStore.h"

#include <ledgrid/BoxButton.h>

#include <algorithm>

using os::equalNoCase;

namespace {
// Shared by all boxes in the process; once DoFullLoadOnStartup has set it, it stays set.
bool g_fullLoad = false;
} // namespace

void CLedgrid::DoFullLoadOnStartup(int)
{
    g_fullLoad = true;
}

BOOL CLedgrid::IsInFullLoadMode()
{
    return g_fullLoad;
}

void CLedgrid::SetCurrentRecordFlags(int bUncommitted, int bNotInDatabase)
{
    // Meant to be called while InitValuesForRecord runs: InitializeRecord clears both flags just
    // before that call and reads them just after it.
    m_bCurUncommitted = bUncommitted;
    m_bCurNotInDb = bNotInDatabase;
}

std::vector<int> CLedgrid::GetFullyLoadedList() const
{
    // A copy of the indexes, oldest load first.
    return {m_pStore->fullyLoaded.begin(), m_pStore->fullyLoaded.end()};
}

void CLedgrid::Initialize()
{
    m_bAdjustHeight = 1;
    // The declarations made in OnInitialize have to be complete before the defaults are sized,
    // because m_nOneInts and m_nOneStrs give the number of entries.
    beginDeclaring();
    OnInitialize(m_pParent);
    endDeclaring();
    if (m_pParent) {
        if (!m_bHasDefaults) {
            m_defInts.assign(std::size_t(m_nOneInts), CIntValue());
            m_defStrs.assign(std::size_t(m_nOneStrs), CStrValue());
            m_bHasDefaults = true;
        } else {
            // On a repeated call the existing default values survive and just the count is
            // adjusted. Fresh ones are made after CleanOnCloseWindow has cleared m_bHasDefaults.
            m_defInts.resize(std::size_t(m_nOneInts));
            m_defStrs.resize(std::size_t(m_nOneStrs));
        }
        for (auto& v : m_defInts)
            v.m_bDefault = 1;
        for (auto& v : m_defStrs)
            v.m_bDefault = 1;
        // Allows Create to attach the list window.
        m_bListObject = true;
        // The access object holds pointers into the two vectors, so they must not be resized while
        // it lives.
        CModifiedRecordAccess access(this, m_defInts.data(), int(m_defInts.size()), m_defStrs.data(),
                                     int(m_defStrs.size()));
        OnSaveRecordPrivate(m_defInts.data(), m_defStrs.data(), FALSE, nullptr);
        // Whatever the save did to the flags, every entry ends up marked as a default.
        for (auto& v : m_defInts)
            v.m_bDefault = 1;
        for (auto& v : m_defStrs)
            v.m_bDefault = 1;
        std::string name;
        OnSaveRecord(m_pParent, nullptr, name, 1, 1, 0);
    }
    if (!m_bInitialized) {
        // Set before connecting, so a later or nested Initialize does not load again while the
        // flag is set, even if the connection failed.
        m_bInitialized = 1;
        if (ConnectToODBC()) {
            AnalyzeTables();
            // During this load the mirrors get event 2 instead of 1.
            m_bInitialLoad = 1;
            RefreshRecords(TRUE, 0);
            m_bInitialLoad = 0;
        }
    }
}

BOOL CLedgrid::ReadRecord(CLinkTable* pTable, int* pbSkipped, const std::string* pName)
{
    // Returns FALSE when reading fails or the store cannot grow. A record rejected by the filter
    // is a success with *pbSkipped set, so a caller can go on to the next row.
    CComboRecord rec = freshRecord();
    if (pName)
        rec.m_strName = *pName; // placed under its name among the others
    {
        // The inner block ends the access before the record is moved into the store.
        CModifiedRecordAccess access(this, rec, -1);
        if (!ReadCurRecord(pTable))
            return FALSE;
        if (!PassRecordFilter()) {
            if (pbSkipped)
                *pbSkipped = TRUE;
            return TRUE;
        }
    }
    if (pbSkipped)
        *pbSkipped = FALSE;
    return appendOrReport(std::move(rec)) >= 0;
}

BOOL CLedgrid::RefreshRecords(int bFull, int)
{
    // A full refresh empties the store and loads again. A partial one undoes pending work: edited
    // records are read again and records not yet in the database are removed.
    if (bFull) {
        if (m_pSortBlock)
            m_pSortBlock->UnSort(TRUE);
        clearRecords();
        if (listPresent())
            m_pList->ResetContent();
        std::vector<std::string> names;
        // InitRecordNamesList may deliver just names, or put records into the store itself. The
        // record count afterwards tells which of the two loops below applies.
        if (!InitRecordNamesList(m_pParent, &names)) {
            // The records read before the failure (a database error, a store that could not
            // grow) go too: a failed full load shows nothing rather than part of the records.
            clearRecords();
            return FALSE;
        }
        m_nNewItems = 0;
        if (GetTotNumItems() == 0) {
            for (std::size_t i = 0; i < names.size(); ++i) {
                // In lazy mode only the first m_nInitFull records are loaded completely: with a
                // value of 3, those at 0, 1 and 2.
                const int full = !m_bLazy || int(i) < m_nInitFull;
                CComboRecord rec = freshRecord();
                if (!InitializeRecord(rec, names[i].c_str(), TRUE, full, FALSE))
                    return FALSE;
                // The record is moved away here, so the code below works through the returned
                // index.
                const int index = appendOrReport(std::move(rec));
                if (index < 0)
                    return FALSE;
                if (m_bLazy && full)
                    registerFullyLoaded(index);
                CComboRecord copy = *m_pStore->records[std::size_t(index)];
                CModifiedRecordAccess access(this, copy, index);
                NotifyMirrors(-1, index, copy.m_strName.c_str(), int(names.size()), index, index,
                              m_bInitialLoad ? 2 : 1);
            }
        } else {
            const int n = std::min(GetTotNumItems(), int(names.size()));
            for (int i = 0; i < n; ++i) {
                const int full = !m_bLazy || i < m_nInitFull;
                // The name is set without moving the record; RefreshRecord puts it into its sorted
                // place, since it always forces a resort.
                m_pStore->records[std::size_t(i)]->m_strName = names[std::size_t(i)];
                if (!RefreshRecord(i, full, FALSE))
                    break;
            }
        }
    } else {
        const int n = GetTotNumItems();
        for (int i = 0; i < n; ++i) {
            const CComboRecord& rec = *m_pStore->records[std::size_t(i)];
            if (rec.m_bUncommitted && !rec.m_bNotInDatabase && !RefreshRecord(i, !m_bLazy, TRUE))
                return FALSE;
        }
        // Runs backwards because each removal slides the later records down. Going forwards,
        // removing record 2 would put record 3 into its slot and the loop would step over it.
        for (int i = GetTotNumItems() - 1; i >= 0; --i)
            if (m_pStore->records[std::size_t(i)]->m_bNotInDatabase)
                RemoveRecord(i, TRUE);
    }
    // Both branches end here: the list window is filled again from the store and OnSelChange
    // brings the display in line with it.
    UpdateSettingsBox(17, TRUE, -1);
    PostInitRecords(m_pParent);
    RedrawWindowPrivate();
    return TRUE;
}

BOOL CLedgrid::RefreshRecordsRecursive(int bFull, int b)
{
    // The sub-boxes are refreshed before this box, and the result returned is that of this box
    // alone.
    for (int i = 0; i < GetNumSubBoxes(); ++i)
        GetSubBox(i)->RefreshRecords(bFull, b);
    return RefreshRecords(bFull, b);
}

void CLedgrid::ClearAll(int bWithSubs)
{
    // Clears depth first, then undoes the sort block, empties the store and finally the list
    // window.
    if (bWithSubs)
        for (int i = 0; i < GetNumSubBoxes(); ++i)
            GetSubBox(i)->ClearAll(TRUE);
    if (m_pSortBlock)
        m_pSortBlock->UnSort(TRUE);
    clearRecords();
    if (listPresent())
        m_pList->ResetContent();
}

BOOL CLedgrid::InitializeRecord(CComboRecord& rec, const char* pszName, int bRefreshKind, int bFull,
                                int bRead)
{
    // A null name keeps the record's own, which is how LoadEntireRecord completes a record in
    // place.
    std::string name = pszName ? pszName : rec.m_strName;
    // The earlier state is remembered so that m_nNewItems changes only when the record crosses
    // between committed and uncommitted.
    const int wasUncommitted = rec.m_bUncommitted;
    BOOL ok;
    {
        CModifiedRecordAccess access(this, rec, -1);
        // Cleared so that flags left by the previous record cannot leak into this one.
        m_bCurUncommitted = m_bCurNotInDb = 0;
        CInitType init;
        init.m_bRefresh = bRefreshKind;
        init.m_bFull = bFull;
        init.m_bRead = bRead;
        ok = InitValuesForRecord(m_pParent, name, &init);
    }
    // On failure the record's name, its flags and the counter are left alone.
    if (ok) {
        if (m_bCurUncommitted)
            rec.m_bUncommitted = 1;
        if (m_bCurNotInDb)
            rec.m_bNotInDatabase = 1;
        rec.m_strName = name;
        // Newly uncommitted adds one to the counter and newly committed takes one off. A record
        // that stays in the same state changes nothing, so repeated refreshes do not inflate the
        // count.
        if (m_bCurUncommitted) {
            if (!wasUncommitted)
                ++m_nNewItems;
        } else if (wasUncommitted) {
            rec.m_bUncommitted = rec.m_bNotInDatabase = 0;
            --m_nNewItems;
        }
        rec.m_bFullyLoaded = bFull;
    }
    return ok;
}

BOOL CLedgrid::RefreshRecord(int nIndex, int bFull, int bRead)
{
    // An index of -1 stands for the record currently selected in the list.
    if (nIndex == -1)
        nIndex = GetCurRecordIndex();
    if (nIndex < 0 || nIndex >= GetTotNumItems())
        return FALSE;
    CComboRecord& rec = *m_pStore->records[std::size_t(nIndex)];
    std::string name;
    {
        CModifiedRecordAccess access(this, rec, nIndex);
        name = GetRecordInitialName(rec.m_strName.c_str());
    }
    // The old row has to be taken before replaceRecord moves the record, as the mirrors are told
    // both the old and the new one.
    const int oldPos = GetBoxIndex(nIndex);
    if (!InitializeRecord(rec, name.c_str(), FALSE, bFull, bRead))
        return FALSE;
    if (m_bLazy && rec.m_bFullyLoaded)
        registerFullyLoaded(nIndex);
    // rec is the stored record itself, already changed, so replaceRecord could not notice a new
    // name; hence the forced resort.
    replaceRecord(nIndex, rec, true);
    CComboRecord copy = rec;
    CModifiedRecordAccess access(this, copy, nIndex);
    NotifyMirrors(oldPos, GetBoxIndex(nIndex), copy.m_strName.c_str(), GetTotNumItems(), nIndex, nIndex, 16);
    return TRUE;
}

BOOL CLedgrid::AppendRecord(const char* pszName, int bLazy)
{
    CComboRecord rec = freshRecord();
    // The record is loaded completely unless the box is lazy and the caller also asks for a lazy
    // load.
    if (!InitializeRecord(rec, pszName, FALSE, !(m_bLazy && bLazy), TRUE))
        return FALSE;
    return Add(std::move(rec), TRUE);
}

BOOL CLedgrid::Add(CComboRecord rec, int bNotify)
{
    // The record goes into the store first, because its row depends on where its name sorts.
    // Without a parent window the store and the mirrors are all that is updated.
    const int i = appendOrReport(std::move(rec));
    if (i < 0)
        return FALSE;
    const int pos = GetBoxIndex(i);
    if (m_pParent && listPresent())
        m_pList->InsertString(pos, m_pStore->records[std::size_t(i)]->m_strName.c_str());
    if (bNotify) {
        CComboRecord copy = *m_pStore->records[std::size_t(i)];
        CModifiedRecordAccess access(this, copy, i);
        NotifyMirrors(-1, pos, copy.m_strName.c_str(), GetTotNumItems(), i, -1, 32);
    }
    if (m_pParent) {
        // The new record becomes the selected one, after the mirrors have heard of it.
        SetCurSelPrivate(pos);
        OnSelChange();
        RedrawWindowPrivate();
    }
    return TRUE;
}

void CLedgrid::AddLinkTable(CLinkTable* pTable)
{
    if (pTable)
        m_linkTables.push_back(pTable);
}

void CLedgrid::SetTopTable(int nOrder, CLinkTable* pTable)
{
    // Orders outside 0 to 2 are ignored.
    if (nOrder >= 0 && nOrder < 3)
        m_pTopTables[nOrder] = pTable;
}

// ---- committing ----

BOOL CLedgrid::StoreNewItems(int bUpdateList, int bSubUpdate)
{
    // Sub-boxes commit first, and the first failure stops everything. Records committed before it
    // stay committed.
    for (int i = 0; i < GetNumSubBoxes(); ++i)
        if (!GetSubBox(i)->StoreNewItems(bSubUpdate, bSubUpdate))
            return FALSE;
    for (int i = 0; i < GetTotNumItems(); ++i) {
        const int before = GetTotNumItems();
        if (!StoreRecord(*m_pStore->records[std::size_t(i)], i))
            return FALSE;
        // If storing made the count shrink, the next record has slid into slot i, so the index
        // steps back to avoid passing over it.
        if (GetTotNumItems() < before)
            --i;
    }
    if (m_pParent && bUpdateList)
        UpdateSettingsBox(4, FALSE, -1);
    return TRUE;
}

BOOL CLedgrid::StoreRecord(CComboRecord rec, int nIndex)
{
    // The record is passed by value, so StoreItem works on a copy and the stored record changes
    // only through replaceRecord after success. A record with nothing pending counts as stored.
    if (!rec.m_bUncommitted)
        return TRUE;
    std::string name = rec.m_strName;
    BOOL ok;
    {
        CModifiedRecordAccess access(this, rec, nIndex);
        ok = StoreItem(m_pParent, name, rec.m_bNotInDatabase);
    }
    if (!ok) {
        // After a failed store, a record that never reached the database is removed, while an
        // edited existing one stays and remains uncommitted.
        if (rec.m_bNotInDatabase)
            RemoveRecord(nIndex, TRUE);
        return FALSE;
    }
    // The name can come back changed from StoreItem, in which case the record has to be placed
    // again in the sorted order.
    const bool renamed = name != rec.m_strName;
    rec.m_strName = name;
    rec.m_bUncommitted = rec.m_bNotInDatabase = 0;
    replaceRecord(nIndex, rec, renamed);
    // The record was uncommitted on entry, so this balances the increment made when it became so.
    --m_nNewItems;
    return TRUE;
}

BOOL CLedgrid::StoreNewItemRecursive(int nIndex, int bWithSubs)
{
    if (nIndex < 0 || nIndex >= GetTotNumItems())
        return FALSE;
    // Commits the records this one refers to before the record itself. Each sub-box is tied to a
    // variable of this box whose value names the record in that sub-box.
    if (bWithSubs) {
        for (int s = 0; s < GetNumSubBoxes(); ++s) {
            CLedgrid* sub = GetSubBox(s);
            unsigned varID = 0;
            FindSubBoxID(sub, varID);
            std::string name;
            int set = 0, def = 0;
            {
                CModifiedRecordAccess access(this, *m_pStore->records[std::size_t(nIndex)], nIndex);
                GetStrValueStatus(varID, set, def, 0, -1);
                if (set)
                    ReadStrValue(varID, name, 0, -1);
            }
            // An unset or empty value refers to nothing, so the sub-box is passed over. A name
            // that is set but not found makes the whole store fail.
            if (!set || name.empty())
                continue;
            const int found = sub->FindRecord(name.c_str(), -1, nullptr, nullptr);
            if (found < 0 || !sub->StoreNewItemRecursive(found, TRUE))
                return FALSE;
        }
    }
    const BOOL ok = StoreRecord(*m_pStore->records[std::size_t(nIndex)], nIndex);
    // Runs after a failure too, because StoreRecord may then have removed the record.
    UpdateSettingsBox(4, FALSE, -1);
    return ok;
}

BOOL CLedgrid::HasNewItemsRecursive()
{
    if (m_nNewItems > 0)
        return TRUE;
    for (int i = 0; i < GetNumSubBoxes(); ++i)
        if (GetSubBox(i)->GetNumNewItems() > 0)
            return TRUE;
    return FALSE;
}

// ---- lazy loading ----

void CLedgrid::registerFullyLoaded(int i)
{
    // Keeps the list of fully loaded records within m_nMaxFull by reducing the oldest ones again.
    // With a maximum of 3, adding 9 to {4, 7, 2} evicts 4 and leaves {7, 2, 9}; adding 7 to {4, 7,
    // 2} gives {4, 2, 7} with no eviction.
    if (!m_bLazy || i < 0 || i >= GetTotNumItems())
        return;
    m_pStore->records[std::size_t(i)]->m_bFullyLoaded = 1;
    auto& list = m_pStore->fullyLoaded;
    list.push_back(i);
    while (int(list.size()) > m_nMaxFull) {
        auto newest = std::prev(list.end());
        // A record loaded again only moves to the young end; evicting another one for it would
        // throw away a load for nothing and leave the record listed twice.
        if (auto again = std::find(list.begin(), newest, i); again != newest) {
            list.erase(again);
            continue;
        }
        bool changed = false;
        // The search goes from the oldest entry and stops short of the newest, so the record just
        // loaded is never the one given up.
        for (auto it = list.begin(); it != newest; ++it) {
            CComboRecord& rec = *m_pStore->records[std::size_t(*it)];
            // Undoing the load of an uncommitted record would lose its pending values, so such
            // records are passed over and the list may stay above its maximum.
            if (!rec.m_bUncommitted && rec.m_bFullyLoaded) {
                UndoFullInitialization(rec);
                list.erase(it);
                changed = true;
                break;
            }
        }
        if (!changed)
            break; // only uncommitted records left: they are never evicted
    }
}

BOOL CLedgrid::LoadEntireRecord(int nIndex, CComboRecord* pRec, int* pbRemoved)
{
    // TRUE means there is nothing left to load, which includes boxes that are not lazy and indexes
    // out of range. An index of -1 stands for the record currently being accessed.
    if (!m_bLazy)
        return TRUE;
    if (nIndex == -1)
        nIndex = m_cur.nIndex;
    if (nIndex < 0 || nIndex >= GetTotNumItems())
        return TRUE;
    CComboRecord& rec = pRec ? *pRec : *m_pStore->records[std::size_t(nIndex)];
    // An uncommitted record is not read again, as that would overwrite its pending values.
    if (rec.m_bFullyLoaded || rec.m_bUncommitted)
        return TRUE;
    if (!InitializeRecord(rec, nullptr, FALSE, TRUE, TRUE)) {
        int removed = FALSE;
        // The handler may remove the record, so rec is not used after this call and the caller
        // learns of the removal through pbRemoved.
        OnLoadEntireRecordFailed(nIndex, &removed);
        if (pbRemoved)
            *pbRemoved = removed;
        return FALSE;
    }
    registerFullyLoaded(nIndex);
    return TRUE;
}

// ---- searching ----

BOOL CLedgrid::SearchRecord(unsigned* pnStart, unsigned nIntVarID, unsigned nOutIntVarID,
                            const int* pnIntValue, int* pnOutInt, int nIntValIndex, int nIntCopy,
                            int nOutIntValIndex, int nOutIntCopy, unsigned nStrVarID, unsigned nOutStrVarID,
                            const char* pszStrValue, std::string* pstrOut, int nStrValIndex, int nStrCopy,
                            int nOutStrValIndex, int nOutStrCopy)
{
    // Complete loading is needed only if a requested output value is one that lazy loading leaves
    // out.
    const bool complete = m_bLazy && ((pnOutInt && IsLazyID(nOutIntVarID, nOutIntValIndex, TRUE)) ||
                                      (pstrOut && IsLazyID(nOutStrVarID, nOutStrValIndex, FALSE)));
    auto handleRename = [&](int i, const std::string& name, int bRename) {
        if (!bRename)
            return;
        // A rename marks the record as uncommitted, counts it once and sorts it again. Its index
        // does not change, only its position, so the search loop can go on with the same i.
        CComboRecord& rec = *m_pStore->records[std::size_t(i)];
        rec.m_strName = name;
        if (!rec.m_bUncommitted) {
            rec.m_bUncommitted = 1;
            ++m_nNewItems;
        }
        replaceRecord(i, rec, true);
        UpdateSettingsBox(16, FALSE, -1);
    };
    // Copies of a criterion: one, or every copy of the variable.
    auto matches = [&](unsigned varID, int bInt, int valIndex, int copy, auto&& test) {
        // With a negative copy every copy has to pass: for three copies, 0 to 2 are tested and the
        // first miss rejects the record. An unknown variable or a value that cannot be read is no
        // match.
        int nInts = 0, nStrs = 0, nCopies = 1;
        if (!GetNumValues(varID, nInts, nStrs, nCopies))
            return false;
        const int first = copy < 0 ? 0 : copy;
        const int last = copy < 0 ? nCopies - 1 : copy;
        for (int c = first; c <= last; ++c) {
            if (bInt) {
                int v = 0;
                if (!ReadIntValue(varID, v, unsigned(valIndex), c) || !test(v, std::string()))
                    return false;
            } else {
                std::string v;
                if (!ReadStrValue(varID, v, unsigned(valIndex), c) || !test(0, v))
                    return false;
            }
        }
        return true;
    };
    // The search begins at *pnStart, or at 0 for a null pointer. A criterion whose value pointer
    // is null is not tested, so with neither given every record matches.
    for (int i = pnStart ? int(*pnStart) : 0; i < GetTotNumItems(); ++i) {
        bool match = true;
        std::string name;
        int bRename = 0;
        {
            CModifiedRecordAccess access(this, *m_pStore->records[std::size_t(i)], i);
            name = m_pStore->records[std::size_t(i)]->m_strName;
            if (pnIntValue)
                match = matches(nIntVarID, TRUE, nIntValIndex, nIntCopy,
                                [&](int v, const std::string&) { return v == *pnIntValue; });
            if (match && pszStrValue)
                match = matches(nStrVarID, FALSE, nStrValIndex, nStrCopy,
                                [&](int, const std::string& v) { return equalNoCase(v, pszStrValue); });
            // The hook has the last word on a record that failed the criteria: it can accept it
            // after all or ask for a rename.
            if (!match)
                match = OnCriteriaNotMatched(name, bRename, GetBoxIndex(i));
        }
        // Done after the access block has closed, since the rename replaces the record and refills
        // the list.
        handleRename(i, name, bRename);
        if (!match)
            continue;
        // Lets the caller go on with the next search where this one ended: a match at 4 leaves 5.
        // The value is of use only when the search returns TRUE.
        if (pnStart)
            *pnStart = unsigned(i + 1);
        // Loading waits until the criteria have matched, so records that are rejected cost no full
        // load.
        if (complete && !m_pStore->records[std::size_t(i)]->m_bFullyLoaded) {
            int removed = FALSE;
            if (!LoadEntireRecord(i, nullptr, &removed)) {
                // The next record has taken slot i, so stepping back keeps it in the search.
                if (removed)
                    --i;
                continue;
            }
        }
        // The variable is shared with the first hook, whose request has already been carried out.
        bRename = 0;
        BOOL found;
        {
            CModifiedRecordAccess access(this, *m_pStore->records[std::size_t(i)], i);
            // The outputs are filled before OnFindRecord decides, so after a FALSE result they may
            // hold values from a record it turned down.
            if (pnOutInt)
                ReadIntValue(nOutIntVarID, *pnOutInt, unsigned(nOutIntValIndex), nOutIntCopy);
            if (pstrOut)
                ReadStrValue(nOutStrVarID, *pstrOut, unsigned(nOutStrValIndex), nOutStrCopy);
            name = m_pStore->records[std::size_t(i)]->m_strName;
            found = OnFindRecord(name, bRename, GetBoxIndex(i));
        }
        handleRename(i, name, bRename);
        if (found)
            return TRUE;
    }
    return FALSE;
}
