// ObjectRenameTest.cpp -- renames from a base name: numbered along the chosen order from the first
// free run of numbers, the name map following, and nothing renamed when Escape stops the ordering.
#include "quant/ObjectRename.h"

#include "ObjectManagerFixture.h"
#include "QuantTestImages.h"

#include <drawobj/MDrawObjectExt.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

/// Six rectangles in two rows (r1 to r6) and the names `held` elsewhere.
class Manager : public objecttest::ProgramManager {
public:
    // The held names sit in a column at the right, each box 40 wide, 30 high and 5 lower than the
    // one before; they may overlap, but must stay inside the image or the count below fails. The
    // map is filled after the add, so the names must be distinct for each object to have its own
    // key.
    explicit Manager(const std::vector<std::string>& held)
    {
        MFactory::ObjectArray array = objecttest::sixInTwoRows();
        for (std::size_t i = 0; i < held.size(); ++i) {
            const int top = 200 + static_cast<int>(i) * 5;
            array.push_back(objecttest::box(held[i], CPoint(300, top), CPoint(340, top + 30)));
        }
        EXPECT_EQ(addAll(std::move(array)), 6 + held.size()) << "every object lies inside the image";
        for (const auto& o : m_objects)
            objects[o->getName()] = o.get();
    }
    // The map keeps its first keys while the objects change their names, so the old name leads to
    // the present one. An unknown name makes at() throw, which fails the test.
    std::string nameOf(const char* original) { return objects.at(original)->getName(); }
    std::map<std::string, MDrawObject*> objects; // by the names they were made with
};

TEST(ObjectRename, NumbersAlongTheOrderFromTheFirstFreeRun)
{
    struct Case {
        const char* what;
        std::vector<std::string> held;
        std::vector<std::string> chosen;
        const char* base;
        BaseNameOrder order;
        const char* expected; // new names of r1 to r6, "=" for unchanged
    };
    // In the third case 2 is free, but three free numbers in a row start only at 4, so the run is
    // 4 to 6. The order None keeps the order of `chosen`: r2 gets 4, r6 gets 5 and r4 gets 6.
    const std::vector<Case> cases = {
        {"six in two rows by row",
         {},
         {"r1", "r2", "r3", "r4", "r5", "r6"},
         "Band",
         BaseNameOrder::Row,
         "Band 6|Band 1|Band 5|Band 3|Band 4|Band 2"},
        {"by column",
         {},
         {"r1", "r2", "r3", "r4", "r5", "r6"},
         "Band",
         BaseNameOrder::Column,
         "Band 6|Band 1|Band 4|Band 5|Band 2|Band 3"},
        {"B 1 and B 3 taken: three objects get 4 to 6",
         {"B 1", "B 3"},
         {"r2", "r6", "r4"},
         "B",
         BaseNameOrder::None,
         "=|B 4|=|B 6|=|B 5"},
        {"names without an object are skipped",
         {},
         {"gone", "r3"},
         "Lane",
         BaseNameOrder::XPosition,
         "=|=|Lane 1|=|=|="},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Manager manager(c.held);
        ASSERT_TRUE(objectorder::renameFromBase(manager, c.chosen, c.base, c.order));
        std::string names;
        // All six are read, chosen or not, so an object renamed by mistake shows up where "=" is
        // expected.
        for (int i = 1; i <= 6; ++i) {
            const std::string original = "r" + std::to_string(i);
            const std::string now = manager.nameOf(original.c_str());
            names += (i > 1 ? "|" : "") + (now == original ? "=" : now);
            EXPECT_FALSE(manager.isNameFree(now)) << "the name map holds " << now;
        }
        EXPECT_EQ(names, c.expected);
    }
}

TEST(ObjectRename, EscapeWhileSortingRenamesNothing)
{
    // Whatever is asked during the run is answered yes without a dialog; the earlier handler is
    // put back below for the tests that follow.
    const auto previous = ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDYES; });
    Manager manager({});
    {
        // The host lives only for this block, so it is gone before the names are checked.
        quanttest::EscapeHost escape(1);
        EXPECT_FALSE(objectorder::renameFromBase(manager, {"r1", "r2", "r3"}, "Band", BaseNameOrder::Row));
    }
    ui::setMessageBoxHandler(previous);
    for (const char* name : {"r1", "r2", "r3"})
        EXPECT_EQ(manager.nameOf(name), name);
    // A free "Band 1" shows that the map was not touched either: the ordering has to finish before
    // the first name is given.
    EXPECT_TRUE(manager.isNameFree("Band 1"));
}

TEST(ObjectRename, OneObject)
{
    Manager manager({});
    objectorder::renameObject(manager, "r2", "Lane 7");
    EXPECT_EQ(manager.nameOf("r2"), "Lane 7");
    auto* labelled = dynamic_cast<MDrawObjectExt*>(manager.objects.at("r2"));
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(labelled->getNameLabel()->getText(), "Lane 7") << "the label drawn on the image follows";
    EXPECT_FALSE(manager.isNameFree("Lane 7"));
    // The old name has to be released, or no later object could take it.
    EXPECT_TRUE(manager.isNameFree("r2"));
    objectorder::renameObject(manager, "gone", "x"); // nothing to rename
    EXPECT_TRUE(manager.isNameFree("x"));
}

} // namespace
