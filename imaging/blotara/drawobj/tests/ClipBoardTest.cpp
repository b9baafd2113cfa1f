// ClipBoardTest.cpp -- the clipboard holds its own copies, never of seeds; seeds never come from
// files; a group of shapes, a grid and a nested group goes round the clipboard, a file, an outside
// decoder and back.
#include "drawobj/ClipBoard.h"
#include "drawobj/DBAccess.h"
#include "drawobj/MGrid.h"
#include "drawobj/MGroup.h"
#include "drawobj/MRect.h"
#include "drawobj/ObjectArchive.h"

#include "FakeQntEngine.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

namespace {

// Tests what the clipboard holds and sends a nested group through cloning, the object file and an
// external Python decoder. The clipboard is shared state that outlives a test, so the fixture
// clears it after each one. The large test goes from clones to bytes, from bytes to loaded objects
// and on to measuring, and ends by checking that the fake engine's live counter is back at 0. The
// seed test uses no clipboard and stands outside the fixture.
class ClipBoardTest : public ::testing::Test {
protected:
    void TearDown() override { ClipBoard::clear(); }
};

// Three inputs have to be told apart: a null pointer leaves the contents alone, a list with
// nothing to clone leaves an empty list, and an empty list leaves null.
TEST_F(ClipBoardTest, HoldsCopiesOfWhatCanBeClonedAndKeepsThemOnNull)
{
    DOMagicWand seed(CPoint(5, 5), 0);
    MRect rect(CPoint(0, 0), CPoint(10, 10));
    const std::vector<MDrawObject*> list{&seed, &rect};
    EXPECT_EQ(ClipBoard::setObjects(&list), 1);
    ASSERT_NE(ClipBoard::getObjects(), nullptr);
    ASSERT_EQ(ClipBoard::getObjects()->size(), 1u);
    // A different address shows that a copy is held, not the caller's object; the seed listed
    // before it was skipped.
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
    // Only the first paste moves; a member shared with the second paste or the clipboard would
    // show a left edge of 5 there too.
    first->moveBy(CPoint(0, 0), CPoint(5, 5));
    EXPECT_EQ(static_cast<MGroup&>(*first).getFrame().left, 5);
    EXPECT_EQ(static_cast<MGroup&>(*second).getFrame().left, 0);
    EXPECT_EQ(static_cast<MGroup&>(*(*ClipBoard::getObjects())[0]).getFrame().left, 0);
}

/// Every object of `objects`, members before their group, in file order.
void forEachObject(const std::vector<MDrawObject*>& objects, const std::function<void(MDrawObject&)>& f)
{
    for (MDrawObject* o : objects) {
        if (auto* group = dynamic_cast<MGroup*>(o)) {
            std::vector<MDrawObject*> members;
            for (const auto& m : group->members())
                members.push_back(m.get());
            forEachObject(members, f);
        }
        f(*o);
    }
}

// Runs the decoder script on a file of these bytes and returns what it prints. A decoder that
// can't be run or ends with an error gives a text starting with "failed: ", so the comparison in
// the test fails and shows the output.
std::string decodeOutside(const std::string& bytes)
{
    const std::string path = ::testing::TempDir() + "clipboard_scenario.dox";
    std::ofstream(path, std::ios::binary) << bytes;
    const std::string decoder = std::string(CORVEX_TEST_DATA) + "/../dox_decode.py";
    FILE* pipe = ::popen(("python3 " + decoder + " " + path).c_str(), "r");
    std::string out;
    char line[512];
    // fgets takes at most 511 characters at a time; longer lines arrive in pieces that join up
    // again in out.
    while (pipe && std::fgets(line, sizeof line, pipe))
        out += line;
    const int status = pipe ? ::pclose(pipe) : -1;
    ::unlink(path.c_str());
    return status == 0 ? out : "failed: " + out;
}

/// The class of every decoded line with its indentation, the names and points left out.
std::string outline(const std::string& decoded)
{
    std::istringstream in(decoded);
    std::string out;
    // Cuts at the first blank after the indentation, so "  MRect a 1" becomes "  MRect"; a line
    // without such a blank is kept whole.
    for (std::string line; std::getline(in, line);)
        out += line.substr(0, line.find(' ', line.find_first_not_of(' '))) + "\n";
    return out;
}

TEST_F(ClipBoardTest, GroupWithAGridAndANestedGroupGoesRoundClipboardFileAndDecoder)
{
    // The counter is global, so it is set to 0 whatever earlier tests left in it.
    fakeqnt::g_live = 0;
    fakeqnt::FakeCoordinator engine;
    {
        MGroup::Members inner;
        inner.push_back(std::make_unique<MEllipse>(CPoint(200, 10), CPoint(240, 30)));
        inner.push_back(std::make_unique<MRect>(CPoint(250, 10), CPoint(270, 30)));
        MGroup::Members members;
        members.push_back(std::make_unique<MRect>(CPoint(10, 10), CPoint(60, 40)));
        members.push_back(std::make_unique<MGrid>(CPoint(100, 100), CPoint(190, 190), 3, 3, nullptr));
        members.push_back(std::make_unique<MGroup>(std::move(inner)));
        static_cast<MGroup&>(*members.back()).recalcBounds();
        MGroup group(std::move(members));
        group.recalcBounds();
        group.setName("Group001");

        const std::vector<MDrawObject*> selection{&group};
        ASSERT_EQ(ClipBoard::setObjects(&selection), 1);
        const auto& held = *ClipBoard::getObjects();
        ASSERT_EQ(held.size(), 1u);
        std::unique_ptr<MDrawObject> first = MDrawObject::clone(held[0].get());
        std::unique_ptr<MDrawObject> second = MDrawObject::clone(held[0].get());
        ASSERT_TRUE(first && second);
        // Shifts only coordinates, which outline leaves out, so both pastes must give the same
        // outline.
        second->moveBy(CPoint(0, 0), CPoint(300, 0));

        const MDrawObject* pasted[] = {first.get(), second.get()};
        const std::string bytes = drawobj::writeObjectList(pasted);
        const std::string group1 = "MGroup\n  MRect\n  MGrid\n    MPolyline\n    MPolyline\n    MPolyline\n"
                                   "    MPolyline\n  MGroup\n    MEllipse\n    MRect\n";
        EXPECT_EQ(outline(decodeOutside(bytes)), group1 + group1);

        ObjectList loaded = drawobj::readObjectList(std::as_bytes(std::span(bytes.data(), bytes.size())));
        ASSERT_EQ(loaded.size(), 2u);
        const MDrawObject* again[] = {loaded[0].get(), loaded[1].get()};
        // Compared inside EXPECT_TRUE so that a failure does not print the binary bytes.
        EXPECT_TRUE(drawobj::writeObjectList(again) == bytes) << "loaded back equal";

        // Every object of both pastes gets its state and is measured through its group; then all
        // of it is destroyed: the groups end their members' states, the test the top ones.
        std::vector<MDrawObject*> tops{first.get(), second.get(), loaded[0].get(), loaded[1].get()};
        forEachObject(tops, [&](MDrawObject& o) { fakeqnt::attach(o, engine); });
        for (MDrawObject* top : tops) {
            auto* list = dynamic_cast<QntResultList*>(top->getData());
            ASSERT_NE(list, nullptr);
            // One rectangle, nine cells of the 3 by 3 grid and the two shapes of the nested group,
            // all in one flat list.
            EXPECT_EQ(list->blobCount(), 1u + 9u + 2u);
        }
        EXPECT_GT(fakeqnt::g_live, 0);
        for (MDrawObject* top : tops) {
            // The state is deleted at the end of each turn, after setOwner has cut the object's
            // pointer to it.
            std::unique_ptr<Notifier> state(top->getOwner());
            top->setOwner(nullptr);
        }
    }
    // Read after the block, when the pastes and loaded objects are gone. The clipboard's copies
    // still exist, but none of them was given a state.
    EXPECT_EQ(fakeqnt::g_live, 0);
}

TEST(MagicWandSeed, NamedByCountBoxedAroundTheClickAndNeverRead)
{
    DOMagicWand a(CPoint(20, 30), 1);
    DOMagicWand b(CPoint(0, 0), 0);
    EXPECT_EQ(a.getName().rfind("DOMagicWand", 0), 0u);
    // The prefix has 11 letters. Only the difference of the two numbers is checked, since other
    // seeds made in the same run move the count.
    EXPECT_EQ(std::stoi(b.getName().substr(11)), std::stoi(a.getName().substr(11)) + 1);
    CRect box;
    a.getBoundingRect(box);
    EXPECT_EQ(box, CRect(19, 29, 21, 31));
    EXPECT_EQ(MDrawObject::clone(&a), nullptr);

    const MDrawObject* list[] = {&a};
    const std::string bytes = drawobj::writeObjectList(list);
    // Writing a seed succeeds; reading it back has to fail, and factoryFor has no DOMagicWand
    // entry.
    EXPECT_THROW(drawobj::readObjectList(std::as_bytes(std::span(bytes.data(), bytes.size()))),
                 drawobj::ObjectFileError);
}

} // namespace
