// CatalogBoxTest.cpp -- the registry of catalog boxes, their searches and the Save caption.
#include "TestBox.h"

#include <gtest/gtest.h>

using namespace ledgridtest;

TEST(CatalogBox, RegistryFindsFirstLiveBoxOfAnID)
{
    FakeDialog dlg;
    auto* first = new TestBox(&dlg, 0, 200);
    auto* second = new TestBox(&dlg, 0, 200);
    auto* other = new TestBox(&dlg, 0, 227);
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), first);
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(227), other);
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(5), nullptr);
    delete first;
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(200), second);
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
    EXPECT_TRUE(fx.box->FindItemByTwoStrings(&start, 2, -1, "Run", nullptr));
    EXPECT_EQ(start, 1u);
    start = 0;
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
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(300), box);
    EXPECT_EQ(box->GetParentWnd(), nullptr);
    box->DestroyMirror(mirror);
    EXPECT_EQ(CItemListBaseBox::GetExistingBox(300), nullptr);
}
