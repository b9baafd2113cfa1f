// InterfaceBoxTest.cpp -- reading and writing record values through attached member variables.
#include "TestBox.h"

#include <ledgrid/InterfaceBox.h>

#include <gtest/gtest.h>

using namespace ledgridtest;

namespace {

// Checks how values move between a box's records and variables attached from outside. PlateBox
// declares its variables and attaches storage to them in OnInitialize, and PlateFixture surrounds
// it with a fake dialog and scripted prompts before calling Initialize and Create. The tests
// choose the variables that take part with Require, then read with the Get calls or write with the
// Set calls. They check the outside storage, the record and the count of uncommitted records.
class PlateBox : public CInterfaceBox {
public:
    explicit PlateBox(FakeDialog* dlg)
        : CInterfaceBox(dlg, kList, 0x1130, kNew, kSave, kDelete, kDuplicate, kEdit, kCancel, FALSE, nullptr),
          wells(3)
    { }
    unsigned GetID() override { return 400; }
    unsigned GetItemNameID() override { return 2; }
    using CInterfaceBox::m_nFailedVarID;

    // Bound members.
    int runID = 0;
    std::string plate;
    float conc = 0;
    std::string sample;
    TestCopies wells;
    // Outside storage.
    int outRun = -1;
    // Starting values that the stored records do not contain, so a variable the read skipped can
    // be told from one it wrote.
    std::string outPlate = "untouched";
    float outConc = 0;
    int outFlags[2] = {-1, -1};
    std::string outNotes[2];
    std::string outSamples[3] = {"s0", "s1", "s2"};

protected:
    void OnInitialize(CLedgridWnd*) override
    {
        AddIntVariable(&runID, 101, 1);
        AddStrVariable(&plate, 102, 2);
        AddFloatVariable(&conc, 103, 3);
        // Variable 4 has no dialog control behind it; its two ints live in the record and are read
        // into outFlags.
        AddVirtualControl(4, 2, 2);
        AddStrVariable(&sample, 105, 5, nullptr, &wells);
        Attach(1, &outRun, FALSE);
        Attach(2, &outPlate, FALSE);
        Attach(3, &outConc, FALSE);
        Attach(4, outFlags, 2, 0, FALSE);
        Attach(5, outSamples, TRUE);
    }
};

struct PlateFixture {
    // Declared before the box so that it is destroyed after it: the box keeps using the dialog it
    // was given.
    FakeDialog dlg;
    Scripted script;
    std::unique_ptr<PlateBox> box;
    PlateFixture()
    {
        // The list and buttons come before the box, because the fake dialog finds only ids that
        // have already been created.
        dlg.list(kList);
        for (unsigned id : {kNew, kDuplicate, kEdit, kSave, kDelete, kCancel})
            dlg.button(id);
        box = std::make_unique<PlateBox>(&dlg);
        box->Initialize();
        box->Create();
    }
    /// A stored record with the given values; the float as its text.
    void add(const char* name, int run, const char* conc)
    {
        box->New();
        script.names = {name};
        // A failure here leaves only this helper, not the test that called it.
        ASSERT_TRUE(box->Save(TRUE, nullptr));
        // The position is looked up by name, not assumed, and the values then go straight into
        // that record without passing through the dialog's controls.
        const int i = box->FindRecord(name, -1, nullptr, nullptr);
        box->SelectRecord(i);
        box->WriteCurIntValue(1, run);
        box->WriteCurStrValue(2, name);
        box->WriteCurStrValue(3, conc);
    }
};

} // namespace

TEST(InterfaceBox, RequiredSetDecidesWhatMoves)
{
    PlateFixture fx;
    fx.add("P1", 7, "2.5");
    // A null pointer addresses all attached variables at once. With none required the read
    // succeeds, writes nothing and leaves the failed variable at -1.
    fx.box->Require(FALSE, nullptr);
    EXPECT_TRUE(fx.box->GetSingleCopyAttributes(TRUE));
    EXPECT_EQ(fx.box->outRun, -1);
    EXPECT_EQ(fx.box->m_nFailedVarID, -1);
    EXPECT_FALSE(fx.box->Require(FALSE, &fx.box->outConc)); // never marked

    fx.box->Require(TRUE, &fx.box->outRun);
    fx.box->Require(TRUE, &fx.box->outConc);
    EXPECT_TRUE(fx.box->GetSingleCopyAttributes(TRUE));
    EXPECT_EQ(fx.box->outRun, 7);
    EXPECT_FLOAT_EQ(fx.box->outConc, 2.5f);
    // The record does hold "P1" for this variable, but its storage was not marked, so it keeps its
    // old text.
    EXPECT_EQ(fx.box->outPlate, "untouched");
}

TEST(InterfaceBox, FailedReadNamesTheControl)
{
    PlateFixture fx;
    fx.add("P1", 7, "2.5");
    fx.box->SelectRecord(0);
    fx.box->WriteCurStrValue(2, "P1");
    // The virtual control has only its first int set.
    fx.box->WriteCurIntValue(4, 11, 0);
    fx.box->Require(TRUE, nullptr);
    CComboRecord before = *fx.box->GetRecord(0);
    EXPECT_FALSE(fx.box->GetSingleCopyAttributes(TRUE));
    // The read is not all or nothing: the first int arrives although the second is missing and the
    // call returns false. A caller must not take its storage as unchanged after a failure.
    EXPECT_EQ(fx.box->outFlags[0], 11);
    EXPECT_EQ(fx.box->outFlags[1], -1);
    // The walk went on past the virtual control's missing value.
    EXPECT_EQ(fx.box->outRun, 7);
    CLedgridWnd* wnd = nullptr;
    int var = 0, copy = 0;
    EXPECT_EQ(fx.box->GetFailedControl(wnd, &var, &copy), 0u); // a virtual control has no control
    EXPECT_EQ(var, 4);
    EXPECT_EQ(copy, 0);
    EXPECT_EQ(wnd, &fx.dlg);
}

TEST(InterfaceBox, MultiCopyGetTakesSelectedCopiesAndDefaults)
{
    PlateFixture fx;
    fx.add("P1", 7, "1");
    fx.box->Require(TRUE, fx.box->outSamples);
    // Copies 0 and 2 get values and copy 1 gets none, so the read below succeeds only because the
    // mask {1, 0, 1} leaves copy 1 out.
    fx.box->WriteCurStrValue(5, "A", 0, 0);
    fx.box->WriteCurStrValue(5, "C", 0, 2);
    int copies[3] = {1, 0, 1};
    EXPECT_TRUE(fx.box->GetMultiCopyAttributes(TRUE, copies, nullptr, nullptr));
    EXPECT_EQ(fx.box->outSamples[0], "A");
    EXPECT_EQ(fx.box->outSamples[1], "s1");
    EXPECT_EQ(fx.box->outSamples[2], "C");

    // Copy 1 lacks its value: the empty default is written into the record and read back.
    EXPECT_TRUE(fx.box->GetMultiCopyAttributes(TRUE, nullptr, nullptr, ""));
    EXPECT_EQ(fx.box->outSamples[1], "");
    int set = 0, def = 0;
    EXPECT_TRUE(fx.box->GetCurStrValueStatus(5, set, def, 0, 1));
    EXPECT_EQ(set, 1);
}

TEST(InterfaceBox, SetByNameMarksTheRecordChanged)
{
    PlateFixture fx;
    fx.add("P1", 7, "1");
    fx.add("P2", 8, "1");
    // Committing clears the marks that add left on both records; otherwise the count below could
    // not show which write set a mark.
    ASSERT_TRUE(fx.box->StoreNewItems(TRUE, FALSE));
    ASSERT_EQ(fx.box->GetNumNewItems(), 0);
    fx.box->Require(FALSE, nullptr);
    fx.box->Require(TRUE, &fx.box->outConc);
    fx.box->outConc = 1.0f / 3.0f;
    // The name is matched without regard to case: "p2" finds "P2".
    EXPECT_TRUE(fx.box->SetSingleCopyAttributes("p2", -1, nullptr));
    const int i = fx.box->FindRecord("P2", -1, nullptr, nullptr);
    // A float is kept as text in the record, and one third comes out with two decimals here.
    EXPECT_EQ(fx.box->GetStrValue(3, i), "0.33");
    EXPECT_TRUE(fx.box->IsNewRecord(i));
    EXPECT_EQ(fx.box->GetNumNewItems(), 1);
    EXPECT_FALSE(fx.box->SetSingleCopyAttributes("none", -1, nullptr));

    // On the selected record the mark comes once, however many values are written.
    fx.box->SelectRecord(fx.box->FindRecord("P1", -1, nullptr, nullptr));
    fx.box->Require(TRUE, nullptr);
    EXPECT_TRUE(fx.box->SetSingleCopyAttributes(TRUE));
    // P2 already counts as one, so P1 makes it two, not one more for each value written.
    EXPECT_EQ(fx.box->GetNumNewItems(), 2);
}
