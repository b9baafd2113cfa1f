// LedgridModelTest.cpp -- declarations, value slots, the copy rule, variable-size arrays and the
// flat arrays of named settings.
#include "TestBox.h"

#include <gtest/gtest.h>

using namespace ledgridtest;

namespace {

// Storage for the variables the recursive-data test declares. The boxes keep addresses of these
// members, so an instance has to be declared before the boxes and outlive them.
struct Members {
    int a = 0, b = 0;
    std::string s1, s2, s3, sub;
    float f = 0;
};

} // namespace

TEST(LedgridModel, DeclarationsOnlyWhileInitializing)
{
    BoxFixture fx;
    int late = 0;
    // Before start the box is not initializing yet, and afterwards no longer: both declarations
    // are refused, and ID 99 stays unknown to GetNumValues.
    EXPECT_FALSE(fx.box->AddIntVariable(&late, 1, 99));
    fx.start();
    EXPECT_FALSE(fx.box->AddIntVariable(&late, 1, 99));
    int nInts = 0, nStrs = 0, nCopies = 0;
    EXPECT_FALSE(fx.box->GetNumValues(99, nInts, nStrs, nCopies));
    EXPECT_TRUE(fx.box->GetNumValues(1, nInts, nStrs, nCopies));
    EXPECT_EQ(nInts, 1);
    EXPECT_EQ(nStrs, 0);
    EXPECT_EQ(nCopies, 1);
}

TEST(LedgridModel, BoxesDeclaringAtOnceKeepTheirOwnSlots)
{
    BoxFixture outer, inner;
    int a = 0, b = 0, c1 = 0, c2 = 0;
    inner.box->declare = [&](TestBox& box) {
        box.AddIntVariable(&c1, 101, 1);
        box.AddIntVariable(&c2, 102, 2);
    };
    outer.box->declare = [&](TestBox& box) {
        box.AddIntVariable(&a, 101, 1);
        // If boxes shared one slot counter, the inner box's two ints would take slots 1 and 2 and
        // b would get 3, outside a two-int record.
        inner.box->Initialize(); // another box declares in the middle of this one's declarations
        box.AddIntVariable(&b, 102, 2);
    };
    outer.start();

    CComboRecord rec(2, 0);
    CLedgrid::CModifiedRecordAccess access(outer.box.get(), rec, -1);
    CMultiCopy* mc = nullptr;
    unsigned slot = 0, step = 0;
    ASSERT_TRUE(outer.box->GetValueLocation(2, TRUE, 0, -1, mc, slot, step));
    EXPECT_EQ(slot, 1u);
    EXPECT_TRUE(outer.box->WriteIntValue(2, 7)); // inside the outer box's two-int record
}

TEST(LedgridModel, CopyRuleOfMultiCopyVariables)
{
    BoxFixture fx;
    TestCopies wells(4);
    int member = 0;
    fx.box->declare = [&](TestBox& b) {
        b.AddIntVariable(&member, 101, 1, nullptr, &wells);
        b.AddVirtualControl(7, 2, 1, &wells);
        b.AddVarSzStrArray(9);
    };
    fx.start();
    EXPECT_EQ(wells.GetLedgrid(), fx.box.get());

    // Fixed slots the declarations need: value 1 takes one int per copy, 4, and control 7 two ints
    // per copy, 2 * 4 = 8, plus one string per copy, 4. The variable-size array 9 takes none here.
    CComboRecord rec(4 + 8, 4);
    CLedgrid::CModifiedRecordAccess access(fx.box.get(), rec, -1);
    // Each value's copies lie side by side: value j of copy c at s + j * 4 + c.
    CMultiCopy* mc = nullptr;
    unsigned slot = 0, step = 0;
    ASSERT_TRUE(fx.box->GetValueLocation(7, TRUE, 1, -1, mc, slot, step));
    // The ints of 7 start at s = 4, after the four of value 1, so value j = 1 begins at 4 + 1 * 4
    // = 8, and a step of 1 leads to the next copy.
    EXPECT_EQ(slot, 4u + 4u);
    EXPECT_EQ(step, 1u);
    EXPECT_EQ(mc, &wells);
    EXPECT_FALSE(fx.box->GetValueLocation(7, TRUE, 2, -1, mc, slot, step)); // no third int

    // View mode: the shown copy.
    wells.current = 2;
    EXPECT_TRUE(fx.box->WriteIntValue(1, 42));
    EXPECT_EQ(rec.m_ints[2].m_nValue, 42);
    EXPECT_EQ(rec.m_ints[2].m_bSet, 1);

    // Edit mode with nothing selected: reads give 0 and no status, writes change nothing.
    wells.SetIsInViewMode(0);
    int value = -1, set = -1, def = -1;
    EXPECT_TRUE(fx.box->ReadIntValue(1, value));
    EXPECT_EQ(value, 0);
    EXPECT_TRUE(fx.box->GetIntValueStatus(1, set, def));
    EXPECT_EQ(set, 0);
    EXPECT_EQ(def, 0);
    EXPECT_TRUE(fx.box->WriteIntValue(1, 5));
    for (int c = 0; c < 4; ++c)
        EXPECT_NE(rec.m_ints[std::size_t(c)].m_nValue, 5);

    // Edit mode: writes go to every selected copy, reads take the highest selected one.
    wells.selected = {1, 0, 0, 1};
    EXPECT_TRUE(fx.box->WriteIntValue(1, 9));
    EXPECT_EQ(rec.m_ints[0].m_nValue, 9);
    // Copy 2 is not selected and keeps the 42 written in view mode.
    EXPECT_EQ(rec.m_ints[2].m_nValue, 42);
    EXPECT_EQ(rec.m_ints[3].m_nValue, 9);
    // The call names copy 3 itself. Reading without a copy then gives its 11, not the 9 written
    // earlier to copy 0.
    EXPECT_TRUE(fx.box->WriteIntValue(1, 11, 0, 3));
    EXPECT_TRUE(fx.box->ReadIntValue(1, value));
    EXPECT_EQ(value, 11);

    // A copy past the multi-copy is refused, not written beside the record.
    EXPECT_FALSE(fx.box->WriteIntValue(1, 1, 0, 4));

    // Two set values in copy 3 report copy 3 twice.
    EXPECT_TRUE(fx.box->WriteIntValue(7, 1, 0, 3));
    EXPECT_TRUE(fx.box->WriteStrValue(7, "x", 0, 3));
    std::vector<unsigned> copies;
    // A copy is listed once for each set value in it, so a caller that wants distinct copies must
    // drop the repeats.
    EXPECT_TRUE(fx.box->OneOfValuesWasSet(7, copies));
    EXPECT_EQ(copies, (std::vector<unsigned>{3, 3}));
    wells.SetIsInViewMode(1);

    // The three start with values unlike the expected ones, so the checks show that the call
    // overwrites each, the pointers with null.
    CLedgrid::CVarType kind = CLedgrid::VAR_INT;
    CLedgridWnd* parent = &fx.dlg;
    CMultiCopy* pmc = &wells;
    EXPECT_EQ(fx.box->GetResourceID(9, &kind, &parent, &pmc), 0u);
    EXPECT_EQ(kind, CLedgrid::VAR_VARSZ_STRING);
    EXPECT_EQ(parent, nullptr);
    EXPECT_EQ(pmc, nullptr);
    EXPECT_EQ(fx.box->GetResourceID(1, &kind, &parent), 101u);
    EXPECT_EQ(parent, &fx.dlg); // no parent declared: the box's
    // An undeclared ID also gives 0, so 0 alone does not tell it from a declared array without a
    // control.
    EXPECT_EQ(fx.box->GetResourceID(77, &kind), 0u);
}

TEST(LedgridModel, DefaultDataHasOneSlotWhateverTheCopy)
{
    BoxFixture fx;
    TestCopies wells(3);
    int member = 6;
    fx.box->declare = [&](TestBox& b) { b.AddIntVariable(&member, 101, 1, nullptr, &wells); };
    fx.start();
    // One element although the variable has three copies: copy 2 used as an index would lie past
    // the end, so default data must map every copy to slot 0.
    CIntValue defaults[1];
    defaults[0].m_nValue = 6;
    defaults[0].m_bSet = 1;
    defaults[0].m_bDefault = 1;
    CLedgrid::CModifiedRecordAccess access(fx.box.get(), defaults, 1, nullptr, 0);
    int value = 0, set = 0, def = 0;
    for (int copy : {-1, 0, 2}) {
        EXPECT_TRUE(fx.box->ReadIntValue(1, value, 0, copy));
        EXPECT_EQ(value, 6);
    }
    EXPECT_TRUE(fx.box->GetIntValueStatus(1, set, def));
    EXPECT_EQ(def, 1);
    EXPECT_TRUE(fx.box->WriteIntValue(1, 8, 0, 2));
    EXPECT_TRUE(fx.box->GetIntValueStatus(1, set, def));
    EXPECT_EQ(set, 1);
    EXPECT_EQ(def, 0); // writing clears the default mark
    EXPECT_EQ(defaults[0].m_nValue, 8);
}

TEST(LedgridModel, SubBoxOverRepeatingBoxTakesTwoStrings)
{
    FakeDialog dlg;
    dlg.list(500);
    TestBox sub(&dlg, 0x1 | 0x10 | 0x20, 201, true, true, 500);
    EXPECT_FALSE(sub.HasOverWriteOld());
    EXPECT_FALSE(sub.HasOverWriteNew());
    // A box whose names may repeat takes a second string beside the name, and the parent sets
    // aside that many for the sub-box value. The sub-box of the recursive-data test, built without
    // flags, takes one.
    EXPECT_EQ(sub.StringsPerBox(), 2);
    sub.Initialize();

    BoxFixture fx;
    std::string name;
    fx.box->declare = [&](TestBox& b) {
        b.AddStrVariable(&name, 102, 2);
        b.AddSubBox(3, &sub);
    };
    fx.start();
    EXPECT_EQ(sub.GetParentBox(), fx.box.get());
    int nInts = 0, nStrs = 0, nCopies = 0;
    ASSERT_TRUE(fx.box->GetNumValues(3, nInts, nStrs, nCopies));
    EXPECT_EQ(nStrs, 2);
    unsigned id = 0;
    EXPECT_TRUE(fx.box->FindSubBoxID(&sub, id));
    EXPECT_EQ(id, 3u);
    EXPECT_EQ(fx.box->GetSubBox(0), &sub);
}

TEST(LedgridModel, VariableSizeArraysOfTheCurrentRecord)
{
    BoxFixture fx;
    TestCopies two(2);
    fx.box->declare = [&](TestBox& b) {
        b.AddVarSzIntArray(5, &two);
        b.AddVarSzStrArray(6);
    };
    fx.start();
    EXPECT_FALSE(fx.box->AddVarSzArrElement(5, 1, 0)); // no current record
    CComboRecord rec(0, 0);
    // One array per copy: two for 5, which has a multi-copy of 2, and one for 6, which has none. A
    // record handed over directly has to bring them in that size.
    rec.m_varSzInts.resize(2);
    rec.m_varSzStrs.resize(1);
    CLedgrid::CModifiedRecordAccess access(fx.box.get(), rec, -1);
    EXPECT_TRUE(fx.box->AddVarSzArrElement(5, 1, 0));
    EXPECT_TRUE(fx.box->AddVarSzArrElement(5, 2, -1)); // every copy
    EXPECT_FALSE(fx.box->AddVarSzArrElement(5, "text", 0)); // the other type
    EXPECT_FALSE(fx.box->AddVarSzArrElement(5, 3, 2)); // no copy 2
    // Copy 0 got 1 and then 2, copy 1 just the 2 sent to every copy; the two refused calls added
    // nothing.
    EXPECT_EQ(rec.m_varSzInts[0], (std::vector<int>{1, 2}));
    EXPECT_EQ(rec.m_varSzInts[1], (std::vector<int>{2}));
    EXPECT_EQ(fx.box->GetVarSzArraySize(5, 1), 1);
    EXPECT_TRUE(fx.box->RemoveVarSzArrElementAt(5, 0, 0, 1));
    EXPECT_FALSE(fx.box->RemoveVarSzArrElementAt(5, 0, 0, 5));
    EXPECT_TRUE(fx.box->SetVarSzArraySize(6, 3));
    std::string* strs = nullptr;
    int size = 0;
    EXPECT_TRUE(fx.box->GetVarSzStrArray(6, size, &strs));
    EXPECT_EQ(size, 3);
    EXPECT_TRUE(fx.box->EmptyVarSzArrays(5));
    EXPECT_EQ(fx.box->GetVarSzArraySize(5, -1), 0);
    // An empty array has size 0 and an unknown ID gives -1, so the two can be told apart.
    EXPECT_EQ(fx.box->GetVarSzArraySize(77, -1), -1);
}

TEST(LedgridModel, RecursiveDataOfBoxAndSubBox)
{
    Members m;
    FakeDialog dlg;
    dlg.list(500);
    TestBox sub(&dlg, 0, 201, true, true, 500);
    sub.declare = [&](TestBox& b) { b.AddStrVariable(&m.sub, 110, 10); };
    m.sub = "inner";
    sub.Initialize();
    BoxFixture fx;
    fx.box->declare = [&](TestBox& b) {
        b.AddIntVariable(&m.a, 101, 1);
        b.AddIntVariable(&m.b, 103, 2);
        b.AddStrVariable(&m.s1, 102, 3);
        b.AddStrVariable(&m.s2, 104, 4);
        b.AddStrVariable(&m.s3, 105, 5);
        b.AddSubBox(6, &sub);
    };
    // The members are filled before start because the values they hold then become the defaults
    // read below.
    m.a = 1;
    m.b = 2;
    m.s1 = "one";
    m.s2 = "two";
    m.s3 = "three";
    m.sub = "inner";
    fx.start();
    int ints = 0, strs = 0;
    fx.box->GetNumRecursiveData(&ints, &strs);
    EXPECT_EQ(ints, 2);
    // The box's own three strings, one for the name selected in the sub-box, and the sub-box's own
    // string.
    EXPECT_EQ(strs, 3 + 1 + 1);

    // The calls get bare pointers without lengths, so the buffers must have the sizes just
    // reported, 2 and 5.
    std::vector<int> fi(2);
    std::vector<std::string> fs(5);
    fx.box->GetDefaultRecursiveData(fi.data(), fs.data());
    EXPECT_EQ(fi, (std::vector<int>{1, 2}));
    EXPECT_EQ(fs, (std::vector<std::string>{"one", "two", "three", "", "inner"}));

    const std::vector<int> ni{7, 8};
    const std::vector<std::string> ns{"a", "b", "c", "", "d"};
    fx.box->SetDefaultRecursiveData(ni.data(), ns.data());
    fx.box->GetDefaultRecursiveData(fi.data(), fs.data());
    EXPECT_EQ(fi, ni);
    EXPECT_EQ(fs, ns);

    // The members as they stand, the sub-box's selection as its name.
    fx.box->GetRecursiveData(fi.data(), fs.data());
    // Setting defaults left the members alone: 1 and 2 are still there, not 7 and 8.
    EXPECT_EQ(fi, (std::vector<int>{1, 2}));
    EXPECT_EQ(fs, (std::vector<std::string>{"one", "two", "three", "", "inner"}));
}
