// TranslateRunIDTest.cpp -- a box whose run IDs live in an SQLite table: "NULL" reads back as an
// empty run ID and an empty one is written as "NULL", checked with the sqlite3 program.
#include <platewise/TranslateRunID.h>

#include <ledgrid/ItemListBaseBox.h>
#include <testkit/SqliteOdbc.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

class RunTable : public CRecordset, public CLinkTable {
    DECLARE_DYNCREATE(RunTable)
public:
    RunTable() : CRecordset(nullptr) { }
    RunTable(CDatabase* db, CLedgrid* box) : CRecordset(db), CLinkTable(box) { }
    std::string GetDefaultSQL() override { return "Runs"; }
    void DoFieldExchange(CFieldExchange* pFX) override
    {
        RFX_Int(pFX, "[ID]", m_id);
        RFX_Text(pFX, "[Plate]", m_plate);
        RFX_Text(pFX, "[RunID]", m_run);
    }
    int m_id = 0;
    std::string m_plate, m_run;
};
IMPLEMENT_DYNCREATE(RunTable, CRecordset)

class RunBox : public CItemListBaseBox {
public:
    explicit RunBox(CDatabase* db) : CItemListBaseBox(nullptr, 0x1131, nullptr), m_db(db) { }
    unsigned GetID() override { return 9200; }
    unsigned GetIDForItemID() override { return 2; }
    std::unique_ptr<RunTable> table;
    bool takeBack = false;

protected:
    // A visited record loses its run ID and is marked changed, so the next store writes it.
    BOOL OnFindRecord(std::string& name, int& bRename, int nPos) override
    {
        if (!CItemListBaseBox::OnFindRecord(name, bRename, nPos))
            return FALSE;
        if (takeBack) {
            WriteStrValue(1, "");
            bRename = TRUE;
        }
        return TRUE;
    }
    void OnInitialize(CLedgridWnd*) override
    {
        AddVirtualControl(1, 0, 1);
        AddVirtualControl(2, 1, 0);
        AddVirtualControl(3, 0, 1);
        table = std::make_unique<RunTable>(m_db, this);
        *table >> CLinkTable::READ_ORDER;
        table->Connect(2, table->m_id)
            ->Connect(3, table->m_plate, 0, 0)
            ->Connect(1, table->m_run, 0, 0, RUNTIME_CLASS(CTranslateRunID));
        table->SetExternalSearchKey(&table->m_id);
        SetNameVariable(&table->m_plate);
    }

private:
    CDatabase* m_db;
};

} // namespace

TEST(TranslateRunID, NullStandsForAPlateNotRunYet)
{
    testkit::TempRoot root;
    testkit::SqliteOdbc sqlite(root.path(), "CREATE TABLE Runs(ID INTEGER, Plate TEXT, RunID TEXT);"
                                            "INSERT INTO Runs VALUES(1, 'P1', 'NULL');"
                                            "INSERT INTO Runs VALUES(2, 'P1', 'Run01');");
    ASSERT_TRUE(sqlite.ok());
    CDatabase db;
    ASSERT_TRUE(db.OpenEx(sqlite.connect().c_str()));
    {
        RunBox box(&db);
        box.Initialize();
        ASSERT_EQ(box.GetTotNumItems(), 2);
        std::vector<std::string> runs;
        for (int i = 0; i < 2; ++i)
            runs.push_back(box.GetStrValue(1, i));
        std::sort(runs.begin(), runs.end());
        EXPECT_EQ(runs, (std::vector<std::string>{"", "Run01"}));

        // The run of P1 taken back: stored as "NULL" again.
        box.takeBack = true;
        unsigned start = 0;
        ASSERT_TRUE(box.FindItemByTwoStrings(&start, 3, 1, "P1", "Run01"));
        box.takeBack = false;
        ASSERT_TRUE(box.StoreNewItems(TRUE, FALSE));
        box.table.reset();
    }
    EXPECT_EQ(sqlite.query("SELECT ID, RunID FROM Runs ORDER BY ID;"), "1|NULL\n2|NULL\n");
}
