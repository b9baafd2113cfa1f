// LinkTable.h -- linked tables: recordsets whose rows hold the records of a box, tied to its
// variables by ID links, selected by keys, chained into read, delete and write orders.
#pragma once

#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include <ledgrid/Ledgrid.h>
#include <odbc/Recordset.h>
#include <ui/Object.h>

class CLinkTable;

/// Adjusts an integer value between record and field; derive and give the runtime class to Connect.
class CTranslateIntValue : public CObject {
    DECLARE_DYNAMIC(CTranslateIntValue)
public:
    /// May change the value going into the record; FALSE keeps it out.
    virtual BOOL OnReadFromDB(int* pValue, const void* pField) = 0;
    virtual void OnWriteToDB(int* pValue, const void* pField) = 0;
};

/// The same for string values.
class CTranslateStrValue : public CObject {
    DECLARE_DYNAMIC(CTranslateStrValue)
public:
    virtual BOOL OnReadFromDB(std::string* pValue, const void* pField) = 0;
    virtual void OnWriteToDB(std::string* pValue, const void* pField) = 0;
};

class CSearchKey;

/// Ties one field of a table to one value of the box's current record. The field is an int,
/// float, std::string or CTime member; the record value an int or a string; a variable-size link
/// moves one array element per row.
class CIDLink {
public:
    enum FieldType { FIELD_INT, FIELD_FLOAT, FIELD_STRING, FIELD_TIME };
    CIDLink(unsigned nVarID, unsigned nValIndex, CLedgrid* pBox, CLinkTable* pTable, void* pField,
            FieldType type, BOOL bIntValue, BOOL bVarSize, const CRuntimeClass* pTranslator);
    virtual ~CIDLink();
    CIDLink(const CIDLink&) = delete;
    CIDLink& operator=(const CIDLink&) = delete;

    virtual BOOL IsValueOf(unsigned nIndex, BOOL bInteger) const;
    /// The field into the record (after a row was read); FALSE when a translator refused.
    virtual BOOL ReadField(int nCopy);
    /// The record value into the field (before a row is written).
    virtual void WriteField(int nCopy);
    /// A record key over this link's field; null for links that cannot make one.
    virtual CSearchKey* CreateRecordKey(void* pVariable, BOOL bQuote);
    virtual void CleanValue();
    virtual void EmptyArray();
    virtual void RewindArray();
    virtual BOOL IsVarSize() const { return m_bVarSize; }
    virtual BOOL IsArrayDone(int nCopy);

    unsigned GetVarID() const { return m_nVarID; }
    void* GetField() const { return m_pField; }
    CMultiCopy* GetMultiCopy() const { return m_pMC; }
    int GetNumCopies() const { return m_nCopies; }

private:
    bool nextElement(int nCopy, int& value, std::string& text);

    unsigned m_nVarID;
    unsigned m_nValIndex;
    CLedgrid::CVarType m_nKind = CLedgrid::VAR_INT;
    void* m_pField;
    CLedgrid* m_pBox;
    CMultiCopy* m_pMC = nullptr;
    CLinkTable* m_pTable;
    int m_nCopies = 1;
    std::unique_ptr<CObject> m_pTranslator;
    FieldType m_nFieldType;
    BOOL m_bIntValue;
    BOOL m_bVarSize;
    std::vector<int> m_readPos; // variable-size links: next element per copy
};

/// One key: a column of the owner table compared with a value.
class CSearchKey {
public:
    enum Kind { SEARCH = 0, RECORD = 1, DELETE_KEY = 2 };
    virtual ~CSearchKey() = default;
    /// The value as SQL literal text; with the quote flag between single quotes, inner quotes
    /// doubled.
    virtual std::string GetValueText() const = 0;
    /// The value as the statement's bound parameter: the type GetValueText's literal has.
    virtual CDBParam GetValueParam() const = 0;
    virtual int GetIntValue() const = 0;
    virtual void SetIntValue(int n) = 0;
    virtual void SaveValue() = 0;
    virtual BOOL HasValueChanged() const = 0;
    /// Search key: the field takes the value; record key: the link writes the record's value into
    /// the field; delete key: nothing.
    virtual void Apply() = 0;

    void* m_pValue = nullptr;
    CLinkTable* m_pUpperTable = nullptr;
    CLinkTable* m_pOwnerTable = nullptr;
    void* m_pField = nullptr;
    int m_bQuote = 0;
    CIDLink* m_pLink = nullptr;
    int m_nKind = SEARCH;
};

class CIntSearchKey : public CSearchKey {
public:
    std::string GetValueText() const override;
    CDBParam GetValueParam() const override;
    int GetIntValue() const override { return *static_cast<int*>(m_pValue); }
    void SetIntValue(int n) override { *static_cast<int*>(m_pValue) = n; }
    void SaveValue() override { m_nSaved = *static_cast<int*>(m_pValue); }
    BOOL HasValueChanged() const override { return *static_cast<int*>(m_pValue) != m_nSaved; }
    void Apply() override;
    int m_nSaved = 0;
};

class CStrSearchKey : public CSearchKey {
public:
    std::string GetValueText() const override;
    CDBParam GetValueParam() const override;
    int GetIntValue() const override;
    void SetIntValue(int n) override { *static_cast<std::string*>(m_pValue) = std::to_string(n); }
    void SaveValue() override { m_strSaved = *static_cast<std::string*>(m_pValue); }
    BOOL HasValueChanged() const override { return *static_cast<std::string*>(m_pValue) != m_strSaved; }
    void Apply() override;
    std::string m_strSaved;
};

/// What a table declares: its links by variable, keys, columns and copies. A twin shares it.
struct CLinkTableData {
    std::map<int, std::vector<std::unique_ptr<CIDLink>>> m_links;
    std::vector<std::string> m_keyColumns;
    std::vector<std::unique_ptr<CSearchKey>> m_keys; // search and record keys, declaration order
    std::vector<CSearchKey*> m_searchKeys;
    std::vector<CSearchKey*> m_recordKeys;
    std::vector<std::string> m_deleteKeyColumns;
    std::vector<std::string> m_searchKeyColumns;
    std::vector<std::unique_ptr<CSearchKey>> m_deleteKeys;
    std::vector<CIDLink*> m_feedingLinks;
    std::map<const void*, std::string> m_columnNames;
    CLinkTable* m_pOwner = nullptr;
    std::string m_strSortList;
    int m_bOpenedOnce = 0;
    int m_nCopies = 1;
    std::unique_ptr<CSearchKey> m_pMultiCopyKey;
    std::string m_strMultiCopyColumn;

    /// Every link in a stable order (by variable ID, then declaration).
    std::vector<CIDLink*> allLinks() const;
};

class CLinkTable {
public:
    enum ORDER_TYPE { READ_ORDER = 0, DELETE_ORDER = 1, WRITE_ORDER = 2 };

    explicit CLinkTable(CLedgrid* pBox);
    virtual BOOL PreWriteRecord(BOOL /*bNew*/) { return TRUE; }
    virtual BOOL PreEditRecord() { return TRUE; }
    virtual ~CLinkTable();
    /// Maps the multi-copy key's column value to the copy index (bKeyToCopy) or back.
    virtual void GetMultiCopyIndex(int& nCopy, int& nKeyValue, BOOL bKeyToCopy);
    /// Shows a database error; by default through the box's ShowMessage.
    virtual void MessageBoxA(const char* lpszText);
    virtual BOOL PreDeleteRecord() { return TRUE; }

    // Two objects would free one data block: a table is never copied.
    CLinkTable(const CLinkTable&) = delete;
    CLinkTable& operator=(const CLinkTable&) = delete;

    CLinkTableData* GetData() const { return m_pData.get(); }
    void SetLedgrid(CLedgrid* pBox) { m_pBox = pBox; }
    CLedgrid* GetLedgrid() const { return m_pBox; }
    BOOL IsPersistent() const { return m_bPersistent; }
    BOOL IsExcludedFromReading() const { return m_bExcluded; }
    CLinkTable* GetTopTableForRead() const { return m_pTop[READ_ORDER]; }
    void SetRequestForReading(BOOL b) { m_bRequestForReading = b; }
    int GetOrderPosition(int nOrder) const { return m_nPos[nOrder]; }
    CLinkTable* GetNextTable(int nOrder) const { return m_pNext[nOrder]; }
    CLinkTable* GetTopTable(int nOrder) const { return m_pTop[nOrder]; }
    CLinkTable* GetTwin() const { return m_pTwin.get(); }
    int GetChainPosition() const { return m_nChainPos; }
    CLinkTable* GetChainHead() const { return m_pChainHead; }
    CLinkTable* GetChainNext() const { return m_pChainNext; }
    /// The table as a recordset.
    CRecordset* Recordset() const;

    CLinkTable& operator>>(CLinkTable* pNext);
    void operator>>(ORDER_TYPE nOrder);
    void SetOrdersIfMissing();
    static CLinkTable* FindPreceding(CLinkTable* pTable, int nOrder);

    CLinkTable* Connect(int nVarID, int& field, int nIndex = 0, int bIntegerValue = 1,
                        const CRuntimeClass* pTranslator = nullptr);
    CLinkTable* Connect(int nVarID, float& field, int nIndex = 0, int bIntegerValue = 1,
                        const CRuntimeClass* pTranslator = nullptr);
    CLinkTable* Connect(int nVarID, std::string& field, int nIndex = 0, int bIntegerValue = 1,
                        const CRuntimeClass* pTranslator = nullptr);
    CLinkTable* Connect(int nVarID, CTime& field, int nIndex = 0, int bIntegerValue = 1,
                        const CRuntimeClass* pTranslator = nullptr);
    BOOL Has(unsigned nVarID, int nIndex, BOOL bInteger) const;
    void DeInitializeRecord();

    BOOL SetSearchKey(int& value, int& field, BOOL bQuote = FALSE);
    BOOL SetSearchKey(std::string& value, std::string& field, BOOL bQuote = TRUE);
    BOOL SetFormalSearchKey(int& value, int* field, BOOL bQuote = FALSE);
    BOOL SetFormalSearchKey(std::string& value, std::string* field, BOOL bQuote = TRUE);
    BOOL SetExternalSearchKey(int* field, BOOL bQuote = FALSE);
    BOOL SetExternalSearchKey(std::string* field, BOOL bQuote = TRUE);
    BOOL SetDeleteKey(int& referring, int& referenced, BOOL bQuote = FALSE);
    BOOL SetDeleteKey(std::string& referring, std::string& referenced, BOOL bQuote = TRUE);
    BOOL SetMultiCopyKey(int& field, int nCopies);
    BOOL SetMultiCopyKey(std::string& field, int nCopies);
    int GetMultiCopyIndex();

    CLinkTable* DeclarePersistent();
    CLinkTable* ExcludeFromReading();
    BOOL HasLazyTableBelow();
    void UpdateTwinData();
    void CheckConsistencyBelow();

    // Record transfer.
    BOOL OpenRecursive(BOOL bFullLoad, const char* lpszSQL);
    BOOL OpenNext(BOOL bForReading, int nOpenMask, BOOL bAllKeys);
    BOOL OpenFromParent(BOOL bForReading, BOOL bAllKeys);
    BOOL Find(BOOL bForReading);
    BOOL IsEOFRecursive();
    BOOL IsEOFEssential();
    BOOL MoveNextRecursive(CLinkTable** ppMoved, int* pbNewRecord);
    BOOL Read(BOOL bRecursive);
    BOOL Write(BOOL bRecursive);
    BOOL Delete(BOOL bRecursive);
    void ResetVarSzArrays(BOOL bEmpty);
    /// The filter text the keys give after `text` (empty without keys): one "?" per key, whose
    /// value is appended to `params`.
    static std::string KeyFilter(const std::string& text, const std::vector<CSearchKey*>& keys,
                                 const std::vector<std::string>& columns, std::vector<CDBParam>& params);

protected:
    CLinkTable();
    BOOL IsRequestForReading() const;

private:
    CLinkTable* connect(int nVarID, void* field, CIDLink::FieldType type, int nIndex, int bIntegerValue,
                        const CRuntimeClass* pTranslator);
    CLinkTable* FindTableBelow(const void* pField);
    BOOL BelongsToUpperTable(const void* pField, ORDER_TYPE nOrder, CLinkTable** ppTable);
    BOOL holds(const void* pField) const;
    std::string ColumnName(const void* pField);
    BOOL fileKey(std::unique_ptr<CSearchKey> key);
    BOOL setExternal(void* field, BOOL bQuote);
    template <class Key, class T>
    BOOL setSearch(T& value, T* field, BOOL bQuote, bool formal);
    template <class Key, class T>
    BOOL setDelete(T& referring, T& referenced, BOOL bQuote);
    template <class Key, class T>
    BOOL setMultiCopy(T& field, int nCopies);
    void CreateTwinTable();
    void applyKeys();
    bool anyVarSzDone(int nCopy);
    bool hasReferringRows();
    void WriteToPersistentTables();
    // Runs a database step; a database error shows its text, a memory error "Out of memory".
    template <class Fn>
    BOOL guard(Fn&& fn)
    {
        try {
            return fn() ? TRUE : FALSE;
        } catch (const CDBException& e) {
            MessageBoxA(e.m_strError.c_str());
        } catch (const CMemoryException&) {
            MessageBoxA("Out of memory");
        } catch (const std::bad_alloc&) {
            MessageBoxA("Out of memory");
        }
        return FALSE;
    }

    std::shared_ptr<CLinkTableData> m_pData;
    CLedgrid* m_pBox = nullptr;
    int m_nPos[3] = {-1, -1, -1};
    int m_nChainPos = -1;
    int m_bPersistent = 0;
    CLinkTable* m_pNext[3] = {nullptr, nullptr, nullptr};
    CLinkTable* m_pTop[3] = {nullptr, nullptr, nullptr};
    CLinkTable* m_pChainNext = nullptr;
    CLinkTable* m_pChainHead = nullptr;
    int m_bExcluded = 0;
    int m_bRequestForReading = 0;
    std::unique_ptr<CLinkTable> m_pTwin;
};
