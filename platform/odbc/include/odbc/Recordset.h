// Recordset.h -- the class library's ODBC classes over unixODBC: a database connection, a
// recordset whose bound members hold one row, and the database exception.
#pragma once

#include <ctime>
#include <exception>
#include <memory>
#include <string>
#include <variant>
#include <vector>

#include <ui/Object.h>
#include <ui/Types.h>

/// A database error: the driver's diagnostic records, one per line, in `m_strError`.
class CDBException : public std::exception {
public:
    CDBException(short nRetCode, std::string strError) : m_nRetCode(nRetCode), m_strError(std::move(strError))
    { }
    const char* what() const noexcept override { return m_strError.c_str(); }
    void Delete() { }
    short m_nRetCode;
    std::string m_strError;
};

/// Out of memory inside a database operation.
class CMemoryException : public std::exception {
public:
    const char* what() const noexcept override { return "Out of memory"; }
    void Delete() { }
};

/// A moment as seconds since 1970 (UTC).
class CTime {
public:
    CTime() = default;
    explicit CTime(std::time_t t) : m_time(t) { }
    std::time_t GetTime() const { return m_time; }
    bool operator==(const CTime& o) const { return m_time == o.m_time; }

private:
    std::time_t m_time = 0;
};

/// One connection. Statements run in auto-commit mode except between BeginTrans and
/// CommitTrans or Rollback.
class CDatabase {
public:
    CDatabase();
    virtual ~CDatabase();
    CDatabase(const CDatabase&) = delete;
    CDatabase& operator=(const CDatabase&) = delete;

    /// Connects with an ODBC connect string ("DRIVER=...;Database=..."); throws CDBException.
    BOOL OpenEx(const char* lpszConnectString, unsigned dwOptions = 0);
    void Close();
    BOOL IsOpen() const;
    BOOL BeginTrans();
    BOOL CommitTrans();
    BOOL Rollback();
    BOOL IsInTransaction() const { return m_bInTrans; }
    /// Runs a statement without results; throws CDBException.
    void ExecuteSQL(const char* lpszSQL);

    void* m_hdbc = nullptr;

private:
    BOOL m_bInTrans = FALSE;
};

/// What the driver says of one column of a result set.
struct CODBCFieldInfo {
    std::string m_strName;
    short m_nSQLType = 0;
    unsigned long m_nPrecision = 0;
    short m_nScale = 0;
    short m_nNullability = 0;
};

class CRecordset;

/// The bound members of a recordset as DoFieldExchange names them.
class CFieldExchange {
public:
    enum Kind { Int, Text, Single, Date };
    struct Field {
        std::string column; // as named in DoFieldExchange, brackets included
        Kind kind;
        void* address;
    };
    std::vector<Field> fields;
};

void RFX_Int(CFieldExchange* pFX, const char* szName, int& value);
void RFX_Text(CFieldExchange* pFX, const char* szName, std::string& value);
void RFX_Single(CFieldExchange* pFX, const char* szName, float& value);
void RFX_Date(CFieldExchange* pFX, const char* szName, CTime& value);

inline constexpr unsigned AFX_DB_USE_DEFAULT_TYPE = 0xFFFFFFFF;

/// A value bound to one "?" of the statement that Open runs.
using CDBParam = std::variant<long long, std::string>;

/// A result set held row by row in its bound members. The rows are read at Open (the driver's
/// cursors are static), each with its row id, so Edit, AddNew and Delete run as searched
/// statements on the table the default SQL names, with every value a bound parameter.
class CRecordset : public CObject {
    DECLARE_DYNAMIC(CRecordset)
public:
    enum OpenType { dynaset = 0, snapshot = 1, dynamic = 2, forwardOnly = 3 };

    explicit CRecordset(CDatabase* pDatabase = nullptr);
    ~CRecordset() override;
    CRecordset(const CRecordset&) = delete;
    CRecordset& operator=(const CRecordset&) = delete;

    virtual std::string GetDefaultConnect() { return {}; }
    virtual std::string GetDefaultSQL() { return {}; }
    virtual void DoFieldExchange(CFieldExchange*) { }

    /// Runs the statement: lpszSQL, or the default SQL; a text that does not start with SELECT is
    /// a table name with clauses, read as "SELECT <bound columns> FROM " + text, then " ORDER BY "
    /// + m_strSort when that is not empty. Throws CDBException.
    virtual BOOL Open(unsigned nOpenType = AFX_DB_USE_DEFAULT_TYPE, const char* lpszSQL = nullptr,
                      unsigned dwOptions = 0);
    virtual void Close();
    BOOL IsOpen() const { return m_bOpen; }
    BOOL IsEOF() const;
    BOOL IsBOF() const;
    BOOL IsDeleted() const;
    void MoveNext();
    void MoveFirst();
    /// Starts changing the current row; Update writes it. Throws CDBException without one.
    virtual void Edit();
    /// Starts a new row; Update inserts it.
    virtual void AddNew();
    /// Writes the row Edit or AddNew began; FALSE when none was begun. Throws CDBException.
    virtual BOOL Update();
    virtual void CancelUpdate();
    /// Deletes the current row. Throws CDBException.
    virtual void Delete();

    /// 1-based index of the bound member at `field`; -1 when it is not bound.
    int GetBoundFieldIndex(const void* field);
    /// The driver's description of result column `nIndex` (0-based, bound columns only).
    void GetODBCFieldInfo(short nIndex, CODBCFieldInfo& info);
    /// The statement the last Open ran.
    const std::string& GetSQL() const { return m_strSQL; }
    std::size_t GetRecordCount() const { return m_rows.size(); }

    std::string m_strSort;
    std::string m_strFilter;
    /// Bound to the statement's "?" marks in order at Open, so values never become SQL text.
    std::vector<CDBParam> m_params;
    CDatabase* m_pDatabase;
    unsigned m_nFields = 0;

private:
    struct Value {
        bool null = true;
        long long i = 0;
        double f = 0;
        std::string s;
    };
    struct Row {
        long long rowid = 0;
        bool deleted = false;
        std::vector<Value> values;
    };
    void bindFields();
    void load();
    void store(Value& v, const CFieldExchange::Field& f) const;
    std::string columnList() const;
    void execute(const std::string& sql, const std::vector<Value>& params, long long rowid, bool withRowid);

    std::unique_ptr<CFieldExchange> m_fields;
    std::unique_ptr<CDatabase> m_ownDatabase;
    std::vector<CODBCFieldInfo> m_info;
    std::vector<Row> m_rows;
    std::size_t m_pos = 0;
    std::string m_strSQL;
    std::string m_table; // empty when the statement was a SELECT of its own: read-only
    bool m_bOpen = false;
    bool m_hasRowid = false;
    enum class Mode { None, Edit, Add } m_mode = Mode::None;
};
