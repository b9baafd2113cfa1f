// SqliteOdbc.h -- an SQLite database reached through ODBC in a test: a driver list of the test's
// own (ODBCSYSINI), the database made and read back with the sqlite3 program.
#pragma once

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <cstdlib>
#include <filesystem>
#include <string>

namespace testkit {

class SqliteOdbc {
public:
    /// Makes `<folder>/db.sqlite` with the statements of `schema` and points ODBC at the driver.
    SqliteOdbc(const std::filesystem::path& folder, const std::string& schema)
        : m_db((folder / "db.sqlite").string())
    {
        writeFile(folder / "odbcinst.ini", "[SQLite3]\nDescription=SQLite3 ODBC Driver\n"
                                           "Driver=/usr/lib/x86_64-linux-gnu/odbc/libsqlite3odbc.so\n");
        writeFile(folder / "odbc.ini", "");
        ::setenv("ODBCSYSINI", folder.c_str(), 1);
        ::setenv("ODBCINI", (folder / "odbc.ini").c_str(), 1);
        m_ok = sql(schema, nullptr) == 0;
    }
    bool ok() const { return m_ok; }
    std::string connect() const { return "DRIVER=SQLite3;Database=" + m_db; }
    const std::string& path() const { return m_db; }
    /// Runs statements with the sqlite3 program; its output (one row a line, '|' between
    /// columns) into `output`. Returns its exit status.
    int sql(const std::string& statements, std::string* output) const
    {
        return runTool("sqlite3 -batch '" + m_db + "' \"" + statements + "\" 2>&1", output);
    }
    /// The rows a query gives, as sqlite3 prints them.
    std::string query(const std::string& statement) const
    {
        std::string out;
        sql(statement, &out);
        return out;
    }

private:
    std::string m_db;
    bool m_ok = false;
};

} // namespace testkit
