// LinkTableTransfer.cpp -- moving a box's records between linked tables and memory: keyed opens,
// the walk over a record's rows, reading, writing and deleting them.
#include <ledgrid/LinkTable.h>

#include <algorithm>
#include <map>
#include <new>
#include <string>
#include <utility>
#include <vector>

// Moves records between tables and a box by opening each lower table with the key values of those
// above it. OpenRecursive and Find open the tables, MoveNextRecursive steps the deepest one that
// still has rows, and Read copies rows into the links. For saving, Find opens by the full keys,
// then Write updates, adds or removes rows, while Delete first asks the twins about referring
// rows. The recordsets' current rows and the links' array positions are shared state, so opening
// has to come before reading or writing.
std::string CLinkTable::KeyFilter(const std::string& text, const std::vector<CSearchKey*>& keys,
                                  const std::vector<std::string>& columns, std::vector<CDBParam>& params)
{
    if (keys.empty())
        return {};
    // The result continues the given statement. Columns A and B give "WHERE A = ? AND B = ?", or
    // "AND A = ? AND B = ?" when the text already has a WHERE clause.
    std::string filter = text.find(" WHERE ") != std::string::npos ? "AND " : "WHERE ";
    for (std::size_t i = 0; i < keys.size() && i < columns.size(); ++i) {
        if (i)
            filter += " AND ";
        // A key's value may be what a user typed: it travels bound, never inside the statement.
        filter += columns[i] + " = ?";
        // Parameters are pushed in the order of the question marks, which is how they are bound.
        params.push_back(keys[i]->GetValueParam());
    }
    return filter;
}

// Fills this table's key fields and then the fields that lower tables take their keys from. It has
// to run before those tables are opened or a row is stored.
void CLinkTable::applyKeys()
{
    for (const auto& k : m_pData->m_keys)
        k->Apply();
    for (CIDLink* l : m_pData->m_feedingLinks)
        l->WriteField(0);
}

// Reading starts with emptied arrays, while writing must keep the contents and only goes back to
// their beginning.
void CLinkTable::ResetVarSzArrays(BOOL bEmpty)
{
    for (CIDLink* l : m_pData->allLinks()) {
        if (bEmpty)
            l->EmptyArray();
        else
            l->RewindArray();
    }
}

BOOL CLinkTable::OpenFromParent(BOOL bForReading, BOOL bAllKeys)
{
    CRecordset* rs = Recordset();
    if (!rs)
        return FALSE;
    // When saving, the fields are filled before the tables below are opened, because their filters
    // take values from them.
    if (!bForReading)
        applyKeys();
    // An excluded table counts as opened when reading, so the caller carries on.
    if (bForReading && m_bExcluded)
        return TRUE;
    std::vector<CSearchKey*> keys;
    for (const auto& k : m_pData->m_keys)
        keys.push_back(k.get());
    // The statement and its parameters are built before the recordset is closed and reopened, so
    // the key values are taken while the current row is still in place.
    const std::string base = rs->GetDefaultSQL();
    std::vector<CDBParam> params;
    const std::string sql =
        base + " " +
        (bAllKeys ? KeyFilter(base, keys, m_pData->m_keyColumns, params)
                  : KeyFilter(base, m_pData->m_searchKeys, m_pData->m_searchKeyColumns, params));
    if (rs->IsOpen()) {
        rs->Close();
        rs->m_strSort.clear();
    }
    rs->m_params = std::move(params);
    // Sorting by the record key columns puts rows of one record side by side. MoveNextRecursive
    // relies on that, as it spots a new record by comparing neighbouring rows.
    if (!bAllKeys)
        rs->m_strSort = m_pData->m_strSortList;
    if (!guard([&] { return rs->Open(CRecordset::dynaset, sql.c_str()); }))
        return FALSE;
    ResetVarSzArrays(bForReading);
    return TRUE;
}

BOOL CLinkTable::OpenNext(BOOL bForReading, int nOpenMask, BOOL bAllKeys)
{
    CLinkTable* t = m_pNext[READ_ORDER];
    if (!t)
        return TRUE;
    // The mask picks tables by kind: 1 opens persistent ones, 16 the others and 17 both. A table
    // not picked is closed, so no rows of an earlier record remain in it, and the walk goes on
    // below it.
    const int bit = t->m_bPersistent ? 1 : 16;
    if (!(bForReading && t->m_bExcluded) && (nOpenMask & bit)) {
        if (!t->OpenFromParent(bForReading, bAllKeys))
            return FALSE;
    } else if (CRecordset* rs = t->Recordset(); rs && rs->IsOpen()) {
        rs->Close();
    }
    return t->OpenNext(bForReading, nOpenMask, bAllKeys);
}

BOOL CLinkTable::OpenRecursive(BOOL bFullLoad, const char* lpszSQL)
{
    CRecordset* rs = Recordset();
    if (!rs)
        return FALSE;
    CLinkTable* top = m_pTop[READ_ORDER] ? m_pTop[READ_ORDER] : this;
    const BOOL opened = guard([&] {
        if (rs->IsOpen())
            rs->Close();
        top->m_bRequestForReading = 1;
        rs->m_params.clear();
        rs->Open(CRecordset::dynaset, lpszSQL);
        top->m_bRequestForReading = 0;
        return TRUE;
    });
    if (!opened)
        return FALSE;
    OpenNext(TRUE, bFullLoad ? 17 : 1, FALSE);
    return TRUE;
}

// Brings the fields of persistent tables up to date in memory without storing anything in the
// database. Links that are not multi-copy use index 0 on each pass.
void CLinkTable::WriteToPersistentTables()
{
    for (CLinkTable* p = this; p; p = p->m_pNext[WRITE_ORDER]) {
        if (!p->m_bPersistent)
            continue;
        for (int c = 0; c < p->m_pData->m_nCopies; ++c) {
            p->applyKeys();
            for (CIDLink* l : p->m_pData->allLinks())
                l->WriteField(l->GetMultiCopy() ? c : 0);
        }
    }
}

BOOL CLinkTable::Find(BOOL bForReading)
{
    // For saving, this table and those below are reopened by their full keys. For reading,
    // persistent tables only get their fields refreshed and mask 16 opens the remaining ones.
    if (!bForReading) {
        if (!OpenFromParent(FALSE, TRUE))
            return FALSE;
        return OpenNext(FALSE, 17, TRUE);
    }
    if (CLinkTable* top = m_pTop[WRITE_ORDER] ? m_pTop[WRITE_ORDER] : this)
        top->WriteToPersistentTables();
    return OpenNext(TRUE, 16, TRUE);
}

// The end is reached only when neither this table nor one below has rows left. An excluded table
// answers TRUE at once, which also hides the tables below it.
BOOL CLinkTable::IsEOFRecursive()
{
    if (m_bExcluded)
        return TRUE;
    if (CLinkTable* next = m_pNext[READ_ORDER]; next && !next->IsEOFRecursive())
        return FALSE;
    CRecordset* rs = Recordset();
    return !rs || !rs->IsOpen() || rs->IsEOF();
}

BOOL CLinkTable::IsEOFEssential()
{
    CRecordset* rs = Recordset();
    if (!m_pData->m_recordKeys.empty() && (!rs || rs->IsEOF()))
        return TRUE;
    if (m_bExcluded)
        return FALSE;
    CLinkTable* next = m_pNext[READ_ORDER];
    return next ? next->IsEOFEssential() : FALSE;
}

BOOL CLinkTable::MoveNextRecursive(CLinkTable** ppMoved, int* pbNewRecord)
{
    // Works like an odometer: the lowest table with rows moves first, and this one moves only when
    // those below are used up. If a has 2 rows and b has 3, b steps through its rows before a
    // takes a step.
    if (CLinkTable* next = m_pNext[READ_ORDER]; next && !next->IsEOFRecursive()) {
        if (!next->MoveNextRecursive(ppMoved, pbNewRecord))
            return FALSE;
        if (!next->IsEOFRecursive())
            return TRUE;
    }
    // The key values must be saved before MoveNext overwrites the fields, or there would be
    // nothing to compare the new row with.
    for (CSearchKey* k : m_pData->m_recordKeys)
        k->SaveValue();
    CRecordset* rs = Recordset();
    if (!rs || !rs->IsOpen() || rs->IsEOF())
        return TRUE;
    if (!guard([&] {
            rs->MoveNext();
            return TRUE;
        }))
        return FALSE;
    // Running off the end is still success; ppMoved and pbNewRecord are then left as they were, so
    // the caller should set them beforehand.
    if (rs->IsEOF())
        return TRUE;
    if (ppMoved)
        *ppMoved = this;
    bool newRecord = false;
    for (CSearchKey* k : m_pData->m_recordKeys)
        if (k->HasValueChanged())
            newRecord = true;
    // A changed record key means the rows below belong to the previous record, so the lower tables
    // are reopened with the new values.
    if (newRecord && !OpenNext(TRUE, CLedgrid::IsInFullLoadMode() ? 17 : 1, FALSE))
        return FALSE;
    if (pbNewRecord)
        *pbNewRecord = newRecord;
    return TRUE;
}

BOOL CLinkTable::Read(BOOL bRecursive)
{
    if (m_bExcluded)
        return TRUE;
    for (CLinkTable* t = this; t && !t->m_bExcluded; t = t->m_pNext[READ_ORDER]) {
        // Having no more rows is not an error, so the result is TRUE although nothing was copied.
        if (t->IsEOFRecursive())
            return TRUE;
        const int copy = t->GetMultiCopyIndex();
        // The copy index comes from a database value and is used to address the links, so one
        // outside 0 to m_nCopies - 1 ends the read with FALSE.
        if (copy < 0 || copy >= t->m_pData->m_nCopies)
            return FALSE;
        CRecordset* rs = t->Recordset();
        if (rs && rs->IsOpen() && !rs->IsEOF())
            for (CIDLink* l : t->m_pData->allLinks())
                l->ReadField(l->GetMultiCopy() ? copy : 0);
        if (!bRecursive)
            return TRUE;
    }
    return TRUE;
}

// One finished variable-size link is enough for TRUE. The keys are applied first, so calling this
// also changes the table's fields.
bool CLinkTable::anyVarSzDone(int nCopy)
{
    applyKeys();
    for (CIDLink* l : m_pData->allLinks())
        if (l->IsVarSize() && l->IsArrayDone(nCopy))
            return true;
    return false;
}

BOOL CLinkTable::Write(BOOL bRecursive)
{
    CRecordset* rs = Recordset();
    const std::vector<CIDLink*> links = m_pData->allLinks();
    if (rs && !links.empty()) {
        const int n = m_pData->m_nCopies;
        // One flag per copy, set while the copy still needs storing. Existing rows clear flags
        // first, and what remains set is added as new rows below.
        std::vector<char> pending(std::size_t(n), 1);
        int rows = 0;
        auto allDone = [&](int copy) {
            for (CIDLink* l : links)
                if (!l->IsArrayDone(copy))
                    return false;
            return true;
        };
        auto copyOf = [&](CIDLink* l, int copy) { return l->GetMultiCopy() ? copy : 0; };
        while (rs->IsOpen() && !rs->IsEOF()) {
            if (n == 1 && rows > 0)
                break;
            const int copy = GetMultiCopyIndex();
            // A row whose copy lies outside the table's copies is surplus like a second row of one.
            const bool inRange = copy >= 0 && copy < n;
            if (inRange && pending[std::size_t(copy)] && !anyVarSzDone(copy)) {
                // A refusal by PreEditRecord leaves the row unchanged but still settles the copy,
                // so no duplicate of it is added later.
                bool done = true;
                if (PreEditRecord()) {
                    if (!guard([&] {
                            // Edit must come before the links write, since the recordset compares
                            // against the values held at that moment to find what Update has to
                            // store.
                            rs->Edit();
                            return TRUE;
                        }))
                        return FALSE;
                    for (CIDLink* l : links)
                        l->WriteField(copyOf(l, copy));
                    // An array with values left keeps its copy pending, so a further row can take
                    // the rest.
                    done = allDone(copy);
                    if (PreWriteRecord(FALSE)) {
                        if (!guard([&] { return rs->Update(); }))
                            return FALSE;
                    } else {
                        rs->CancelUpdate();
                    }
                }
                if (done)
                    pending[std::size_t(copy)] = 0;
                if (!guard([&] {
                        rs->MoveNext();
                        return TRUE;
                    }))
                    return FALSE;
            } else {
                Delete(FALSE);
                // A surplus row that could not be deleted is stepped over, or the walk would
                // stay on it for ever.
                if (!rs->IsEOF() && !rs->IsDeleted() && !guard([&] {
                        rs->MoveNext();
                        return TRUE;
                    }))
                    return FALSE;
            }
            ++rows;
        }
        bool adding = rs->IsOpen();
        for (int c = 0; adding && c < n; ++c) {
            if (!pending[std::size_t(c)] || anyVarSzDone(c))
                continue;
            do {
                int value = 0;
                // Turns the copy number into its key value, the reverse of what
                // GetMultiCopyIndex() did for existing rows.
                GetMultiCopyIndex(c, value, FALSE);
                if (!guard([&] {
                        rs->AddNew();
                        return TRUE;
                    }))
                    return FALSE;
                // AddNew starts with null fields, so keys, copy key and links have to be written
                // after it.
                applyKeys();
                if (m_pData->m_pMultiCopyKey)
                    m_pData->m_pMultiCopyKey->SetIntValue(value);
                for (CIDLink* l : links)
                    l->WriteField(copyOf(l, c));
                // A refusal here ends adding for the remaining copies too, not just for this one.
                if (!PreWriteRecord(TRUE)) {
                    rs->CancelUpdate();
                    adding = false;
                    break;
                }
                if (!guard([&] { return rs->Update(); }))
                    return FALSE;
            } while (!allDone(c));
        }
    }
    // Lower tables follow in write order, after this table's rows are stored, and the first
    // failure stops the chain.
    if (bRecursive)
        if (CLinkTable* next = m_pNext[WRITE_ORDER]; next && !next->Write(TRUE))
            return FALSE;
    return TRUE;
}

// Asks whether other tables still point at the current row. The twins do the looking, so the
// referring tables keep their own position, and a query that fails counts as a yes.
bool CLinkTable::hasReferringRows()
{
    CRecordset* rs = Recordset();
    if (!rs || !rs->IsOpen() || rs->IsEOF())
        return false;
    // The delete keys grouped by the table that refers, in declaration order within a group.
    std::map<CLinkTable*, std::pair<std::vector<CSearchKey*>, std::vector<std::string>>> groups;
    for (std::size_t i = 0; i < m_pData->m_deleteKeys.size(); ++i) {
        CSearchKey* k = m_pData->m_deleteKeys[i].get();
        // Keys of one referring table are joined with AND in a single query. Two keys into the
        // same table must therefore match in the same row to block deletion.
        auto& g = groups[k->m_pOwnerTable];
        g.first.push_back(k);
        g.second.push_back(m_pData->m_deleteKeyColumns[i]);
    }
    for (auto& [referring, group] : groups) {
        CLinkTable* twin = referring ? referring->m_pTwin.get() : nullptr;
        CRecordset* twinSet = twin ? twin->Recordset() : nullptr;
        if (!twinSet)
            return true; // cannot look: keep the rows
        const std::string base = twinSet->GetDefaultSQL();
        std::vector<CDBParam> params;
        const std::string sql = base + " " + KeyFilter(base, group.first, group.second, params);
        const BOOL opened = guard([&] {
            if (twinSet->IsOpen())
                twinSet->Close();
            twinSet->m_params = std::move(params);
            return twinSet->Open(CRecordset::dynaset, sql.c_str());
        });
        if (!opened || !twinSet->IsEOF())
            return true;
    }
    return false;
}

BOOL CLinkTable::Delete(BOOL bRecursive)
{
    // Without bRecursive the loop covers this table only. A table that must keep its rows is
    // skipped, and the later ones in the delete order are still handled.
    for (CLinkTable* t = this; t; t = bRecursive ? t->m_pNext[DELETE_ORDER] : nullptr) {
        CRecordset* rs = t->Recordset();
        if (!rs || t->hasReferringRows() || !t->PreDeleteRecord())
            continue;
        // Removes rows from the current one to the end of the set, which is why the filter used to
        // open it matters. MoveNext is required after Delete, because the recordset stays on the
        // deleted row.
        while (rs->IsOpen() && !rs->IsEOF()) {
            if (!t->guard([&] {
                    if (!rs->IsDeleted())
                        rs->Delete();
                    rs->MoveNext();
                    return TRUE;
                }))
                return FALSE;
        }
        // A fresh twin: the old one stays open on the rows it looked at.
        if (t->m_pTwin) {
            // The links and keys are held across the exchange, since the new twin is born with
            // empty data of its own. The reset has to come first, because CreateTwinTable does
            // nothing while a twin exists.
            std::shared_ptr<CLinkTableData> data = t->m_pTwin->m_pData;
            t->m_pTwin.reset();
            t->CreateTwinTable();
            if (t->m_pTwin)
                t->m_pTwin->m_pData = data;
        }
    }
    return TRUE;
}
