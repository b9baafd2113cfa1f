// RecordsetTest.cpp -- recordsets over the SQLite driver, read back with the sqlite3 program.
#include <odbc/Recordset.h>

#include <testkit/SqliteOdbc.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

// Runs recordsets against a throwaway SQLite database and, where the table changes, reads it back
// with d.sqlite.query instead of through the recordset. Plates registers three fields and leaves
// one member out. Each test builds its own Db, so the three sample rows there decide the expected
// values and no change carries over to another test.
class Plates : public CRecordset {
public:
    explicit Plates(CDatabase* db) : CRecordset(db) { }
    std::string GetDefaultSQL() override { return "Plates"; }
    void DoFieldExchange(CFieldExchange* pFX) override
    {
        RFX_Int(pFX, "[PlateID]", m_id);
        RFX_Text(pFX, "[Name]", m_name);
        RFX_Single(pFX, "[Conc]", m_conc);
    }
    int m_id = 0;
    std::string m_name;
    float m_conc = 0;
    int m_unbound = 0;
};

// The order of the members matters: sqlite needs root's path, and db connects to what sqlite made.
// Destruction runs in reverse, so db disconnects before the other two go.
struct Db {
    testkit::TempRoot root;
    testkit::SqliteOdbc sqlite{root.path(), "CREATE TABLE Plates(PlateID INTEGER, Name TEXT, Conc REAL);"
                                            "INSERT INTO Plates VALUES(7, 'B2', 1.5);"
                                            "INSERT INTO Plates VALUES(7, 'A1', 2.5);"
                                            "INSERT INTO Plates VALUES(8, 'C3', NULL);"};
    CDatabase db;
    Db() { db.OpenEx(sqlite.connect().c_str()); }
};

} // namespace

TEST(Recordset, OpensTableWithClausesAndSort)
{
    Db d;
    ASSERT_TRUE(d.sqlite.ok());
    Plates set(&d.db);
    // Has to be set before Open, which builds the ORDER BY. B2 was inserted before A1, so reading
    // A1 first shows that the sort applied.
    set.m_strSort = "Name";
    ASSERT_TRUE(set.Open(CRecordset::dynaset, "Plates WHERE PlateID = 7"));
    EXPECT_EQ(set.GetSQL(),
              "SELECT rowid, [PlateID], [Name], [Conc] FROM Plates WHERE PlateID = 7 ORDER BY Name");
    ASSERT_FALSE(set.IsEOF());
    EXPECT_EQ(set.m_name, "A1");
    EXPECT_FLOAT_EQ(set.m_conc, 2.5f);
    set.MoveNext();
    EXPECT_EQ(set.m_name, "B2");
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
    EXPECT_THROW(set.MoveNext(), CDBException);

    EXPECT_EQ(set.GetBoundFieldIndex(&set.m_name), 2);
    EXPECT_EQ(set.GetBoundFieldIndex(&set.m_unbound), -1);
    CODBCFieldInfo info;
    set.GetODBCFieldInfo(1, info);
    EXPECT_EQ(info.m_strName, "Name");
}

TEST(Recordset, OpenBindsItsParametersInOrder)
{
    Db d;
    // In SQL the doubled quote stands for one, so the stored name is it\' OR 1=1 --, the same text
    // as the literal bound below.
    d.sqlite.sql("INSERT INTO Plates VALUES(7, 'it\\'' OR 1=1 --', 4);", nullptr);
    Plates set(&d.db);
    set.m_params = {7LL, std::string("it\\' OR 1=1 --")};
    ASSERT_TRUE(set.Open(CRecordset::dynaset, "Plates WHERE PlateID = ? AND Name = ?"));
    ASSERT_FALSE(set.IsEOF());
    EXPECT_FLOAT_EQ(set.m_conc, 4.0f);
    set.MoveNext();
    EXPECT_TRUE(set.IsEOF());
    set.m_params = {8LL, std::string("C3")};
    ASSERT_TRUE(set.Open(CRecordset::dynaset, "Plates WHERE PlateID = ? AND Name = ?"));
    EXPECT_EQ(set.m_name, "C3");
}

TEST(Recordset, ChangesAreSearchedStatementsWithParameters)
{
    Db d;
    Plates set(&d.db);
    ASSERT_TRUE(set.Open(CRecordset::dynaset, "Plates WHERE PlateID = 8"));
    set.Edit();
    set.m_name = "O'Hara'); DROP TABLE Plates; --";
    set.m_conc = 0.25f;
    EXPECT_TRUE(set.Update());
    set.AddNew();
    set.m_id = 9;
    set.m_name = "new";
    set.m_conc = 3;
    EXPECT_TRUE(set.Update());
    // The quote and the DROP in the bound name arrive as plain text. Sorting by rowid puts the
    // edited row third, in its old place, and the inserted one last.
    EXPECT_EQ(d.sqlite.query("SELECT PlateID, Name, Conc FROM Plates ORDER BY rowid;"),
              "7|B2|1.5\n7|A1|2.5\n8|O'Hara'); DROP TABLE Plates; --|0.25\n9|new|3.0\n");

    Plates again(&d.db);
    ASSERT_TRUE(again.Open(CRecordset::dynaset, "Plates WHERE PlateID = 7"));
    again.Delete();
    EXPECT_TRUE(again.IsDeleted());
    // The deleted row is still current, so its flag makes the second call throw before any SQL is
    // sent.
    EXPECT_THROW(again.Delete(), CDBException);
    again.MoveNext();
    EXPECT_EQ(d.sqlite.query("SELECT count(*) FROM Plates WHERE PlateID = 7;"), "1\n");
}

TEST(Recordset, TransactionsAndErrors)
{
    Db d;
    ASSERT_TRUE(d.db.BeginTrans());
    d.db.ExecuteSQL("DELETE FROM Plates");
    EXPECT_TRUE(d.db.Rollback());
    EXPECT_EQ(d.sqlite.query("SELECT count(*) FROM Plates;"), "3\n");

    Plates set(&d.db);
    try {
        // A failed Open leaves the set closed but usable: the same object opens again below.
        set.Open(CRecordset::dynaset, "Missing WHERE x = 1");
        FAIL() << "no exception";
    } catch (const CDBException& e) {
        EXPECT_NE(e.m_strError.find("no such table"), std::string::npos) << e.m_strError;
    }
    // A statement of its own is read-only: no row id names a row.
    ASSERT_TRUE(set.Open(CRecordset::dynaset, "SELECT PlateID, Name, Conc FROM Plates"));
    EXPECT_EQ(set.GetRecordCount(), 3u);
    EXPECT_THROW(set.Edit(), CDBException);

    CDatabase bad;
    EXPECT_THROW(bad.OpenEx("DRIVER=NoSuchDriver;Database=x"), CDBException);
}
