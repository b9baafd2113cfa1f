// ToolMgrTest.cpp -- the tool manager with recording tools on a fake view: making tools by
// number, switching them by action, the capture during gestures, the cursor over a selected
// object (a grid's points and lines among them), and the select tool's double click.
#include "drawobj/MDrawObjectMgr.h"
#include "drawobj/MGrid.h"
#include "drawobj/MLine.h"
#include "drawobj/MRect.h"
#include "drawobj/MText.h"
#include "drawobj/MToolMgr.h"

#include "FakeView.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/// A tool that writes down what reached it.
class RecordingTool : public Tool {
public:
    // Keeps the log by reference, so the vector has to outlive the tool. Fixture sees to that by
    // declaring log first: its members are destroyed in reverse order.
    RecordingTool(unsigned id, std::string name, std::vector<std::string>& log)
        : Tool("up", "down", "focus"), m_id(id), m_name(std::move(name)), m_log(log)
    { }
    void drawTracking(CDC*) override { m_log.push_back(std::to_string(m_id) + " draw"); }
    void eraseTracking(CDC*) override { m_log.push_back(std::to_string(m_id) + " erase"); }
    void reset() override { m_log.push_back(std::to_string(m_id) + " reset"); }
    // Writes nothing to the log. The answer tells the manager whether the tool used the move, and
    // a test sets it through moveAnswer.
    int mouseMove(unsigned, CPoint) override { return moveAnswer; }
    int lButtonDown(unsigned, CPoint) override { return 1; }
    int lButtonDblClk(unsigned, CPoint) override
    {
        m_log.push_back(std::to_string(m_id) + " dblclk");
        return 1;
    }
    MDrawObject* createObject() override { return nullptr; }
    std::string getDisplayName() const override { return m_name; }
    unsigned getId() const override { return m_id; }
    std::string getName() const override { return m_name; }
    int moveAnswer = 0;

private:
    unsigned m_id;
    std::string m_name;
    std::vector<std::string>& m_log;
};

/// The select tool's class, so that the manager knows it by class as it knows the real one.
class SelectTool : public RecordingTool {
    DECLARE_DYNAMIC(SelectTool)
public:
    explicit SelectTool(std::vector<std::string>& log) : RecordingTool(916, "nulltool", log) { }
};
// Tool is named as the base because RecordingTool declares no runtime class of its own, so the
// class chain goes from SelectTool straight to Tool.
IMPLEMENT_DYNAMIC(SelectTool, Tool)

class FakeToolView : public ToolView {
public:
    CDC* getImageDC() override { return &view.dc; }
    void releaseImageDC(CDC*) override { }
    double getZoom() const override { return 1.0; }
    CSize getImageSize() const override { return {400, 300}; }
    void setCapture() override { ++captures; }
    void releaseCapture() override { ++releases; }
    void setCursor(const ToolCursor& c) override { cursor = c; }
    void redrawAll() override { ++redraws; }
    // Counts each question before answering it, so a test can tell how far the cursor rule got
    // before it gave way. The counter is mutable because the method is const.
    bool mouseMovesPending() const override
    {
        ++pendingLooks;
        return movesPending;
    }
    FakeView view;
    bool movesPending = false;
    mutable int pendingLooks = 0;
    int captures = 0;
    int releases = 0;
    int redraws = 0;
    ToolCursor cursor;
};

/// Registers recording tools for 901, 903 and 916 while it lives.
struct Fixture {
    // Registration comes before createTools, which makes nothing for a number without a factory.
    // The factories capture this, so they are valid only while this fixture stays alive and in
    // place.
    Fixture()
    {
        MToolMgr::registerTool(901, [this] { return std::make_unique<RecordingTool>(901, "LINETOOL", log); });
        MToolMgr::registerTool(903, [this] { return std::make_unique<RecordingTool>(903, "SEGMTOOL", log); });
        MToolMgr::registerTool(916, [this] { return std::make_unique<SelectTool>(log); });
        for (unsigned id : {916u, 901u, 903u})
            tools.createTools(id);
        objects.setView(&view.view);
        tools.setOwner(&view);
        tools.setObjectManager(&objects);
        // Drops whatever the set-up wrote, so a test starts from an empty log.
        log.clear();
    }
    // The registry is static and would otherwise keep factories that point into a destroyed
    // fixture.
    ~Fixture()
    {
        for (unsigned id : {901u, 903u, 916u})
            MToolMgr::unregisterTool(id);
    }
    MDrawObject* put(std::unique_ptr<MDrawObject> object)
    {
        std::vector<std::unique_ptr<MDrawObject>> one;
        one.push_back(std::move(object));
        // The plain pointer is taken before addObjects gets the array, so it does not depend on
        // what that call leaves in the vector. The caller does not own the object.
        MDrawObject* added = one.back().get();
        objects.addObjects(one, 0);
        return added;
    }
    std::vector<std::string> log;
    FakeToolView view;
    MDrawObjectMgr objects;
    MToolMgr tools;
};

} // namespace

TEST(ToolManager, MakesToolsByNumberOnce)
{
    Fixture f;
    EXPECT_EQ(f.tools.getFactoryName(), "MToolMgr");
    EXPECT_EQ(f.tools.getFactoryId(), 703);
    // Counted after the fixture made its tools, so the later comparison shows that asking for 901
    // again still answers 1 but adds nothing.
    const std::size_t before = f.tools.toolCount();
    EXPECT_EQ(f.tools.createTools(853), 0) << "853 names no tool";
    EXPECT_EQ(f.tools.createTools(902), 0) << "nobody registered the rectangle tool";
    EXPECT_EQ(f.tools.createTools(901), 1);
    EXPECT_EQ(f.tools.toolCount(), before) << "901 twice gives one tool";
    // A factory that yields a null tool is answered with false, and no tool 909 can be found
    // afterwards.
    EXPECT_FALSE(MToolMgr::registerTool(909, [] { return std::unique_ptr<Tool>(); }));
    EXPECT_EQ(f.tools.findTool(909), nullptr);
    EXPECT_EQ(f.tools.addTool(nullptr), 0);
}

TEST(ToolManager, ActionsSwitchTools)
{
    Fixture f;
    f.tools.mouseMove(0, CPoint(5, 5));
    EXPECT_EQ(f.tools.getCursor(), ToolCursor{}) << "no tool yet: the arrow";
    // Flag 1 is the held left button. Without a current tool nobody uses the move, hence 0.
    EXPECT_EQ(f.tools.mouseMove(1, CPoint(5, 5)), 0);

    // Choosing a tool also hands it the object manager, which the next checks read back.
    f.tools.doAction(901);
    EXPECT_EQ(f.tools.getCurrentTool()->getId(), 901u);
    EXPECT_EQ(f.tools.getCurrentTool()->getManager(), &f.objects);
    EXPECT_EQ(f.tools.getAction(), 901u);
    f.tools.mouseMove(0, CPoint(5, 5));
    // The cursor carries the tool's own name, here the one the fixture's factory gave it.
    EXPECT_EQ(f.view.cursor, ToolCursor::named("LINETOOL"));

    f.log.clear();
    // 853 is an action and not a tool number: createTools makes nothing for it, yet as an action
    // it makes 916 the current tool. The outgoing 901 still has to erase its tracking figure.
    f.tools.doAction(853);
    EXPECT_EQ(f.log, (std::vector<std::string>{"901 erase"})) << "the select tool is not reset";
    EXPECT_EQ(f.tools.getCurrentTool()->getId(), 916u);
    EXPECT_EQ(f.tools.getAction(), 0u) << "the select tool leaves the answer to the object manager";

    f.log.clear();
    // Choosing 916 while it is already current does reset it, after the same erase.
    f.tools.doAction(916);
    EXPECT_EQ(f.log, (std::vector<std::string>{"916 erase", "916 reset"}));

    f.log.clear();
    const ToolCursor cursor = f.view.cursor;
    // Neither number leads to a tool, so the current tool, its log and the cursor all have to stay
    // as they were.
    f.tools.doAction(815);
    f.tools.doAction(999);
    EXPECT_TRUE(f.log.empty());
    EXPECT_EQ(f.tools.getCurrentTool()->getId(), 916u);
    EXPECT_EQ(f.view.cursor, cursor);
}

TEST(ToolManager, CaptureLastsForTheGestureAndForPolylinesUntilTheDoubleClick)
{
    Fixture f;
    f.tools.doAction(903);
    // Each press captures again, which gives 2 captures for two clicks, while the button-up of
    // tool 903 releases nothing.
    for (int click = 0; click < 2; ++click) {
        f.tools.lButtonDown(1, CPoint(10 + click, 10));
        f.tools.lButtonUp(0, CPoint(10 + click, 10));
    }
    EXPECT_EQ(f.view.captures, 2);
    EXPECT_EQ(f.view.releases, 0) << "single clicks keep the capture";
    f.tools.lButtonDblClk(1, CPoint(11, 10));
    EXPECT_EQ(f.view.releases, 1);

    f.tools.doAction(901);
    f.tools.lButtonDown(1, CPoint(10, 10));
    f.tools.lButtonUp(0, CPoint(10, 10));
    // One release came from the double click on 903 and one more from the 901 gesture, which needs
    // no double click to end.
    EXPECT_EQ(f.view.releases, 2);

    // A move the tool used repaints its figure.
    auto* line = static_cast<RecordingTool*>(f.tools.findTool(901));
    f.log.clear();
    // With moveAnswer still 0 this move logs nothing. The next one is answered with 1 and leaves
    // the single draw.
    f.tools.mouseMove(1, CPoint(20, 20));
    line->moveAnswer = 1;
    f.tools.mouseMove(1, CPoint(30, 20));
    EXPECT_EQ(f.log, (std::vector<std::string>{"901 draw"}));
}

TEST(ToolManager, CursorOverTheSelectedObject)
{
    Fixture f;
    MDrawObject* rect = f.put(std::make_unique<MRect>(CPoint(100, 100), CPoint(200, 160)));
    MDrawObject* line = f.put(std::make_unique<MLine>(CPoint(250, 50), CPoint(350, 50)));
    // Both managers need the action: the tool manager makes the select tool current, and the
    // object manager then decides what the selection does under the mouse.
    f.tools.doAction(916);
    f.objects.doAction(916);
    f.objects.selectObject(rect);
    // The rectangle spans x 100 to 200 and y 100 to 160, so (100, 130) is the middle of its left
    // side and (150, 160) the middle of its bottom side. Flag 4 is the Shift key, which turns the
    // sizing cursor of the corner (100, 100) into the move cursor. The last point lies outside and
    // gives the default cursor.
    const struct {
        CPoint at;
        unsigned flags;
        ToolCursor cursor;
    } cases[] = {
        {{100, 100}, 0, {ToolCursor::SizeNWSE, {}}}, {{200, 160}, 0, {ToolCursor::SizeNWSE, {}}},
        {{100, 100}, 4, {ToolCursor::SizeAll, {}}},  {{200, 100}, 0, {ToolCursor::SizeNESW, {}}},
        {{100, 130}, 0, {ToolCursor::SizeWE, {}}},   {{150, 160}, 0, {ToolCursor::SizeNS, {}}},
        {{150, 130}, 0, {ToolCursor::SizeAll, {}}},  {{300, 250}, 0, {}},
    };
    for (const auto& c : cases) {
        f.tools.mouseMove(c.flags, c.at);
        EXPECT_EQ(f.view.cursor, c.cursor) << c.at.x << "," << c.at.y << " flags " << c.flags;
    }

    // Under 853 a corner and the inside of the same rectangle, which showed a sizing and a move
    // cursor before, both show the rotate cursor.
    f.objects.doAction(853);
    f.tools.doAction(853);
    for (CPoint at : {CPoint(100, 100), CPoint(150, 130)}) {
        f.tools.mouseMove(0, at);
        EXPECT_EQ(f.view.cursor, ToolCursor::named("ROTATETOOL")) << at.x;
    }
    // Action 853 is still in force, yet the line gets no rotate cursor: its middle (300, 50) moves
    // it and its end (250, 50) moves that point.
    f.objects.selectObject(line);
    f.tools.mouseMove(0, CPoint(300, 50));
    EXPECT_EQ(f.view.cursor, (ToolCursor{ToolCursor::SizeAll, {}})) << "a line shows the move cursor";
    f.tools.mouseMove(0, CPoint(250, 50));
    EXPECT_EQ(f.view.cursor, ToolCursor::named("MOVEPOINT"));
}

TEST(ToolManager, CursorOverASelectedGridAndItsGivingWayToWaitingMoves)
{
    Fixture f;
    // Three columns and rows: lattice points at x 100, 140, 180, 220 and y 50, 90, 130, 170.
    MDrawObject* grid = f.put(std::make_unique<MGrid>(CPoint(100, 50), CPoint(220, 170), 3, 3, nullptr));
    f.tools.doAction(916);
    f.objects.doAction(916);
    f.objects.selectObject(grid);
    const ToolCursor movePoint = ToolCursor::named("MOVEPOINT");
    const ToolCursor moveLine = ToolCursor::named("MOVEGVLINE");
    // A vertex lies where two lattice lines cross. (140, 110) is on the column line x 140 between
    // y 90 and 130, and (160, 130) is on the row line y 130 between x 140 and 180. (181, 131)
    // misses the vertex (180, 130) by one pixel each way and still counts as on it.
    const struct {
        const char* what;
        CPoint at;
        unsigned flags;
        ToolCursor cursor;
    } cases[] = {
        {"an outer corner", {100, 50}, 0, movePoint},
        {"an inner vertex", {140, 90}, 0, movePoint},
        {"beside a vertex, inside its handle", {181, 131}, 0, movePoint},
        {"a vertex with Shift held", {180, 130}, 4, movePoint},
        {"an inner column line between vertices", {140, 110}, 0, moveLine},
        {"an inner row line between vertices", {160, 130}, 0, moveLine},
        {"the outer right line", {220, 70}, 0, moveLine},
        {"inside a cell, on no line", {120, 70}, 0, {ToolCursor::SizeAll, {}}},
        {"outside the grid", {300, 250}, 0, {}},
        // A drag keeps its cursor: with the button held nothing is chosen on the grid.
        {"a vertex with the button held", {140, 90}, 1, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Cleared for each case, so that a cursor left by the case before cannot pass for the
        // right answer.
        f.view.cursor = {};
        f.tools.mouseMove(c.flags, c.at);
        EXPECT_EQ(f.view.cursor, c.cursor);
    }

    // While further moves wait, the cursor stays as it was and the points are not gone through:
    // the next move chooses again.
    f.tools.mouseMove(0, CPoint(140, 90));
    // The next check means something only from this start: the point outside the grid would give
    // the default cursor if the rule ran.
    ASSERT_EQ(f.view.cursor, movePoint);
    f.view.movesPending = true;
    f.view.pendingLooks = 0;
    f.tools.mouseMove(0, CPoint(300, 250));
    EXPECT_EQ(f.view.cursor, movePoint) << "a waiting move leaves the cursor unchanged";
    EXPECT_EQ(f.view.pendingLooks, 1) << "the first look at the queue ends the rule";
    f.view.movesPending = false;
    f.tools.mouseMove(0, CPoint(300, 250));
    EXPECT_EQ(f.view.cursor, ToolCursor{}) << "with the queue empty the rule runs to its end";
    // The counter still holds the 1 from the move that gave way, so more than 16 means at least 16
    // looks in this move, as many as the 4 by 4 lattice has points.
    EXPECT_GT(f.view.pendingLooks, 16) << "one look before every point of every line";
}

TEST(ToolManager, SelectToolDoubleClickOpensWhatTheSelectionCallsFor)
{
    Fixture f;
    std::vector<unsigned> commands;
    std::vector<std::string> dialogs;
    bool answer = true;
    // The hooks are static and capture this test's locals by reference, so the earlier set is kept
    // here and put back at the end. Only the text hook returns a value that the test varies:
    // answer stands for OK or Cancel.
    MToolMgr::FrameHooks previous = MToolMgr::setFrameHooks({
        [&] { return &f.objects; },
        [&](unsigned command) { commands.push_back(command); },
        [&](MText& text, const MToolMgr::TextRequest& request) {
            dialogs.push_back(request.caption + "|" + request.prompt + "|" + std::to_string(request.limit) +
                              "|" + text.getText());
            return answer;
        },
    });
    MDrawObject* rect = f.put(std::make_unique<MRect>(CPoint(100, 100), CPoint(200, 160)));
    MDrawObject* text = f.put(std::make_unique<MText>("Lane 1", CPoint(20, 20)));
    f.tools.doAction(916);

    f.tools.lButtonDblClk(1, CPoint(5, 5));
    f.objects.selectObject(rect);
    f.tools.lButtonDblClk(1, CPoint(5, 5));
    // The first double click found nothing selected and sent 10072, the second found the rectangle
    // and sent 10006.
    EXPECT_EQ(commands, (std::vector<unsigned>{10072, 10006}));

    f.objects.selectObject(text);
    f.tools.lButtonDblClk(1, CPoint(5, 5));
    answer = false;
    f.tools.lButtonDblClk(1, CPoint(5, 5));
    // Both runs open the dialog with the same request and text, since the hook changes nothing in
    // the object.
    EXPECT_EQ(dialogs, (std::vector<std::string>(2, "Text|Modified Comments|256|Lane 1")));
    EXPECT_EQ(f.view.redraws, 1) << "only OK repaints the canvas";
    EXPECT_EQ(commands.size(), 2u);
    // One double click without a selection, one on the rectangle and two on the text make 4.
    EXPECT_EQ(std::count(f.log.begin(), f.log.end(), "916 dblclk"), 4) << "the tool hears every double click";
    MToolMgr::setFrameHooks(previous);
}
