// CatalogBoxTest.cpp -- the registry of catalog boxes, their searches and the Save caption.
#include "TestBox.h"

#include <gtest/gtest.h>

using namespace ledgridtest;

// Checks catalog boxes against fake dialogs: registry lookup, searches, the Save caption, list
// extent, destruction with mirrors attached, access through the catalog view and sort button
// placement. Tests build their own dialogs and boxes, but the registry is reached through static
// calls and shared by all boxes, so a box left behind by one test could answer a lookup in
// another.
TEST(CatalogBox, RegistryFindsFirstLiveBoxOfAnID)
{
    FakeDialog dlg;
    // Two boxes share ID 200, so the lookup has to prefer the earlier one until it is deleted.
    auto* first = new TestBox(&dlg, 0, 200);
    auto* second = new TestBox(&dlg, 0, 200);
    auto* other = new TestBox(&dlg, 0, 227);
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), first);
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(227), other);
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(5), nullptr);
    delete first;
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), second);
    // The test does not delete the two remaining boxes itself; after this call neither ID is
    // found.
    CItemListBaseBox::DeleteAllBoxes();
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), nullptr);
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(227), nullptr);
}

TEST(CatalogBox, FindByTwoStrings)
{
    BoxFixture fx(0x1);
    fx.start();
    ASSERT_TRUE(fx.add("Plate", 1, "run"));
    ASSERT_TRUE(fx.add("other", 2, "RUN"));
    ASSERT_TRUE(fx.add("plate", 3, "RUN"));
    ASSERT_TRUE(fx.add("PLATE", 4, "RUN"));
    // The name variable is the record's note here; the second criterion compares exactly.
    unsigned start = 0;
    // With -1 and a null string the second criterion is off, and "Run" matches "run" regardless of
    // case. The hit is record 0 and start comes back as 1, the place where the next search goes
    // on.
    EXPECT_TRUE(fx.box->FindItemByTwoStrings(&start, 2, -1, "Run", nullptr));
    EXPECT_EQ(start, 1u);
    start = 0;
    // Record 0 has the note "run", which fails the exact test against "RUN", so the hits are
    // records 1, 2 and 3 and start becomes 2, 3 and 4. The fourth call finds nothing more.
    EXPECT_TRUE(fx.box->FindItemByTwoStrings(&start, 2, 2, "run", "RUN"));
    EXPECT_EQ(start, 2u);
    EXPECT_TRUE(fx.box->FindItemByTwoStrings(&start, 2, 2, "run", "RUN"));
    EXPECT_EQ(start, 3u);
    EXPECT_TRUE(fx.box->FindItemByTwoStrings(&start, 2, 2, "run", "RUN"));
    EXPECT_EQ(start, 4u);
    EXPECT_FALSE(fx.box->FindItemByTwoStrings(&start, 2, 2, "run", "RUN"));
}

TEST(CatalogBox, SaveCaptionWhileNewRecord)
{
    BoxFixture fx;
    fx.box->saveTitleOnNew = "Save As";
    fx.start();
    fx.dlg.button(kNew).click();
    EXPECT_EQ(fx.dlg.button(kSave).caption, "Save As");
    // The answer is queued before the click, because Cancel on a new record asks its question
    // during the click.
    fx.script.answers = {IDYES};
    fx.dlg.button(kCancel).click();
    EXPECT_EQ(fx.dlg.button(kSave).caption, "Save");

    BoxFixture plain;
    plain.start();
    plain.dlg.button(kNew).click();
    EXPECT_EQ(plain.dlg.button(kSave).caption, "Save");
}

TEST(CatalogBox, HorizontalExtentOfWidestName)
{
    BoxFixture fx;
    fx.start();
    ASSERT_TRUE(fx.add("abcd", 1));
    ASSERT_TRUE(fx.box->StoreNewItems(TRUE, FALSE));
    ASSERT_TRUE(fx.add("abc", 1)); // uncommitted: drawn bold, wider per letter
    // Three bold letters at 8 each give 24, and the committed four-letter name does not exceed
    // that: the extent follows drawn width, not letter count.
    EXPECT_EQ(fx.list().extent, 3 * 8);
}

TEST(CatalogBox, DestroyWaitsForMirrors)
{
    FakeDialog dlg;
    dlg.list(kList);
    auto* box = new TestBox(&dlg, 0, 300);
    box->Initialize();
    box->Create();
    struct Mirror : CLedgridMirror {
        void OnRecordNotify(int, int, const char*, int, int, int, int) override { }
    };
    auto* mirror = new Mirror;
    box->Attach(mirror);
    box->DestroyLedgrid();
    // The attached mirror keeps the box registered, although its parent window is already cleared.
    // Removing the mirror completes the destruction, so the box must not be used after that.
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(300), box);
    EXPECT_EQ(box->GetParentWnd(), nullptr);
    box->DestroyMirror(mirror);
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(300), nullptr);
}

namespace {
// A catalog view without a display: connected to a user view, its bar holding one button.
struct FakeCatalogView : FakeDialog {
    BOOL catalog = TRUE;
    // Made-up addresses for comparison; no object lies behind them, so they must not be
    // dereferenced.
    CUserViewInterface* user = reinterpret_cast<CUserViewInterface*>(0x1000);
    wxWindow* save = reinterpret_cast<wxWindow*>(0x2000);
    std::string asked;
    BOOL IsItemListView() const override { return catalog; }
    CUserViewInterface* GetUserView() override { return user; }
    wxWindow* GetBarButton(const char* caption) override
    {
        asked = caption;
        return save;
    }
};

struct ButtonBox : TestBox {
    using CItemListBaseBox::GetButton;
    using TestBox::TestBox;
};
} // namespace

TEST(CatalogBox, ButtonAndUserViewGoThroughTheCatalogView)
{
    FakeCatalogView view;
    ButtonBox box(&view, 0, 300);
    EXPECT_EQ(CItemListBaseBox::GetUserView(&view), view.user);
    EXPECT_EQ(box.GetButton("save"), view.save);
    EXPECT_EQ(view.asked, "save");

    // Both pointers are still set, so the null results below come from the IsItemListView answer
    // alone.
    view.catalog = FALSE;
    EXPECT_EQ(CItemListBaseBox::GetUserView(&view), nullptr);
    EXPECT_EQ(box.GetButton("save"), nullptr);
    EXPECT_EQ(CItemListBaseBox::GetUserView(nullptr), nullptr);

    FakeDialog plain;
    ButtonBox other(&plain, 0, 301);
    EXPECT_EQ(other.GetButton("Save"), nullptr);
}

TEST(CatalogBox, SortBlockPlacement)
{
    FakeDialog dlg;
    CSortBlock block(1, 2, 3, &dlg, nullptr);
    EXPECT_EQ(block.GetWidth(), 0); // no windows yet

    // As made: unsort at (10, 5) 20 x 22, then A-Z 23 wide, Z-A 25 wide.
    CRect rects[3] = {CRect(30, 5, 53, 27), CRect(53, 5, 78, 27), CRect(10, 5, 30, 27)};
    int redraws = 0;
    // The callbacks stand in for real windows and use the block's numbering: 0 is A-Z, 1 is Z-A, 2
    // is unsort.
    block.rectOf = [&](int which) { return rects[which]; };
    block.moveTo = [&](int which, int x, int y) {
        rects[which] = CRect(x, y, x + rects[which].Width(), y + rects[which].Height());
    };
    block.onChange = [&] { ++redraws; };
    // 23 + 25 + 20, the three widths without gaps.
    EXPECT_EQ(block.GetWidth(), 68);
    EXPECT_EQ(block.GetHeight(), 22);

    // Placed: A-Z, Z-A, unsort from left to right.
    block.AlignLeft(100);
    EXPECT_EQ(rects[0], CRect(100, 5, 123, 27));
    EXPECT_EQ(rects[1], CRect(123, 5, 148, 27));
    EXPECT_EQ(rects[2], CRect(148, 5, 168, 27));
    EXPECT_EQ(redraws, 1);

    block.AlignRight(300);
    // 300 - 68 = 232: the right edge of the whole row lands on 300.
    EXPECT_EQ(rects[0].left, 232);
    EXPECT_EQ(rects[2].right, 300);

    block.CenterVertical(CRect(0, 10, 50, 61)); // (61 - 22 - 10) / 2 + 10
    // 61 - 22 - 10 is 29, halved to 14 in whole numbers, plus 10 gives 24; the horizontal position
    // stays.
    EXPECT_EQ(rects[0].left, 232);
    EXPECT_EQ(rects[0].top, 24);
    EXPECT_EQ(rects[2].top, 24);

    block.CenterHorizontal(CRect(20, 0, 121, 9)); // (121 - 68 - 20) / 2 + 20
    // 121 - 68 - 20 is 33, halved to 16, plus 20 gives 36.
    EXPECT_EQ(rects[0].left, 36);
    EXPECT_EQ(rects[1].left, 59);
    EXPECT_EQ(rects[2].left, 84);
    EXPECT_EQ(rects[0].top, 24);
    // Four placements, one redraw each, not one per button.
    EXPECT_EQ(redraws, 4);
}
