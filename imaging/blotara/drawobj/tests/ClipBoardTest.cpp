// ClipBoardTest.cpp -- the clipboard holds its own copies, never of seeds; seeds never come from files.
#include "drawobj/ClipBoard.h"
#include "drawobj/DBAccess.h"
#include "drawobj/MGroup.h"
#include "drawobj/MRect.h"
#include "drawobj/ObjectArchive.h"

#include <gtest/gtest.h>

namespace {

class ClipBoardTest : public ::testing::Test {
protected:
    void TearDown() override { ClipBoard::clear(); }
};

TEST_F(ClipBoardTest, HoldsCopiesOfWhatCanBeClonedAndKeepsThemOnNull)
{
    DOMagicWand seed(CPoint(5, 5), 0);
    MRect rect(CPoint(0, 0), CPoint(10, 10));
    const std::vector<MDrawObject*> list{&seed, &rect};
    EXPECT_EQ(ClipBoard::setObjects(&list), 1);
    ASSERT_NE(ClipBoard::getObjects(), nullptr);
    ASSERT_EQ(ClipBoard::getObjects()->size(), 1u);
    EXPECT_NE((*ClipBoard::getObjects())[0].get(), &rect);
    EXPECT_EQ((*ClipBoard::getObjects())[0]->getType(), 1002);

    EXPECT_EQ(ClipBoard::setObjects(nullptr), 1);
    EXPECT_EQ(ClipBoard::getObjects()->size(), 1u);
    const std::vector<MDrawObject*> seeds{&seed};
    ClipBoard::setObjects(&seeds);
    ASSERT_NE(ClipBoard::getObjects(), nullptr);
    EXPECT_TRUE(ClipBoard::getObjects()->empty());
    const std::vector<MDrawObject*> none;
    ClipBoard::setObjects(&none);
    EXPECT_EQ(ClipBoard::getObjects(), nullptr);
}

TEST_F(ClipBoardTest, TwoPastesAreIndependentOfEachOtherAndOfTheClipboard)
{
    MGroup::Members members;
    members.push_back(std::make_unique<MRect>(CPoint(0, 0), CPoint(10, 10)));
    MGroup group(std::move(members));
    const std::vector<MDrawObject*> list{&group};
    ClipBoard::setObjects(&list);
    auto first = MDrawObject::clone((*ClipBoard::getObjects())[0].get());
    auto second = MDrawObject::clone((*ClipBoard::getObjects())[0].get());
    first->moveBy(CPoint(0, 0), CPoint(5, 5));
    EXPECT_EQ(static_cast<MGroup&>(*first).getFrame().left, 5);
    EXPECT_EQ(static_cast<MGroup&>(*second).getFrame().left, 0);
    EXPECT_EQ(static_cast<MGroup&>(*(*ClipBoard::getObjects())[0]).getFrame().left, 0);
}

TEST(MagicWandSeed, NamedByCountBoxedAroundTheClickAndNeverRead)
{
    DOMagicWand a(CPoint(20, 30), 1);
    DOMagicWand b(CPoint(0, 0), 0);
    EXPECT_EQ(a.getName().rfind("DOMagicWand", 0), 0u);
    EXPECT_EQ(std::stoi(b.getName().substr(11)), std::stoi(a.getName().substr(11)) + 1);
    CRect box;
    a.getBoundingRect(box);
    EXPECT_EQ(box, CRect(19, 29, 21, 31));
    EXPECT_EQ(MDrawObject::clone(&a), nullptr);

    const MDrawObject* list[] = {&a};
    const std::string bytes = drawobj::writeObjectList(list);
    EXPECT_THROW(drawobj::readObjectList(std::as_bytes(std::span(bytes.data(), bytes.size()))),
                 drawobj::ObjectFileError);
}

} // namespace
