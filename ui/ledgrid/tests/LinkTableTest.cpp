// LinkTableTest.cpp -- a box of the tests whose records live in two linked tables of an SQLite
// database: orders, keys and their SQL, loading, writing and deleting records, read back with
// the sqlite3 program.
#include "TestBox.h"

#include <ledgrid/LinkTable.h>
#include <testkit/SqliteOdbc.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

using namespace ledgridtest;

namespace {

// One plate per record: its ID, name and owner.
class PlateTable : public CRecordset, public CLinkTable {
    DECLARE_DYNCREATE(PlateTable)
public:
    // MFC's DYNCREATE makes objects through a constructor without arguments, so each table class
    // needs this one beside the one that takes a database and a box.
    PlateTable() : CRecordset(nullptr) { }
    PlateTable(CDatabase* db, CLedgrid* box) : CRecordset(db), CLinkTable(box) { }
    std::string GetDefaultSQL() override { return "Plates"; }
    // Besides moving data, this sets the column list: the SELECT names the columns in the order of
    // these calls. The members are also what Connect and the key calls go by, so a column has to
    // be exchanged here to be usable there.
    void DoFieldExchange(CFieldExchange* pFX) override
    {
        RFX_Int(pFX, "[PlateID]", m_id);
        RFX_Text(pFX, "[Name]", m_name);
        RFX_Text(pFX, "[Owner]", m_owner);
    }
    int m_id = 0;
    std::string m_name;
    std::string m_owner;
};
IMPLEMENT_DYNCREATE(PlateTable, CRecordset)

// Three wells per plate, one row each, numbered by Copy.
class WellTable : public CRecordset, public CLinkTable {
    DECLARE_DYNCREATE(WellTable)
public:
    WellTable() : CRecordset(nullptr) { }
    WellTable(CDatabase* db, CLedgrid* box) : CRecordset(db), CLinkTable(box) { }
    std::string GetDefaultSQL() override { return "Wells"; }
    void DoFieldExchange(CFieldExchange* pFX) override
    {
        RFX_Int(pFX, "[PlateID]", m_plate);
        RFX_Int(pFX, "[Copy]", m_copy);
        RFX_Text(pFX, "[Sample]", m_sample);
    }
    BOOL PreDeleteRecord() override { return allowDelete; }
    int m_plate = 0;
    int m_copy = 0;
    std::string m_sample;
    bool allowDelete = true;
};
IMPLEMENT_DYNCREATE(WellTable, CRecordset)

// A table of one int column for the order tests.
class Plain : public CRecordset, public CLinkTable {
    DECLARE_DYNCREATE(Plain)
public:
    Plain() : CRecordset(nullptr) { }
    Plain(CDatabase* db, CLedgrid* box) : CRecordset(db), CLinkTable(box) { }
    std::string GetDefaultSQL() override { return "Plain"; }
    void DoFieldExchange(CFieldExchange* pFX) override { RFX_Int(pFX, "[Value]", m_value); }
    int m_value = 0;
};
IMPLEMENT_DYNCREATE(Plain, CRecordset)

const char kSchema[] = "CREATE TABLE Plates(PlateID INTEGER, Name TEXT, Owner TEXT);"
                       "CREATE TABLE Wells(PlateID INTEGER, Copy INTEGER, Sample TEXT);"
                       "CREATE TABLE Plain(Value INTEGER);"
                       "INSERT INTO Plates VALUES(7, 'A1', 'ann');"
                       "INSERT INTO Plates VALUES(8, 'B2', 'bob');"
                       "INSERT INTO Wells VALUES(7, 0, 'x0');"
                       "INSERT INTO Wells VALUES(7, 1, 'x1');"
                       "INSERT INTO Wells VALUES(8, 0, 'y0');";

// A box over two linked tables in a temporary SQLite database. The order of the members matters:
// the database is built inside root, and C++ destroys members in reverse, so root, declared first,
// goes last. Tables are made in the declare hook, so they do not exist until fx.start() has run.
struct DbFixture {
    testkit::TempRoot root;
    testkit::SqliteOdbc sqlite{root.path(), kSchema};
    CDatabase db;
    BoxFixture fx;
    TestCopies wells{3};
    std::unique_ptr<PlateTable> plates;
    std::unique_ptr<WellTable> wellRows;
    std::string plateName;
    std::string sampleMember;

    explicit DbFixture(bool persistentWells = true)
    {
        db.OpenEx(sqlite.connect().c_str());
        fx.box->declare = [this, persistentWells](TestBox& b) {
            // The order of these declarations fixes the string slots: value 2 takes slot 0, value
            // 3 slot 1, and the three copies of value 5 slots 2 to 4. sample() counts on it.
            b.AddIntVariable(&b.count, 101, 1);
            b.AddStrVariable(&b.note, 102, 2);
            b.AddStrVariable(&plateName, 103, 3);
            b.AddStrVariable(&sampleMember, 105, 5, nullptr, &wells);
            // If the hook runs again, the variables are declared once more but the tables stay,
            // since new ones would destroy tables already linked and connected.
            if (plates)
                return;
            plates = std::make_unique<PlateTable>(&db, &b);
            wellRows = std::make_unique<WellTable>(&db, &b);
            *plates >> wellRows.get() >> CLinkTable::READ_ORDER;
            plates->Connect(1, plates->m_id)->Connect(2, plates->m_owner)->Connect(3, plates->m_name);
            wellRows->Connect(5, wellRows->m_sample);
            plates->SetExternalSearchKey(&plates->m_id);
            plates->SetExternalSearchKey(&plates->m_name, TRUE);
            // Ties a well to its plate: the plate's ID becomes the condition on PlateID when wells
            // are read.
            wellRows->SetSearchKey(plates->m_id, wellRows->m_plate);
            // Copy numbers 0 to 2 say which copy a row fills. A row numbered 9 belongs to none and
            // counts as surplus when the record is written.
            wellRows->SetMultiCopyKey(wellRows->m_copy, 3);
            if (persistentWells)
                wellRows->DeclarePersistent();
            b.SetNameVariable(&plates->m_name);
        };
    }
    ~DbFixture()
    {
        // The box's current data may point into the tables' rows: the tables go first.
        wellRows.reset();
        plates.reset();
    }
    int index(const char* name) { return fx.box->FindRecord(name, -1, nullptr, nullptr); }
    std::string sample(const char* name, int copy)
    {
        const CComboRecord* rec = fx.box->GetRecord(index(name));
        return rec ? rec->m_strs[std::size_t(2 + copy)].m_strValue : "?";
    }
};

} // namespace

TEST(LinkTable, KeyFilterText)
{
    int id = 7;
    std::string name = "A1";
    std::string hostile = "O'Hara\\' OR 1=1 --";
    CIntSearchKey intKey;
    intKey.m_pValue = &id;
    CStrSearchKey strKey;
    strKey.m_pValue = &name;
    strKey.m_bQuote = TRUE;
    // The values travel as bound parameters: no typed text ever becomes part of the statement.
    std::vector<CDBParam> params;
    EXPECT_EQ(CLinkTable::KeyFilter("Plates", {&intKey, &strKey}, {"PlateID", "Name"}, params),
              "WHERE PlateID = ? AND Name = ?");
    // Parameters are appended in the order of the keys, which must match the order of the question
    // marks.
    EXPECT_EQ(params, (std::vector<CDBParam>{7LL, std::string("A1")}));
    params.clear();
    EXPECT_EQ(CLinkTable::KeyFilter("Plates WHERE Kind = 1", {&intKey}, {"PlateID"}, params),
              "AND PlateID = ?");
    EXPECT_EQ(CLinkTable::KeyFilter("Plates where Kind = 1", {&intKey}, {"PlateID"}, params),
              "WHERE PlateID = ?");
    EXPECT_EQ(CLinkTable::KeyFilter("Plates", {}, {}, params), "");
    // KeyFilter appends to params without emptying it: the two calls since clear() added one each
    // and the call without keys none.
    EXPECT_EQ(params.size(), 2u);
    strKey.m_pValue = &hostile;
    // Two forms of one value: the parameter carries the string as typed, while the text form is an
    // SQL literal with each single quote doubled and the backslash left alone.
    EXPECT_EQ(strKey.GetValueParam(), CDBParam(hostile));
    EXPECT_EQ(strKey.GetValueText(), "'O''Hara\\'' OR 1=1 --'");
    // An unquoted string key serves a number column kept in a string: numbers bind as numbers,
    // anything else as text. A quoted integer key binds its digits as text.
    strKey.m_bQuote = FALSE;
    // A number here is an optional minus sign and at least one digit, so - and the empty string
    // are text. Twenty nines exceed a 64-bit integer, whose maximum has 19 digits, so that value
    // binds as text though its literal stays unquoted.
    for (const auto& [value, text, param] : std::vector<std::tuple<std::string, std::string, CDBParam>>{
             {"42", "42", 42LL},
             {"-3", "-3", -3LL},
             {"1 OR 1=1", "'1 OR 1=1'", std::string("1 OR 1=1")},
             {"", "''", std::string()},
             {"-", "'-'", std::string("-")},
             {"99999999999999999999", "99999999999999999999", std::string("99999999999999999999")}}) {
        name = value;
        strKey.m_pValue = &name;
        EXPECT_EQ(strKey.GetValueText(), text) << value;
        EXPECT_EQ(strKey.GetValueParam(), param) << value;
    }
    id = -5;
    EXPECT_EQ(intKey.GetValueText(), "-5");
    intKey.m_bQuote = TRUE;
    EXPECT_EQ(intKey.GetValueParam(), CDBParam(std::string("-5")));
}

TEST(LinkTable, FieldsConvertIntoRecordValues)
{
    BoxFixture fx;
    fx.start();
    fx.box->New();
    CLedgrid::CModifiedRecordAccess access(fx.box.get());
    float real = 0;
    std::string text;
    CIDLink realToInt(1, 0, fx.box.get(), nullptr, &real, CIDLink::FIELD_FLOAT, TRUE, FALSE, nullptr);
    CIDLink realToText(2, 0, fx.box.get(), nullptr, &real, CIDLink::FIELD_FLOAT, FALSE, FALSE, nullptr);
    CIDLink textToInt(1, 0, fx.box.get(), nullptr, &text, CIDLink::FIELD_STRING, TRUE, FALSE, nullptr);
    // Toward zero; a value a database holds beyond the int range stops at its end, not past it.
    for (const auto& [in, out] : std::vector<std::pair<float, int>>{
             {2.9f, 2}, {-2.9f, -2}, {3e10f, INT_MAX}, {-3e10f, INT_MIN}, {std::nanf(""), 0}}) {
        // 3e10 exceeds INT_MAX, 2147483647, and in C++ converting such a float to int is
        // undefined, as it is for NaN. The conversion therefore has to test the range first and
        // give INT_MAX, and 0 for NaN.
        real = in;
        ASSERT_TRUE(realToInt.ReadField(0));
        int value = -1;
        fx.box->ReadIntValue(1, value);
        EXPECT_EQ(value, out) << in;
    }
    real = 1.5f;
    ASSERT_TRUE(realToText.ReadField(0));
    std::string shown;
    fx.box->ReadStrValue(2, shown);
    EXPECT_EQ(shown, "1.500000");
    for (const auto& [in, out] :
         std::vector<std::pair<std::string, int>>{{"12abc", 12}, {"abc", 0}, {"-7", -7}}) {
        text = in;
        ASSERT_TRUE(textToInt.ReadField(0));
        int value = -1;
        fx.box->ReadIntValue(1, value);
        EXPECT_EQ(value, out) << in;
    }
    EXPECT_FALSE(realToInt.IsValueOf(0, 2));
}

TEST(LinkTable, OrdersChainsAndPersistence)
{
    testkit::TempRoot root;
    testkit::SqliteOdbc sqlite(root.path(), kSchema);
    CDatabase db;
    db.OpenEx(sqlite.connect().c_str());
    BoxFixture fx;
    fx.start();
    Plain a(&db, fx.box.get()), b(&db, fx.box.get()), c(&db, fx.box.get()), d(&db, fx.box.get());
    Plain lone(&db, nullptr);
    // The tables join one chain from left to right, and the order constant at the end files that
    // chain as the read order. Afterwards the chain is gone, so the head is null and the position
    // -1.
    a >> &b >> &c >> &d >> CLinkTable::READ_ORDER;
    for (CLinkTable* t : {&a, &b, &c, &d}) {
        EXPECT_EQ(t->GetTopTable(CLinkTable::READ_ORDER), &a);
        EXPECT_NE(t->GetTwin(), nullptr);
        EXPECT_EQ(t->GetChainHead(), nullptr);
        EXPECT_EQ(t->GetChainPosition(), -1);
    }
    EXPECT_EQ(b.GetOrderPosition(CLinkTable::READ_ORDER), 1);
    EXPECT_EQ(c.GetOrderPosition(CLinkTable::READ_ORDER), 2);
    EXPECT_EQ(b.GetNextTable(CLinkTable::READ_ORDER), &c);
    EXPECT_EQ(fx.box->GetTopTable(CLinkTable::READ_ORDER), &a);
    EXPECT_EQ(CLinkTable::FindPreceding(&c, CLinkTable::READ_ORDER), &b);
    EXPECT_EQ(CLinkTable::FindPreceding(&a, CLinkTable::READ_ORDER), nullptr);

    lone >> CLinkTable::READ_ORDER; // a table on its own: an order of its own, no twin
    EXPECT_EQ(lone.GetTopTable(CLinkTable::READ_ORDER), &lone);
    EXPECT_EQ(lone.GetTwin(), nullptr);

    // Just the read order was given, so the delete and write orders are missing and take over its
    // sequence.
    a.SetOrdersIfMissing();
    EXPECT_EQ(fx.box->GetTopTable(CLinkTable::DELETE_ORDER), &a);
    EXPECT_EQ(fx.box->GetTopTable(CLinkTable::WRITE_ORDER), &a);
    EXPECT_EQ(b.GetNextTable(CLinkTable::WRITE_ORDER), &c);

    // Declaring c persistent makes the tables before it, a and b, persistent too; d comes after it
    // and stays lazy, which is what a reports below.
    c.DeclarePersistent();
    EXPECT_TRUE(a.IsPersistent());
    EXPECT_TRUE(b.IsPersistent());
    EXPECT_FALSE(d.IsPersistent());
    EXPECT_TRUE(a.HasLazyTableBelow());
    // d was the one lazy table, and a table left out of reading no longer counts as one to load
    // later.
    d.ExcludeFromReading();
    EXPECT_FALSE(a.HasLazyTableBelow());
    // A key of a field no table holds, or an undeclared variable, files nothing.
    int stray = 0;
    EXPECT_FALSE(b.SetDeleteKey(stray, a.m_value));
    a.Connect(4242, a.m_value);
    EXPECT_FALSE(a.Has(4242, 0, TRUE));
    a.Connect(1, a.m_value);
    EXPECT_TRUE(a.Has(1, 0, TRUE));
    EXPECT_FALSE(a.Has(1, 0, FALSE));
}

TEST(LinkTable, LoadsRecordsWithTheirRows)
{
    DbFixture db;
    ASSERT_TRUE(db.sqlite.ok());
    db.fx.start();
    EXPECT_EQ(db.fx.shown(), (std::vector<std::string>{"A1", "B2"}));
    EXPECT_EQ(db.sample("A1", 0), "x0");
    EXPECT_EQ(db.sample("A1", 1), "x1");
    EXPECT_EQ(db.sample("B2", 0), "y0");
    EXPECT_EQ(db.fx.box->GetStrValue(2, db.index("B2")), "bob");
    EXPECT_EQ(db.fx.box->GetNumNewItems(), 0);
    EXPECT_EQ(db.plates->GetSQL(), "SELECT rowid, [PlateID], [Name], [Owner] FROM Plates");
}

TEST(LinkTable, AStoreThatCannotTakeTheRecordsReadEndsTheLoadEmpty)
{
    DbFixture db;
    db.fx.start();
    ASSERT_EQ(db.fx.box->GetTotNumItems(), 2);
    db.fx.box->SetStoreLimit(1);
    db.fx.script.messages.clear();
    EXPECT_FALSE(db.fx.box->RefreshRecords(TRUE, 0));
    EXPECT_EQ(db.fx.script.messages, (std::vector<std::string>{"Out of memory"}));
    // A load from tables keeps nothing when it fails, not even the first record that fitted under
    // the limit of 1; the refresh by name hook keeps what it has read.
    EXPECT_EQ(db.fx.box->GetTotNumItems(), 0);
    EXPECT_TRUE(db.fx.shown().empty());
    db.fx.box->SetStoreLimit(2);
    EXPECT_TRUE(db.fx.box->RefreshRecords(TRUE, 0));
    EXPECT_EQ(db.fx.shown(), (std::vector<std::string>{"A1", "B2"}));
}

TEST(LinkTable, LazyRowsLoadWhenTheRecordIsShown)
{
    DbFixture db(false);
    db.fx.start();
    // No call to SetLazyMode is made here: leaving the wells undeclared as persistent is enough to
    // make the box lazy.
    EXPECT_TRUE(db.fx.box->IsInLazyMode());
    EXPECT_EQ(db.sample("A1", 1), "");
    db.fx.box->SelectRecord(db.index("A1"));
    EXPECT_EQ(db.sample("A1", 1), "x1");
    // Loading one record reads its wells alone; the plate's ID, 7 here, is bound to the question
    // mark.
    EXPECT_EQ(db.wellRows->GetSQL(),
              "SELECT rowid, [PlateID], [Copy], [Sample] FROM Wells WHERE PlateID = ?");
}

TEST(LinkTable, WriteAddsMissingCopyAndDropsSurplusRows)
{
    DbFixture db;
    db.fx.start();
    // A second row for copy 1 and one for a copy the table does not have.
    db.sqlite.sql("INSERT INTO Wells VALUES(7, 1, 'dup'); INSERT INTO Wells VALUES(7, 9, 'stray');", nullptr);
    // Plate 7 now has wells 0, 1, 1 and 9. After the write, rows 0 and 1 carry new samples, 2 has
    // been added, and the extra 1 and the 9 are gone.
    const int i = db.index("A1");
    db.fx.box->SelectRecord(i);
    for (int c = 0; c < 3; ++c)
        db.fx.box->WriteCurStrValue(5, ("s" + std::to_string(c)).c_str(), 0, c);
    db.fx.box->WriteCurStrValue(2, "carl");
    // A loaded record does not count as new, so it has to be marked for StoreNewItems to write it.
    db.fx.box->MarkCurRecordAsNew();
    ASSERT_TRUE(db.fx.box->StoreNewItems(TRUE, FALSE));
    EXPECT_EQ(db.sqlite.query("SELECT PlateID, Copy, Sample FROM Wells WHERE PlateID = 7 ORDER BY Copy;"),
              "7|0|s0\n7|1|s1\n7|2|s2\n");
    EXPECT_EQ(db.sqlite.query("SELECT Owner FROM Plates WHERE PlateID = 7;"), "carl\n");
    EXPECT_EQ(db.sqlite.query("SELECT count(*) FROM Wells WHERE PlateID = 8;"), "1\n");
}

TEST(LinkTable, SurplusRowThatStaysEndsTheWalk)
{
    DbFixture db;
    db.fx.start();
    db.sqlite.sql("INSERT INTO Wells VALUES(7, 1, 'dup'); INSERT INTO Wells VALUES(7, 2, 'x2');", nullptr);
    db.wellRows->allowDelete = false;
    db.fx.box->SelectRecord(db.index("A1"));
    db.fx.box->MarkCurRecordAsNew();
    ASSERT_TRUE(db.fx.box->StoreNewItems(TRUE, FALSE)); // returns instead of looping
    // Copies 0, 1, 1 and 2 make four rows. The refused deletion leaves the extra one, and every
    // copy already has a row, so the count stays 4.
    EXPECT_EQ(db.sqlite.query("SELECT count(*) FROM Wells WHERE PlateID = 7;"), "4\n");
}

TEST(LinkTable, FailedWriteLeavesTheDatabaseAsItWas)
{
    DbFixture db;
    db.fx.start();
    // Plate 7 has wells 0 and 1, so writing copy 2 needs an insert, which the trigger aborts.
    db.sqlite.sql(
        "CREATE TRIGGER NoWells BEFORE INSERT ON Wells BEGIN SELECT RAISE(ABORT, 'wells are locked'); END;",
        nullptr);
    db.fx.box->SelectRecord(db.index("A1"));
    db.fx.box->WriteCurStrValue(2, "changed");
    db.fx.box->WriteCurStrValue(5, "new", 0, 2);
    db.fx.box->MarkCurRecordAsNew();
    db.fx.script.messages.clear();
    EXPECT_FALSE(db.fx.box->StoreNewItems(TRUE, FALSE));
    ASSERT_FALSE(db.fx.script.messages.empty());
    EXPECT_NE(db.fx.script.messages[0].find("wells are locked"), std::string::npos);
    // The new owner must not stay behind when the wells fail: plate and wells are written together
    // or not at all.
    EXPECT_EQ(db.sqlite.query("SELECT Owner FROM Plates WHERE PlateID = 7;"), "ann\n");
    // The record stays marked as new, so its changes still count as unwritten.
    EXPECT_TRUE(db.fx.box->IsNewRecord(db.index("A1")));
}

TEST(LinkTable, RemoveDeletesTheRowsOfEveryTable)
{
    DbFixture db;
    db.fx.start();
    db.fx.box->SelectRecord(db.index("A1"));
    db.fx.script.answers = {IDOK};
    db.fx.box->Remove(-1, TRUE);
    EXPECT_EQ(db.fx.shown(), (std::vector<std::string>{"B2"}));
    EXPECT_EQ(db.sqlite.query("SELECT PlateID FROM Plates; SELECT PlateID, Copy FROM Wells;"), "8\n8|0\n");
}

TEST(LinkTable, NewRecordIsWrittenWithItsKeys)
{
    DbFixture db;
    db.fx.start();
    db.fx.box->New();
    db.fx.dlg.control(101).text = "9";
    db.fx.dlg.control(102).text = "dee";
    db.fx.script.names = {"C3"};
    // The name variable is bound to its control; the box's dialog exchange leaves it alone here.
    db.plateName = "C3";
    ASSERT_TRUE(db.fx.box->Save(TRUE, nullptr));
    ASSERT_TRUE(db.fx.box->StoreNewItems(TRUE, FALSE));
    EXPECT_EQ(db.sqlite.query("SELECT PlateID, Name, Owner FROM Plates WHERE PlateID = 9;"), "9|C3|dee\n");
    // No sample was typed, yet each of the three copies gets a row, with PlateID 9 taken from the
    // plate through the search key.
    EXPECT_EQ(db.sqlite.query("SELECT count(*) FROM Wells WHERE PlateID = 9;"), "3\n");
}

TEST(LinkTable, FirstRecordAdjustedOnlyWhenTheDatabaseDiffers)
{
    DbFixture db;
    db.fx.start();
    // A copy, not a pointer, so that the later comparisons are with the values as first loaded.
    const CComboRecord before = *db.fx.box->GetRecord(0);
    EXPECT_FALSE(db.fx.box->AdjustFirstRecord(FALSE));
    EXPECT_TRUE(db.fx.box->GetRecord(0)->SameValues(before));

    // Another program changed the first record's row: the box is told, its record kept.
    db.sqlite.sql("UPDATE Plates SET Owner = 'zed' WHERE PlateID = 7;", nullptr);
    EXPECT_TRUE(db.fx.box->AdjustFirstRecord(FALSE));
    // TRUE reports the difference but the record still holds ann, so a caller that wants the new
    // values has to read them again.
    EXPECT_TRUE(db.fx.box->GetRecord(0)->SameValues(before));
}
