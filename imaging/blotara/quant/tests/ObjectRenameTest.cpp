// ObjectRenameTest.cpp -- renames from a base name: numbered along the chosen order from the first
// free run of numbers, the name map following, and nothing renamed when Escape stops the ordering.
#include "quant/ObjectRename.h"

#include "QuantTestImages.h"

#include <drawobj/MDrawObjectExt.h>
#include <drawobj/MRect.h>
#include <drawobj/ObjectView.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <string>
#include <vector>

namespace {

class View : public ObjectView {
public:
    CDC* getImageDC() override { return &dc; }
    void releaseImageDC(CDC*) override { }
    double getZoom() const override { return 1.0; }
    CSize getImageSize() const override { return {400, 300}; }
    bool getCursorScreenPos(CPoint&) const override { return false; }
    CRect getCanvasScreenRect() const override { return {0, 0, 400, 300}; }
    CRecordingDC dc;
};

struct ViewHolder {
    View view;
};

/// Six rectangles in two rows, entered out of order as r1 to r6, and the names `held` elsewhere.
class Manager : public ViewHolder, public BLOTARA41MDrawObjectMgr {
public:
    explicit Manager(const std::vector<std::string>& held)
    {
        setView(&view);
        const int places[][2] = {{200, 100}, {10, 10}, {100, 100}, {200, 12}, {10, 98}, {100, 8}};
        MFactory::ObjectArray array;
        for (int i = 0; i < 6; ++i)
            array.push_back(box("r" + std::to_string(i + 1), places[i][0], places[i][1]));
        for (std::size_t i = 0; i < held.size(); ++i)
            array.push_back(box(held[i], 300, 200 + static_cast<int>(i) * 5));
        addObjects(array, 0);
        EXPECT_EQ(m_objects.size(), 6 + held.size()) << "every object lies inside the image";
    }
    static std::unique_ptr<MDrawObject> box(const std::string& name, int left, int top)
    {
        auto r = std::make_unique<MRect>(CPoint(left, top), CPoint(left + 40, top + 30));
        r->setName(name);
        return r;
    }
    std::string nameOf(const char* original) { return objects.at(original)->getName(); }
    void remember()
    {
        for (const auto& o : m_objects)
            objects[o->getName()] = o.get();
    }
    std::map<std::string, MDrawObject*> objects;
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
        manager.remember();
        ASSERT_TRUE(objectorder::renameFromBase(manager, c.chosen, c.base, c.order));
        std::string names;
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
    const auto previous = ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDYES; });
    Manager manager({});
    manager.remember();
    {
        quanttest::EscapeHost escape(1);
        EXPECT_FALSE(objectorder::renameFromBase(manager, {"r1", "r2", "r3"}, "Band", BaseNameOrder::Row));
    }
    ui::setMessageBoxHandler(previous);
    for (const char* name : {"r1", "r2", "r3"})
        EXPECT_EQ(manager.nameOf(name), name);
    EXPECT_TRUE(manager.isNameFree("Band 1"));
}

TEST(ObjectRename, OneObject)
{
    Manager manager({});
    manager.remember();
    objectorder::renameObject(manager, "r2", "Lane 7");
    EXPECT_EQ(manager.nameOf("r2"), "Lane 7");
    auto* labelled = dynamic_cast<MDrawObjectExt*>(manager.objects.at("r2"));
    ASSERT_NE(labelled, nullptr);
    EXPECT_EQ(labelled->getNameLabel()->getText(), "Lane 7") << "the label drawn on the image follows";
    EXPECT_FALSE(manager.isNameFree("Lane 7"));
    EXPECT_TRUE(manager.isNameFree("r2"));
    objectorder::renameObject(manager, "gone", "x"); // nothing to rename
    EXPECT_TRUE(manager.isNameFree("x"));
}

} // namespace
