// LedgridTables.cpp -- the default hooks that read, write and delete records through the box's
// linked tables, and the first-record adjustment against the database.
#include "LedgridStore.h"

#include <ledgrid/LinkTable.h>

#include <cstring>

namespace {

// One record's changes commit together or not at all.
class Transaction {
public:
    // Finds the database through the table's recordset and begins a transaction on it. A null
    // table, a missing recordset or a closed database leaves the object inactive.
    explicit Transaction(CLinkTable* table)
    {
        CRecordset* rs = table ? table->Recordset() : nullptr;
        m_db = rs ? rs->m_pDatabase : nullptr;
        // When a transaction is already running, none is begun here, so the outer one keeps the
        // decision to commit or roll back.
        if (m_db && m_db->IsOpen() && !m_db->IsInTransaction())
            m_active = m_db->BeginTrans();
        else
            m_db = nullptr;
    }
    BOOL finish(BOOL ok)
    {
        // Without a transaction of its own, the object passes the caller's result through
        // unchanged.
        if (!m_active)
            return ok;
        // Cleared before the commit or rollback so that the destructor does not roll back a second
        // time.
        m_active = FALSE;
        if (ok)
            return m_db->CommitTrans();
        m_db->Rollback();
        return FALSE;
    }
    ~Transaction()
    {
        // Covers the ways out of a scope that never reach finish(), such as an exception.
        if (m_active)
            m_db->Rollback();
    }

private:
    CDatabase* m_db = nullptr;
    BOOL m_active = FALSE;
};

} // namespace

BOOL CLedgrid::ReadCurRecord(CLinkTable* pTable)
{
    // One record may span several rows: after the first read, the loop steps through the rows and
    // reads the table that moved, until a new record begins, the data ends or no table has moved.
    if (!pTable || !pTable->Read(TRUE))
        return FALSE;
    for (;;) {
        CLinkTable* moved = nullptr;
        int newRecord = FALSE;
        if (!pTable->MoveNextRecursive(&moved, &newRecord))
            return FALSE;
        if (newRecord || pTable->IsEOFRecursive() || !moved)
            return TRUE;
        if (!moved->Read(TRUE))
            return FALSE;
    }
}

BOOL CLedgrid::InitRecordNamesList(CLedgridWnd*, std::vector<std::string>* pNames)
{
    // The code in this file uses slot 0 for finding and reading, slot 1 for deleting and slot 2
    // for writing. An empty slot 0 means that there is no database work, which counts as success.
    CLinkTable* top = m_pTopTables[0];
    if (!top)
        return TRUE;
    if (!top->OpenRecursive(IsInFullLoadMode(), nullptr)) {
        OnDBError();
        return FALSE;
    }
    // The loop does not move the cursor itself, so its progress depends on ReadRecord.
    while (!top->IsEOFRecursive()) {
        // Copied before the read, so that a change to the name variable during ReadRecord cannot
        // alter the name stored below.
        const std::string name = m_pNameVar ? *m_pNameVar : std::string();
        int skipped = FALSE;
        if (!ReadRecord(top, &skipped, &name)) {
            OnDBError();
            return FALSE;
        }
        if (!skipped)
            pNames->push_back(name);
    }
    return TRUE;
}

BOOL CLedgrid::InitValuesForRecord(CLedgridWnd*, std::string&, const CInitType* pInit)
{
    CLinkTable* top = m_pTopTables[0];
    if (!pInit || !pInit->m_bRead || !top)
        return TRUE;
    if (!top->Find(TRUE) || !ReadCurRecord(top)) {
        OnDBError();
        return FALSE;
    }
    return TRUE;
}

BOOL CLedgrid::StoreItem(CLedgridWnd*, std::string&, int)
{
    CLinkTable* top = m_pTopTables[0];
    if (!top)
        return TRUE;
    Transaction trans(top);
    // The order matters: the record is located first, then prepared, then written. A failing step
    // skips the later ones and makes finish() roll back.
    BOOL ok = top->Find(FALSE) && PreWriteToODBC();
    if (ok && m_pTopTables[2])
        ok = m_pTopTables[2]->Write(TRUE);
    return trans.finish(ok);
}

BOOL CLedgrid::OnRemoveItem(CLedgridWnd*, const char*, int bNotInDatabase)
{
    CLinkTable* top = m_pTopTables[0];
    // A record that was never in the database has nothing to delete there.
    if (bNotInDatabase || !top)
        return TRUE;
    Transaction trans(top);
    BOOL ok = top->Find(FALSE);
    if (ok && m_pTopTables[1])
        ok = m_pTopTables[1]->Delete(TRUE);
    return trans.finish(ok);
}

BOOL CLedgrid::IsLazyID(unsigned nVarID, int nValIndex, int bInt)
{
    // One persistent table that takes part in reading and holds the value is enough to make it not
    // lazy.
    for (CLinkTable* t : m_linkTables)
        if (t->IsPersistent() && !t->IsExcludedFromReading() && t->Has(nVarID, nValIndex, bInt))
            return FALSE;
    return TRUE;
}

void CLedgrid::AnalyzeTables()
{
    CLinkTable* top = m_pTopTables[0];
    if (!top)
        return;
    top->SetOrdersIfMissing();
    top->UpdateTwinData();
    if (top->HasLazyTableBelow())
        m_bLazy = 1;
    top->CheckConsistencyBelow();
}

void CLedgrid::UndoFullInitialization(CComboRecord& rec)
{
    {
        // The inner scope ends the access to the record before its loaded flag is cleared.
        CModifiedRecordAccess access(this, rec, -1);
        for (CLinkTable* t : m_linkTables)
            t->DeInitializeRecord();
    }
    rec.m_bFullyLoaded = 0;
}

BOOL CLedgrid::AdjustFirstRecord(int bWithSubs)
{
    BOOL any = FALSE;
    // The call stands before "|| any" so that the short circuit cannot skip the remaining
    // sub-boxes once one has reported a change.
    if (bWithSubs)
        for (int i = 0; i < GetNumSubBoxes(); ++i)
            any = GetSubBox(i)->AdjustFirstRecord(TRUE) || any;
    // Members carry the exchange with OnFindRecord: m_bAdjusting asks it to adjust, and
    // m_bAdjustResult brings in the sub-boxes' result and takes back the final one.
    m_bAdjustResult = any;
    m_bAdjusting = 1;
    unsigned start = 0;
    SearchRecord(&start, 0, 0, nullptr, nullptr, 0, 0, 0, 0, 0, 0, nullptr, nullptr, 0, 0, 0, 0);
    m_bAdjusting = 0;
    return m_bAdjustResult;
}

BOOL CLedgrid::OnFindRecord(std::string&, int&, int)
{
    if (!m_bAdjusting)
        return TRUE;
    // Cleared at once so that later calls during the same search return without adjusting again.
    m_bAdjusting = 0;
    // A changed sub-box is reason enough to adjust, so the comparison with the database is
    // skipped.
    if (m_bAdjustResult) {
        OnAdjustRecord();
        return TRUE;
    }
    CLinkTable* top = m_pTopTables[0];
    if (!top || GetTotNumItems() == 0)
        return TRUE;
    CComboRecord& first = *m_pStore->records[0];
    // The first call measures and the second fills the buffer. This image is what the freshly read
    // record is compared with.
    std::vector<unsigned char> copyA(std::size_t(recordBytes(first, nullptr, TRUE)));
    recordBytes(first, copyA.data(), TRUE);
    const CComboRecord saved = first;
    if (!top->Find(FALSE) || top->IsEOFEssential()) {
        m_bAdjustResult = FALSE;
        return TRUE;
    }
    if (IsAdjustRequired() == 1) {
        OnAdjustRecord();
        m_bAdjustResult = TRUE;
        return TRUE;
    }
    SaveValuesOnAdjustRecord(TRUE);
    {
        // The read lands in the stored first record itself; the saved copy puts the old values
        // back before the decision.
        CModifiedRecordAccess access(this, first, 0);
        top->Read(TRUE);
    }
    SaveValuesOnAdjustRecord(FALSE);
    std::vector<unsigned char> copyB(std::size_t(recordBytes(first, nullptr, TRUE)));
    recordBytes(first, copyB.data(), TRUE);
    first = saved;
    // Comparing the shared length is enough: with the header, the first word is the block's size,
    // so images of different length already differ in their first four bytes.
    const std::size_t n = std::min(copyA.size(), copyB.size());
    if (std::memcmp(copyA.data(), copyB.data(), n) != 0) {
        CModifiedRecordAccess access(this, first, 0);
        OnAdjustRecord();
        m_bAdjustResult = TRUE;
    } else {
        m_bAdjustResult = FALSE;
    }
    return TRUE;
}
