// LinkTable.cpp -- declaring linked tables: orders, fields, keys, persistence and twins.
#include <ledgrid/LinkTable.h>

#include <algorithm>

// Builds the in-memory description that later transfers follow. Tables are chained into a read, a
// write and a delete order, box variables are linked to recordset fields, and keys are filed with
// the column names their recordsets report. Links, keys and columns sit in a CLinkTableData, which
// a table shares with its twin, a second recordset object of the same class. The read order should
// come first, because key lookup, persistence and twin updates walk it, and missing orders are
// copied from it.
std::vector<CIDLink*> CLinkTableData::allLinks() const
{
    std::vector<CIDLink*> links;
    for (const auto& [id, list] : m_links)
        for (const auto& l : list)
            links.push_back(l.get());
    return links;
}

// A box given here is told of the table at once. With a null box the table still works as an
// object, but connect makes no links for it.
CLinkTable::CLinkTable(CLedgrid* pBox) : m_pData(std::make_shared<CLinkTableData>()), m_pBox(pBox)
{
    m_pData->m_pOwner = this;
    if (pBox)
        pBox->AddLinkTable(this);
}

// CreateObject uses this constructor for a twin, so the box is not told of it; CreateTwinTable
// sets the box pointer afterwards.
CLinkTable::CLinkTable() : m_pData(std::make_shared<CLinkTableData>())
{
    m_pData->m_pOwner = this;
}

CLinkTable::~CLinkTable() = default;

// The cast goes sideways from the table to the recordset of the same object, so it yields null
// when the concrete class does not also derive from CRecordset. Callers have to test for that.
CRecordset* CLinkTable::Recordset() const
{
    return dynamic_cast<CRecordset*>(const_cast<CLinkTable*>(this));
}

void CLinkTable::MessageBoxA(const char* lpszText)
{
    if (m_pBox)
        m_pBox->ShowMessage(lpszText, 0);
}

// The flag lives on the first table of the read order, where OpenRecursive raises it around its
// own open. Without a read order the answer is FALSE.
BOOL CLinkTable::IsRequestForReading() const
{
    return m_pTop[READ_ORDER] && m_pTop[READ_ORDER]->m_bRequestForReading;
}

// ---- orders ----

CLinkTable& CLinkTable::operator>>(CLinkTable* pNext)
{
    // In a >> &b >> &c >> READ_ORDER the first step makes a the head at position 0, then b gets 1
    // and c gets 2. Each step returns the next table, so the closing order operator runs on c and
    // finds a through the head pointer.
    if (!m_pChainHead) {
        m_pChainHead = this;
        if (pNext && m_nChainPos == -1)
            m_nChainPos = 0;
    }
    if (!pNext)
        return *this;
    pNext->m_pChainHead = m_pChainHead;
    pNext->m_nChainPos = m_nChainPos + 1;
    m_pChainNext = pNext;
    // Twins are made only while no read order exists, so chaining the same tables again for
    // another order does not ask for them again.
    if (!m_pTop[READ_ORDER]) {
        CreateTwinTable();
        pNext->CreateTwinTable();
    }
    return *pNext;
}

void CLinkTable::operator>>(ORDER_TYPE nOrder)
{
    // A table used alone, without a preceding chain step, becomes a chain of one at position 0.
    if (!m_pChainHead) {
        m_pChainHead = this;
        m_nChainPos = 0;
    }
    CLinkTable* head = m_pChainHead;
    for (CLinkTable* p = head; p; p = p->m_pChainNext) {
        // Every table in the chain learns the head, its successor and its position for this order.
        // The temporary chain can then be reused for another order without disturbing these
        // entries.
        p->m_pTop[nOrder] = head;
        p->m_pNext[nOrder] = p->m_pChainNext;
        p->m_nPos[nOrder] = p->m_nChainPos;
    }
    if (m_pBox)
        m_pBox->SetTopTable(nOrder, head);
    // The chain is spent once the read order exists.
    std::vector<CLinkTable*> readTables;
    // The walk follows the read order, so a chain closed before that order exists keeps its links.
    // Position -1 lets the next chain start counting at 0 again.
    for (CLinkTable* p = m_pTop[READ_ORDER]; p; p = p->m_pNext[READ_ORDER])
        readTables.push_back(p);
    for (CLinkTable* p : readTables) {
        p->m_pChainHead = nullptr;
        p->m_pChainNext = nullptr;
        p->m_nChainPos = -1;
    }
}

// Needs the read order in place, since a missing delete or write order takes over its successor
// links from this table downwards. An order that already has a top is left as declared.
void CLinkTable::SetOrdersIfMissing()
{
    for (int order : {DELETE_ORDER, WRITE_ORDER}) {
        if (m_pTop[order])
            continue;
        m_pTop[order] = this;
        for (CLinkTable* p = this; p; p = p->m_pNext[READ_ORDER])
            p->m_pNext[order] = p->m_pNext[READ_ORDER];
        if (m_pBox)
            m_pBox->SetTopTable(order, this);
    }
}

// Links run forward only, so the predecessor is found by walking from the top. For a, b, c the
// answer for c is b and for a it is null. A table the walk never meets gets the last table of the
// chain instead.
CLinkTable* CLinkTable::FindPreceding(CLinkTable* pTable, int nOrder)
{
    if (!pTable || nOrder < 0 || nOrder > 2)
        return nullptr;
    CLinkTable* top = pTable->m_pTop[nOrder];
    if (top == pTable)
        return nullptr;
    CLinkTable* last = nullptr;
    for (CLinkTable* p = top; p; p = p->m_pNext[nOrder]) {
        if (p->m_pNext[nOrder] == pTable)
            return p;
        last = p;
    }
    return last;
}

// ---- fields ----

BOOL CLinkTable::holds(const void* pField) const
{
    // Bound field indexes start at 1, so anything below that means the address is not a field of
    // this recordset.
    CRecordset* rs = Recordset();
    return rs && rs->GetBoundFieldIndex(pField) > 0;
}

// The Connect overloads end here, differing only in the field type they pass. A refused link also
// returns this, so chained calls go on and the caller cannot tell from the result that nothing was
// linked.
CLinkTable* CLinkTable::connect(int nVarID, void* field, CIDLink::FieldType type, int nIndex,
                                int bIntegerValue, const CRuntimeClass* pTranslator)
{
    if (!m_pBox)
        return this;
    const unsigned id = unsigned(nVarID);
    // A variable the box never declared gets no link.
    if (!m_pBox->IsDeclared(id))
        return this;
    CLedgrid::CVarType kind = CLedgrid::VAR_INT;
    m_pBox->GetResourceID(id, &kind);
    const bool varSize = kind == CLedgrid::VAR_VARSZ_INT || kind == CLedgrid::VAR_VARSZ_STRING;
    // The variable's kind decides whether values are integers; bIntegerValue counts only for
    // VAR_VIRTUAL. A VAR_VARSZ_STRING stays a string even when the argument is 1.
    const bool intValue = kind == CLedgrid::VAR_INT || kind == CLedgrid::VAR_VARSZ_INT ||
                          (kind == CLedgrid::VAR_VIRTUAL && bIntegerValue);
    if (type == CIDLink::FIELD_TIME && !intValue)
        return this; // a time cannot be a string value
    // The link is appended, so one variable may feed several fields, told apart by nIndex and
    // value type in Has.
    m_pData->m_links[nVarID].push_back(std::make_unique<CIDLink>(id, unsigned(nIndex), m_pBox, this, field,
                                                                 type, intValue, varSize, pTranslator));
    return this;
}

CLinkTable* CLinkTable::Connect(int nVarID, int& field, int nIndex, int bIntegerValue, const CRuntimeClass* p)
{
    return connect(nVarID, &field, CIDLink::FIELD_INT, nIndex, bIntegerValue, p);
}

CLinkTable* CLinkTable::Connect(int nVarID, float& field, int nIndex, int bIntegerValue,
                                const CRuntimeClass* p)
{
    return connect(nVarID, &field, CIDLink::FIELD_FLOAT, nIndex, bIntegerValue, p);
}

CLinkTable* CLinkTable::Connect(int nVarID, std::string& field, int nIndex, int bIntegerValue,
                                const CRuntimeClass* p)
{
    return connect(nVarID, &field, CIDLink::FIELD_STRING, nIndex, bIntegerValue, p);
}

CLinkTable* CLinkTable::Connect(int nVarID, CTime& field, int nIndex, int bIntegerValue,
                                const CRuntimeClass* p)
{
    return connect(nVarID, &field, CIDLink::FIELD_TIME, nIndex, bIntegerValue, p);
}

BOOL CLinkTable::Has(unsigned nVarID, int nIndex, BOOL bInteger) const
{
    auto it = m_pData->m_links.find(int(nVarID));
    if (it == m_pData->m_links.end())
        return FALSE;
    for (const auto& l : it->second)
        if (l->IsValueOf(unsigned(nIndex), bInteger))
            return TRUE;
    return FALSE;
}

// Persistent tables keep their values here; only the links of the others are cleaned.
void CLinkTable::DeInitializeRecord()
{
    if (m_bPersistent)
        return;
    for (CIDLink* l : m_pData->allLinks())
        l->CleanValue();
}

// ---- keys ----

CLinkTable* CLinkTable::FindTableBelow(const void* pField)
{
    // Fields are recognised by address, and the search includes this table itself.
    for (CLinkTable* p = this; p; p = p->m_pNext[READ_ORDER])
        if (p->holds(pField))
            return p;
    return nullptr;
}

BOOL CLinkTable::BelongsToUpperTable(const void* pField, ORDER_TYPE nOrder, CLinkTable** ppTable)
{
    // The owner is looked up along the read order, whichever order is asked about; only the
    // positions compared come from nOrder. With this table at 2, a field owned at 0 gives TRUE,
    // while one owned at 2 or at a negative position gives FALSE.
    CLinkTable* top = m_pTop[READ_ORDER] ? m_pTop[READ_ORDER] : this;
    CLinkTable* t = top->FindTableBelow(pField);
    if (!t || t->m_nPos[nOrder] < 0 || t->m_nPos[nOrder] >= m_nPos[nOrder])
        return FALSE;
    if (ppTable)
        *ppTable = t;
    return TRUE;
}

std::string CLinkTable::ColumnName(const void* pField)
{
    CRecordset* rs = Recordset();
    if (!rs)
        return {};
    // Column names come from an open recordset, so the first request opens it. The flag is set
    // before the attempt, so a failed open is not tried again and later calls end at the IsOpen
    // test.
    if (!m_pData->m_bOpenedOnce) {
        m_pData->m_bOpenedOnce = 1;
        if (!guard([&] { return rs->Open(); }))
            return {};
    }
    if (!rs->IsOpen())
        return {};
    const int index = rs->GetBoundFieldIndex(pField);
    if (index < 1)
        return {};
    CODBCFieldInfo info;
    if (!guard([&] {
            // GetBoundFieldIndex counts from 1 but GetODBCFieldInfo from 0, hence the subtraction.
            rs->GetODBCFieldInfo(short(index - 1), info);
            return TRUE;
        }))
        return {};
    return info.m_strName;
}

// Takes ownership of the key and files it by kind, or destroys it and returns FALSE when no column
// name can be found. The column is asked of the owner table, which for a delete key is usually not
// the table that stores it.
BOOL CLinkTable::fileKey(std::unique_ptr<CSearchKey> key)
{
    CLinkTable* owner = key->m_pOwnerTable ? key->m_pOwnerTable : this;
    const std::string column = owner->ColumnName(key->m_pField);
    if (column.empty())
        return FALSE;
    m_pData->m_columnNames[key->m_pField] = column;
    CLinkTableData& d = *m_pData;
    switch (key->m_nKind) {
    case CSearchKey::SEARCH:
        // Key and column lists must grow together, because KeyFilter pairs them by index. The raw
        // pointer is taken before the move and stays valid, as moving a unique_ptr does not move
        // the key.
        d.m_searchKeys.push_back(key.get());
        d.m_searchKeyColumns.push_back(column);
        d.m_keyColumns.push_back(column);
        d.m_keys.push_back(std::move(key));
        break;
    case CSearchKey::RECORD:
        // Record key columns build up a sort list such as "A, B", which OpenFromParent hands to
        // the recordset.
        if (!d.m_strSortList.empty())
            d.m_strSortList += ", ";
        d.m_strSortList += column;
        d.m_recordKeys.push_back(key.get());
        d.m_keyColumns.push_back(column);
        d.m_keys.push_back(std::move(key));
        break;
    default:
        // Delete keys stay out of m_keys, so neither applyKeys nor the opening filters touch them;
        // hasReferringRows reads them.
        d.m_deleteKeyColumns.push_back(column);
        d.m_deleteKeys.push_back(std::move(key));
        break;
    }
    return TRUE;
}

// The value is the field that supplies the key and the field is this table's own column. A formal
// key skips the search for the supplying table, so m_pUpperTable is not set here and
// CheckConsistencyBelow will not match it to a table above.
template <class Key, class T>
BOOL CLinkTable::setSearch(T& value, T* field, BOOL bQuote, bool formal)
{
    auto key = std::make_unique<Key>();
    key->m_pValue = &value;
    key->m_pField = field;
    key->m_pOwnerTable = this;
    key->m_bQuote = bQuote;
    key->m_nKind = CSearchKey::SEARCH;
    CLinkTable* upper = nullptr;
    if (!formal && BelongsToUpperTable(&value, READ_ORDER, &upper))
        key->m_pUpperTable = upper;
    return fileKey(std::move(key));
}

BOOL CLinkTable::SetSearchKey(int& value, int& field, BOOL bQuote)
{
    return setSearch<CIntSearchKey>(value, &field, bQuote, false);
}

BOOL CLinkTable::SetSearchKey(std::string& value, std::string& field, BOOL bQuote)
{
    return setSearch<CStrSearchKey>(value, &field, bQuote, false);
}

BOOL CLinkTable::SetFormalSearchKey(int& value, int* field, BOOL bQuote)
{
    return field && setSearch<CIntSearchKey>(value, field, bQuote, true);
}

BOOL CLinkTable::SetFormalSearchKey(std::string& value, std::string* field, BOOL bQuote)
{
    return field && setSearch<CStrSearchKey>(value, field, bQuote, true);
}

BOOL CLinkTable::setExternal(void* field, BOOL bQuote)
{
    // The field's own link builds the key, so the field must have been connected beforehand.
    CIDLink* link = nullptr;
    for (CIDLink* l : m_pData->allLinks())
        if (l->GetField() == field) {
            link = l;
            break;
        }
    // A field without a link, or whose link makes no key, cannot select records.
    std::unique_ptr<CSearchKey> key(link ? link->CreateRecordKey(field, bQuote) : nullptr);
    if (!key)
        return FALSE;
    // This table and those before it in the read order become persistent. With this table at
    // position 1, positions 0 and 1 are marked and 2 is left alone.
    for (CLinkTable* p = m_pTop[READ_ORDER]; p && p->m_nPos[READ_ORDER] <= m_nPos[READ_ORDER];
         p = p->m_pNext[READ_ORDER])
        p->m_bPersistent = 1;
    if (!m_pTop[READ_ORDER])
        m_bPersistent = 1;
    return fileKey(std::move(key));
}

BOOL CLinkTable::SetExternalSearchKey(int* field, BOOL bQuote)
{
    return setExternal(field, bQuote);
}

BOOL CLinkTable::SetExternalSearchKey(std::string* field, BOOL bQuote)
{
    return setExternal(field, bQuote);
}

// Called on the table being referred to. The key is stored here, though its field and column
// belong to the referring table, which must be in the same read order or the call fails.
template <class Key, class T>
BOOL CLinkTable::setDelete(T& referring, T& referenced, BOOL bQuote)
{
    CLinkTable* top = m_pTop[READ_ORDER] ? m_pTop[READ_ORDER] : this;
    CLinkTable* owner = top->FindTableBelow(&referring);
    if (!owner)
        return FALSE;
    auto key = std::make_unique<Key>();
    key->m_pValue = &referenced;
    key->m_pField = &referring;
    key->m_pOwnerTable = owner;
    key->m_pUpperTable = this;
    key->m_bQuote = bQuote;
    key->m_nKind = CSearchKey::DELETE_KEY;
    return fileKey(std::move(key));
}

BOOL CLinkTable::SetDeleteKey(int& referring, int& referenced, BOOL bQuote)
{
    return setDelete<CIntSearchKey>(referring, referenced, bQuote);
}

BOOL CLinkTable::SetDeleteKey(std::string& referring, std::string& referenced, BOOL bQuote)
{
    return setDelete<CStrSearchKey>(referring, referenced, bQuote);
}

template <class Key, class T>
BOOL CLinkTable::setMultiCopy(T& field, int nCopies)
{
    auto key = std::make_unique<Key>();
    key->m_pValue = &field;
    key->m_pField = &field;
    key->m_pOwnerTable = this;
    key->m_pUpperTable = this;
    const std::string column = ColumnName(&field);
    m_pData->m_pMultiCopyKey = std::move(key);
    // Zero or negative counts become 1, so loops over the copies run at least once.
    m_pData->m_nCopies = nCopies > 0 ? nCopies : 1;
    m_pData->m_strMultiCopyColumn = column;
    return !column.empty();
}

BOOL CLinkTable::SetMultiCopyKey(int& field, int nCopies)
{
    return setMultiCopy<CIntSearchKey>(field, nCopies);
}

BOOL CLinkTable::SetMultiCopyKey(std::string& field, int nCopies)
{
    return setMultiCopy<CStrSearchKey>(field, nCopies);
}

// The default mapping is the identity: key value 3 means copy 3 and back. With a single copy
// neither argument is changed.
void CLinkTable::GetMultiCopyIndex(int& nCopy, int& nKeyValue, BOOL bKeyToCopy)
{
    if (m_pData->m_nCopies <= 1)
        return;
    if (bKeyToCopy)
        nCopy = nKeyValue;
    else
        nKeyValue = nCopy;
}

int CLinkTable::GetMultiCopyIndex()
{
    if (!m_pData->m_pMultiCopyKey)
        return 0;
    // The start value matters: with one copy the conversion leaves it alone, so the index is 0
    // whatever the key field holds.
    int copy = 0;
    int value = m_pData->m_pMultiCopyKey->GetIntValue();
    GetMultiCopyIndex(copy, value, TRUE);
    return copy;
}

// ---- persistence, analysis, twins ----

CLinkTable* CLinkTable::DeclarePersistent()
{
    // The mark travels upwards by recursion: declaring c in a, b, c also marks b and a, and stops
    // at a, which has no predecessor.
    m_bPersistent = 1;
    if (CLinkTable* before = FindPreceding(this, READ_ORDER))
        before->DeclarePersistent();
    return this;
}

CLinkTable* CLinkTable::ExcludeFromReading()
{
    m_bExcluded = 1;
    return this;
}

BOOL CLinkTable::HasLazyTableBelow()
{
    // The search starts at the first table of the read order when there is one, not at this table.
    for (CLinkTable* p = m_pTop[READ_ORDER] ? m_pTop[READ_ORDER] : this; p; p = p->m_pNext[READ_ORDER])
        if (!p->m_bPersistent && !p->m_bExcluded)
            return TRUE;
    return FALSE;
}

// Twins take over the links and keys of their originals, and because the data is shared, keys
// filed later reach them too.
void CLinkTable::UpdateTwinData()
{
    std::vector<CLinkTable*> tables;
    for (CLinkTable* p = this; p; p = p->m_pNext[READ_ORDER])
        tables.push_back(p);
    for (auto it = tables.rbegin(); it != tables.rend(); ++it)
        if ((*it)->m_pTwin)
            (*it)->m_pTwin->m_pData = (*it)->m_pData; // shared: the twin owns none of it
}

// Looks for search keys whose value comes from a field in a table above. If that field is no key
// there, its link joins the upper table's feeding links, which applyKeys writes so that the lower
// table finds its key value.
void CLinkTable::CheckConsistencyBelow()
{
    for (CLinkTable* t = this; t; t = t->m_pNext[READ_ORDER])
        for (CLinkTable* u = t->m_pNext[READ_ORDER]; u; u = u->m_pNext[READ_ORDER])
            for (CSearchKey* k : u->m_pData->m_searchKeys) {
                if (k->m_pUpperTable != t)
                    continue;
                const auto& tk = t->m_pData->m_keys;
                if (std::any_of(tk.begin(), tk.end(),
                                [&](const auto& own) { return own->m_pField == k->m_pValue; }))
                    break;
                for (CIDLink* l : t->m_pData->allLinks())
                    if (l->GetField() == k->m_pValue) {
                        auto& feeding = t->m_pData->m_feedingLinks;
                        // Several lower tables may depend on the same field; the test keeps its
                        // link from being listed twice.
                        if (std::find(feeding.begin(), feeding.end(), l) == feeding.end())
                            feeding.push_back(l);
                        break;
                    }
            }
}

void CLinkTable::CreateTwinTable()
{
    if (m_pTwin)
        return;
    CRecordset* rs = Recordset();
    if (!rs)
        return;
    CObject* made = rs->GetRuntimeClass()->CreateObject();
    auto* twin = dynamic_cast<CLinkTable*>(made);
    // A class that creates no object, or one that is not a linked table, leaves this table without
    // a twin. hasReferringRows then has to assume that referring rows exist.
    if (!twin) {
        delete made;
        return;
    }
    m_pTwin.reset(twin);
    twin->m_pBox = m_pBox;
    // The twin reads the same data source through the same connection.
    if (CRecordset* twinSet = twin->Recordset())
        twinSet->m_pDatabase = rs->m_pDatabase;
}
