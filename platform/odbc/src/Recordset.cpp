// Recordset.cpp -- connections, result sets and searched changes over unixODBC.
#include <odbc/Recordset.h>

#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <cctype>
#include <cstring>
#include <mutex>
#include <string>
#include <variant>
#include <vector>

// Reads query results over ODBC into memory, so that moving through the rows needs no further
// database call. For a table, Open builds the SELECT from the fields that DoFieldExchange
// registered, fetches the rows and lets load copy the current one into the members of the derived
// class. Changes go the other way: Edit or AddNew sets a mode, the caller assigns the members, and
// Update stores them into values that execute binds to a prepared statement. Edited and deleted
// rows are found by the rowid that Open selected along with them.
IMPLEMENT_DYNAMIC(CRecordset, CObject)

namespace {

// The lambda runs once, on the first call. If the allocation fails, the static keeps the null
// handle, so each later OpenEx throws too.
SQLHENV environment()
{
    static SQLHENV env = [] {
        SQLHENV h = SQL_NULL_HENV;
        // The version has to be set before a connection handle is allocated from the environment;
        // ODBC refuses the allocation otherwise.
        if (SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &h)))
            SQLSetEnvAttr(h, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        return h;
    }();
    return env;
}

// The driver's diagnostic records, one line each.
std::string diagnostics(SQLSMALLINT type, SQLHANDLE handle)
{
    std::string text;
    for (SQLSMALLINT i = 1;; ++i) {
        SQLCHAR state[6] = {0};
        SQLCHAR message[1024] = {0};
        SQLINTEGER native = 0;
        SQLSMALLINT length = 0;
        if (!SQL_SUCCEEDED(SQLGetDiagRec(type, handle, i, state, &native, message, sizeof message, &length)))
            break;
        if (!text.empty())
            text += '\n';
        text += reinterpret_cast<const char*>(message);
    }
    return text.empty() ? std::string("Unknown database error") : text;
}

// SQL_NO_DATA passes because an UPDATE or DELETE that matches no row returns it. The diagnostics
// are read while the exception is built, before unwinding frees a statement handle and its records
// with it.
void check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE handle)
{
    if (!SQL_SUCCEEDED(rc) && rc != SQL_NO_DATA)
        throw CDBException(rc, diagnostics(type, handle));
}

// A statement handle for one call.
struct Statement {
    SQLHSTMT h = SQL_NULL_HSTMT;
    explicit Statement(SQLHDBC dbc) { check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &h), SQL_HANDLE_DBC, dbc); }
    ~Statement()
    {
        if (h)
            SQLFreeHandle(SQL_HANDLE_STMT, h);
    }
    Statement(const Statement&) = delete;
    Statement& operator=(const Statement&) = delete;
};

// Tells a full statement from a table name, whatever the case. "  SELECT a" matches, while
// "Selections" does not, because white space or the end of the text must follow the six letters.
bool startsWithSelect(const std::string& sql)
{
    std::size_t i = 0;
    while (i < sql.size() && std::isspace(static_cast<unsigned char>(sql[i])))
        ++i;
    static const char select[] = "select";
    for (std::size_t k = 0; k < 6; ++k)
        if (i + k >= sql.size() || std::tolower(static_cast<unsigned char>(sql[i + k])) != select[k])
            return false;
    return i + 6 == sql.size() || std::isspace(static_cast<unsigned char>(sql[i + 6]));
}

std::string firstWord(const std::string& text)
{
    std::size_t b = 0;
    while (b < text.size() && std::isspace(static_cast<unsigned char>(text[b])))
        ++b;
    std::size_t e = b;
    while (e < text.size() && !std::isspace(static_cast<unsigned char>(text[e])))
        ++e;
    return text.substr(b, e - b);
}

} // namespace

// ---- database ----

CDatabase::CDatabase() = default;

CDatabase::~CDatabase()
{
    Close();
}

BOOL CDatabase::OpenEx(const char* lpszConnectString, unsigned)
{
    Close();
    SQLHENV env = environment();
    if (!env)
        throw CDBException(SQL_ERROR, "The ODBC environment could not be made");
    SQLHDBC dbc = SQL_NULL_HDBC;
    check(SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc), SQL_HANDLE_ENV, env);
    std::string connect = lpszConnectString ? lpszConnectString : "";
    SQLCHAR out[1024];
    SQLSMALLINT outLength = 0;
    const SQLRETURN rc =
        SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(connect.data()),
                         SQLSMALLINT(connect.size()), out, sizeof out, &outLength, SQL_DRIVER_NOPROMPT);
    if (!SQL_SUCCEEDED(rc)) {
        // Freeing the handle discards its diagnostic records, so the text is taken first.
        std::string text = diagnostics(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        throw CDBException(rc, text);
    }
    m_hdbc = dbc;
    return TRUE;
}

void CDatabase::Close()
{
    if (!m_hdbc)
        return;
    // ODBC refuses to disconnect while a transaction is open, so pending work is rolled back
    // first; closing without CommitTrans therefore loses it.
    if (m_bInTrans)
        Rollback();
    SQLDisconnect(m_hdbc);
    SQLFreeHandle(SQL_HANDLE_DBC, m_hdbc);
    m_hdbc = nullptr;
}

BOOL CDatabase::IsOpen() const
{
    return m_hdbc != nullptr;
}

// Transactions do not nest: a second call returns FALSE and leaves the running one as it is. With
// autocommit off, the next statement starts the transaction.
BOOL CDatabase::BeginTrans()
{
    if (!m_hdbc || m_bInTrans)
        return FALSE;
    if (!SQL_SUCCEEDED(SQLSetConnectAttr(m_hdbc, SQL_ATTR_AUTOCOMMIT,
                                         reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_OFF), 0)))
        return FALSE;
    m_bInTrans = TRUE;
    return TRUE;
}

// Turns autocommit back on so that later statements commit one by one again. The result reports
// SQLEndTran alone.
static BOOL endTransaction(SQLHDBC dbc, SQLSMALLINT how)
{
    const BOOL ok = SQL_SUCCEEDED(SQLEndTran(SQL_HANDLE_DBC, dbc, how));
    SQLSetConnectAttr(dbc, SQL_ATTR_AUTOCOMMIT, reinterpret_cast<SQLPOINTER>(SQL_AUTOCOMMIT_ON), 0);
    return ok;
}

BOOL CDatabase::CommitTrans()
{
    if (!m_hdbc || !m_bInTrans)
        return FALSE;
    m_bInTrans = FALSE;
    return endTransaction(m_hdbc, SQL_COMMIT);
}

BOOL CDatabase::Rollback()
{
    if (!m_hdbc || !m_bInTrans)
        return FALSE;
    m_bInTrans = FALSE;
    return endTransaction(m_hdbc, SQL_ROLLBACK);
}

void CDatabase::ExecuteSQL(const char* lpszSQL)
{
    if (!m_hdbc)
        throw CDBException(SQL_ERROR, "The database is not open");
    Statement st(m_hdbc);
    std::string sql = lpszSQL ? lpszSQL : "";
    check(SQLExecDirect(st.h, reinterpret_cast<SQLCHAR*>(sql.data()), SQLINTEGER(sql.size())),
          SQL_HANDLE_STMT, st.h);
}

// ---- field exchange ----

void RFX_Int(CFieldExchange* pFX, const char* szName, int& value)
{
    // Only the member's address is kept: load writes through it and store reads through it. The
    // order of the RFX calls fixes the column order, the parameter numbers and the index into a
    // row's values.
    pFX->fields.push_back({szName, CFieldExchange::Int, &value});
}

void RFX_Text(CFieldExchange* pFX, const char* szName, std::string& value)
{
    pFX->fields.push_back({szName, CFieldExchange::Text, &value});
}

void RFX_Single(CFieldExchange* pFX, const char* szName, float& value)
{
    pFX->fields.push_back({szName, CFieldExchange::Single, &value});
}

void RFX_Date(CFieldExchange* pFX, const char* szName, CTime& value)
{
    pFX->fields.push_back({szName, CFieldExchange::Date, &value});
}

// ---- recordset ----

CRecordset::CRecordset(CDatabase* pDatabase) : m_pDatabase(pDatabase) { }

CRecordset::~CRecordset() = default;

// A base constructor cannot reach the override of DoFieldExchange, so the fields are registered on
// first use. They stay registered for the life of the recordset; reopening does not ask again.
void CRecordset::bindFields()
{
    if (m_fields)
        return;
    m_fields = std::make_unique<CFieldExchange>();
    DoFieldExchange(m_fields.get());
    m_nFields = unsigned(m_fields->fields.size());
}

// Finds a member by its address and returns its place counted from 1, or -1 when it was never
// registered. GetODBCFieldInfo counts from 0, so a table's second field is 2 here and 1 there.
int CRecordset::GetBoundFieldIndex(const void* field)
{
    bindFields();
    for (std::size_t i = 0; i < m_fields->fields.size(); ++i)
        if (m_fields->fields[i].address == field)
            return int(i) + 1;
    return -1;
}

void CRecordset::GetODBCFieldInfo(short nIndex, CODBCFieldInfo& info)
{
    if (nIndex < 0 || std::size_t(nIndex) >= m_info.size())
        throw CDBException(SQL_ERROR, "No column " + std::to_string(nIndex) + " in the result set");
    info = m_info[std::size_t(nIndex)];
}

std::string CRecordset::columnList() const
{
    std::string list;
    for (const auto& f : m_fields->fields) {
        if (!list.empty())
            list += ", ";
        list += f.column;
    }
    return list;
}

BOOL CRecordset::Open(unsigned, const char* lpszSQL, unsigned)
{
    bindFields();
    // Without a given database the recordset opens one of its own. m_pDatabase is set only after
    // OpenEx succeeds, so the next Open tries again after a failure.
    if (!m_pDatabase) {
        m_ownDatabase = std::make_unique<CDatabase>();
        m_ownDatabase->OpenEx(GetDefaultConnect().c_str());
        m_pDatabase = m_ownDatabase.get();
    }
    if (!m_pDatabase->IsOpen())
        throw CDBException(SQL_ERROR, "The database is not open");
    // Discards the earlier rows and marks the set closed. It stays closed if a later step throws,
    // so IsEOF hides rows fetched before the failure.
    Close();
    std::string text = lpszSQL ? lpszSQL : GetDefaultSQL();
    if (startsWithSelect(text)) {
        m_strSQL = text;
        m_table.clear();
        m_hasRowid = false;
    } else {
        // The row id rides along so that changes can name their row.
        m_table = firstWord(text);
        // The text may carry clauses after the table name: "Plates WHERE PlateID = 7" gives the
        // table "Plates" for later changes, while the whole text goes after FROM.
        m_strSQL = "SELECT rowid, " + columnList() + " FROM " + text;
        m_hasRowid = true;
    }
    if (!m_strFilter.empty())
        m_strSQL += " WHERE " + m_strFilter;
    if (!m_strSort.empty())
        m_strSQL += " ORDER BY " + m_strSort;

    Statement st(static_cast<SQLHDBC>(m_pDatabase->m_hdbc));
    check(SQLPrepare(st.h, reinterpret_cast<SQLCHAR*>(m_strSQL.data()), SQLINTEGER(m_strSQL.size())),
          SQL_HANDLE_STMT, st.h);
    // The driver reads the bound buffers at SQLExecute: they live until then.
    std::vector<CDBParam> params = m_params;
    std::vector<SQLLEN> lengths(params.size(), 0);
    for (std::size_t k = 0; k < params.size(); ++k) {
        const auto n = SQLUSMALLINT(k + 1);
        SQLRETURN rc = SQL_SUCCESS;
        if (auto* i = std::get_if<long long>(&params[k])) {
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, i, 0, nullptr);
        } else {
            std::string& s = std::get<std::string>(params[k]);
            lengths[k] = SQLLEN(s.size());
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, s.size() + 1, 0,
                                  s.data(), SQLLEN(s.size()), &lengths[k]);
        }
        check(rc, SQL_HANDLE_STMT, st.h);
    }
    check(SQLExecute(st.h), SQL_HANDLE_STMT, st.h);
    SQLSMALLINT columns = 0;
    check(SQLNumResultCols(st.h, &columns), SQL_HANDLE_STMT, st.h);
    // Shifts past the rowid, which is result column 1 for a table. Field k is then column k + 2,
    // so the second field (k = 1) is column 3; in a full statement it is column 2.
    const int first = m_hasRowid ? 1 : 0;
    m_info.clear();
    for (SQLSMALLINT c = SQLSMALLINT(first + 1); c <= columns; ++c) {
        SQLCHAR name[256] = {0};
        SQLSMALLINT nameLength = 0, type = 0, scale = 0, nullable = 0;
        SQLULEN size = 0;
        check(SQLDescribeCol(st.h, c, name, sizeof name, &nameLength, &type, &size, &scale, &nullable),
              SQL_HANDLE_STMT, st.h);
        CODBCFieldInfo info;
        info.m_strName = reinterpret_cast<const char*>(name);
        info.m_nSQLType = type;
        info.m_nPrecision = size;
        info.m_nScale = scale;
        info.m_nNullability = nullable;
        m_info.push_back(info);
    }
    // Surplus result columns are described but not read, and fields without a column keep the
    // defaults of Value.
    const std::size_t bound = std::min<std::size_t>(m_fields->fields.size(), m_info.size());
    for (;;) {
        const SQLRETURN rc = SQLFetch(st.h);
        if (rc == SQL_NO_DATA)
            break;
        check(rc, SQL_HANDLE_STMT, st.h);
        Row row;
        // Columns are read in rising order, rowid first, since many drivers do not let SQLGetData
        // go back to an earlier column.
        if (m_hasRowid) {
            SQLBIGINT id = 0;
            SQLLEN ind = 0;
            check(SQLGetData(st.h, 1, SQL_C_SBIGINT, &id, 0, &ind), SQL_HANDLE_STMT, st.h);
            row.rowid = id;
        }
        row.values.resize(m_fields->fields.size());
        for (std::size_t k = 0; k < bound; ++k) {
            const auto column = SQLUSMALLINT(first + 1 + int(k));
            Value& v = row.values[k];
            SQLLEN ind = 0;
            switch (m_fields->fields[k].kind) {
            case CFieldExchange::Int: {
                SQLBIGINT n = 0;
                check(SQLGetData(st.h, column, SQL_C_SBIGINT, &n, 0, &ind), SQL_HANDLE_STMT, st.h);
                v.i = n;
                break;
            }
            case CFieldExchange::Single: {
                double d = 0;
                check(SQLGetData(st.h, column, SQL_C_DOUBLE, &d, 0, &ind), SQL_HANDLE_STMT, st.h);
                v.f = d;
                break;
            }
            case CFieldExchange::Date: {
                SQL_TIMESTAMP_STRUCT ts{};
                check(SQLGetData(st.h, column, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &ind), SQL_HANDLE_STMT,
                      st.h);
                // tm counts years from 1900 and months from 0, so March 2024 becomes year 124 and
                // month 2. timegm takes the parts as UTC, matching gmtime_r in execute; fractions
                // of a second are dropped.
                std::tm tm{};
                tm.tm_year = ts.year - 1900;
                tm.tm_mon = ts.month - 1;
                tm.tm_mday = ts.day;
                tm.tm_hour = ts.hour;
                tm.tm_min = ts.minute;
                tm.tm_sec = ts.second;
                v.i = timegm(&tm);
                break;
            }
            case CFieldExchange::Text: {
                // Long texts come in pieces.
                char buf[512];
                // Each call returns the next piece, at most 511 bytes plus the terminator, and ind
                // tells what was left before it, or SQL_NO_TOTAL. For 1200 bytes ind can run 1200,
                // 689, 178: two calls append 511 each, and the third appends 178 and returns
                // SQL_SUCCESS, which ends the loop.
                for (;;) {
                    const SQLRETURN r = SQLGetData(st.h, column, SQL_C_CHAR, buf, sizeof buf, &ind);
                    if (r == SQL_NO_DATA)
                        break;
                    check(r, SQL_HANDLE_STMT, st.h);
                    if (ind == SQL_NULL_DATA)
                        break;
                    const std::size_t got =
                        ind == SQL_NO_TOTAL || ind >= SQLLEN(sizeof buf) ? sizeof buf - 1 : std::size_t(ind);
                    v.s.append(buf, got);
                    if (r == SQL_SUCCESS)
                        break;
                }
                break;
            }
            }
            v.null = ind == SQL_NULL_DATA;
        }
        m_rows.push_back(std::move(row));
    }
    m_bOpen = true;
    m_pos = 0;
    load();
    return TRUE;
}

void CRecordset::Close()
{
    m_bOpen = false;
    m_rows.clear();
    m_pos = 0;
    m_mode = Mode::None;
}

// A closed set counts as being at the end, so this one test guards m_rows[m_pos] in load, Edit and
// Delete.
BOOL CRecordset::IsEOF() const
{
    return !m_bOpen || m_pos >= m_rows.size();
}

BOOL CRecordset::IsBOF() const
{
    return !m_bOpen || m_rows.empty();
}

BOOL CRecordset::IsDeleted() const
{
    return !IsEOF() && m_rows[m_pos].deleted;
}

// Past the last row nothing is written, so the members keep the values they had.
void CRecordset::load()
{
    if (IsEOF())
        return;
    const Row& row = m_rows[m_pos];
    for (std::size_t k = 0; k < m_fields->fields.size(); ++k) {
        const auto& f = m_fields->fields[k];
        const Value& v = row.values[k];
        switch (f.kind) {
        case CFieldExchange::Int:
            *static_cast<int*>(f.address) = v.null ? 0 : int(v.i);
            break;
        case CFieldExchange::Single:
            *static_cast<float*>(f.address) = v.null ? 0.0f : float(v.f);
            break;
        case CFieldExchange::Date:
            *static_cast<CTime*>(f.address) = CTime(v.null ? 0 : std::time_t(v.i));
            break;
        case CFieldExchange::Text:
            *static_cast<std::string*>(f.address) = v.null ? std::string() : v.s;
            break;
        }
    }
}

void CRecordset::MoveNext()
{
    if (IsEOF())
        throw CDBException(SQL_ERROR, "Attempt to move past the end of the result set");
    // Moving drops a pending Edit or AddNew without writing it. Otherwise Update could write one
    // row's members to another row.
    m_mode = Mode::None;
    ++m_pos;
    load();
}

void CRecordset::MoveFirst()
{
    m_mode = Mode::None;
    m_pos = 0;
    load();
}

void CRecordset::Edit()
{
    if (IsEOF() || m_rows[m_pos].deleted)
        throw CDBException(SQL_ERROR, "No current row to edit");
    if (m_table.empty())
        throw CDBException(SQL_ERROR, "The result set cannot be changed");
    m_mode = Mode::Edit;
}

// Needs no current row, so it works on an empty result. The members keep what they held, and
// Update inserts the old value of any that the caller does not assign.
void CRecordset::AddNew()
{
    if (!m_bOpen || m_table.empty())
        throw CDBException(SQL_ERROR, "The result set cannot be changed");
    m_mode = Mode::Add;
}

void CRecordset::CancelUpdate()
{
    m_mode = Mode::None;
    load();
}

void CRecordset::store(Value& v, const CFieldExchange::Field& f) const
{
    v.null = false;
    switch (f.kind) {
    case CFieldExchange::Int:
        v.i = *static_cast<const int*>(f.address);
        break;
    case CFieldExchange::Single:
        v.f = *static_cast<const float*>(f.address);
        break;
    case CFieldExchange::Date:
        v.i = static_cast<const CTime*>(f.address)->GetTime();
        break;
    case CFieldExchange::Text:
        v.s = *static_cast<const std::string*>(f.address);
        break;
    }
}

// Runs a statement whose values are all bound parameters: the fields in order, then the row id.
void CRecordset::execute(const std::string& sql, const std::vector<Value>& params, long long rowid,
                         bool withRowid)
{
    Statement st(static_cast<SQLHDBC>(m_pDatabase->m_hdbc));
    std::string text = sql;
    check(SQLPrepare(st.h, reinterpret_cast<SQLCHAR*>(text.data()), SQLINTEGER(text.size())), SQL_HANDLE_STMT,
          st.h);
    // The driver keeps pointers into these vectors until SQLExecute, so they get their full size
    // here and never grow. ints has one extra slot for the rowid: with three fields it sits in
    // ints[3] and is parameter 4.
    std::vector<SQLLEN> lengths(params.size() + 1, 0);
    std::vector<SQLBIGINT> ints(params.size() + 1, 0);
    std::vector<double> reals(params.size(), 0);
    std::vector<SQL_TIMESTAMP_STRUCT> stamps(params.size());
    SQLUSMALLINT n = 1;
    for (std::size_t k = 0; k < params.size(); ++k, ++n) {
        const Value& v = params[k];
        const auto& f = m_fields->fields[k];
        SQLRETURN rc = SQL_SUCCESS;
        switch (f.kind) {
        case CFieldExchange::Int:
            ints[k] = v.i;
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0, &ints[k], 0,
                                  nullptr);
            break;
        case CFieldExchange::Single:
            reals[k] = v.f;
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_DOUBLE, SQL_DOUBLE, 0, 0, &reals[k], 0,
                                  nullptr);
            break;
        case CFieldExchange::Date: {
            std::time_t t = std::time_t(v.i);
            std::tm tm{};
            gmtime_r(&t, &tm);
            stamps[k] = {SQLSMALLINT(tm.tm_year + 1900),
                         SQLUSMALLINT(tm.tm_mon + 1),
                         SQLUSMALLINT(tm.tm_mday),
                         SQLUSMALLINT(tm.tm_hour),
                         SQLUSMALLINT(tm.tm_min),
                         SQLUSMALLINT(tm.tm_sec),
                         0};
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_TYPE_TIMESTAMP, SQL_TYPE_TIMESTAMP, 19, 0,
                                  &stamps[k], 0, nullptr);
            break;
        }
        case CFieldExchange::Text:
            lengths[k] = SQLLEN(v.s.size());
            rc = SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_CHAR, SQL_VARCHAR, v.s.size() + 1, 0,
                                  const_cast<char*>(v.s.data()), SQLLEN(v.s.size()), &lengths[k]);
            break;
        }
        check(rc, SQL_HANDLE_STMT, st.h);
    }
    // n has moved past the last field, so the rowid fills the final question mark, the one in the
    // WHERE clause. Delete passes no values, which makes it parameter 1.
    if (withRowid) {
        ints[params.size()] = rowid;
        check(SQLBindParameter(st.h, n, SQL_PARAM_INPUT, SQL_C_SBIGINT, SQL_BIGINT, 0, 0,
                               &ints[params.size()], 0, nullptr),
              SQL_HANDLE_STMT, st.h);
    }
    check(SQLExecute(st.h), SQL_HANDLE_STMT, st.h);
}

// If execute throws, neither the cached row nor the mode changes, so the caller can correct the
// members and call Update again, or cancel.
BOOL CRecordset::Update()
{
    if (m_mode == Mode::None)
        return FALSE;
    std::vector<Value> values(m_fields->fields.size());
    for (std::size_t k = 0; k < values.size(); ++k)
        store(values[k], m_fields->fields[k]);
    if (m_mode == Mode::Edit) {
        std::string sql = "UPDATE " + m_table + " SET ";
        for (std::size_t k = 0; k < m_fields->fields.size(); ++k)
            sql += (k ? ", " : "") + m_fields->fields[k].column + " = ?";
        sql += " WHERE rowid = ?";
        execute(sql, values, m_rows[m_pos].rowid, true);
        // Keeps the copy in memory in step, so that coming back with MoveFirst shows the new
        // values.
        m_rows[m_pos].values = values;
    } else {
        std::string sql = "INSERT INTO " + m_table + " (" + columnList() + ") VALUES (";
        for (std::size_t k = 0; k < m_fields->fields.size(); ++k)
            sql += k ? ", ?" : "?";
        sql += ")";
        // The new row is not added to m_rows; it takes another Open to see it.
        execute(sql, values, 0, false);
    }
    m_mode = Mode::None;
    return TRUE;
}

void CRecordset::Delete()
{
    if (IsEOF() || m_rows[m_pos].deleted)
        throw CDBException(SQL_ERROR, "No current row to delete");
    if (m_table.empty())
        throw CDBException(SQL_ERROR, "The result set cannot be changed");
    execute("DELETE FROM " + m_table + " WHERE rowid = ?", {}, m_rows[m_pos].rowid, true);
    // The row is only marked, so the positions of the others do not shift. It stays current until
    // the caller moves, and MoveNext does not skip marked rows; IsDeleted tells them apart.
    m_rows[m_pos].deleted = true;
    m_mode = Mode::None;
}
