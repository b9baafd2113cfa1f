// QntSemanticsTest.cpp -- the quantitation state of objects against a fake engine whose results
// record the outline they were made from; every result made is counted, so ASan and the counters
// together show that each one is freed exactly once.
#include "drawobj/ClipBoard.h"
#include "drawobj/MGrid.h"
#include "drawobj/MGridLine.h"
#include "drawobj/MGroup.h"
#include "drawobj/MLine.h"
#include "drawobj/MPolyline.h"
#include "drawobj/MRect.h"
#include "drawobj/QntSemantics.h"

#include "FakeQntEngine.h"

#include <core/Progress.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <memory>
#include <utility>
#include <string>
#include <vector>

namespace {

using fakeqnt::FakeBlob;
using fakeqnt::FakeCoordinator;
using fakeqnt::FakeList;
using fakeqnt::g_live;

/// Records every message box and answers Yes.
struct Messages {
    Messages()
    {
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            shown.emplace_back(text);
            return IDYES;
        });
    }
    ~Messages() { ui::setMessageBoxHandler(previous); }
    std::vector<std::string> shown;
    ui::MessageBoxHandler previous;
};

/// A host whose Escape key is held from the `afterReports`-th report on.
class EscapeHost : public CoreUiHost {
public:
    void WaitCursor(int) override { }
    bool HasMainWindow() const override { return false; }
    bool IsMainWindowEnabled() const override { return true; }
    void EnableMainWindow(bool) override { }
    bool MessagePending() override { return false; }
    void PumpMessage() override { }
    bool IsEscapeDown() override { return ++asked > escapeAfter; }
    void SetPumpTimer(bool) override { }
    int asked = 0;
    int escapeAfter = 1 << 30;
};

/// Ends the state of an object that is not inside a group, as removing the object does.
void detach(MDrawObject& object)
{
    std::unique_ptr<Notifier> state(object.getOwner());
    object.setOwner(nullptr);
}

std::vector<std::string> keys(Notifier* result)
{
    std::vector<std::string> out;
    auto* list = dynamic_cast<QntResultList*>(result);
    for (std::size_t i = 0; list && i < list->blobCount(); ++i)
        out.push_back(list->blobAt(i)->getKey());
    return out;
}

class QntState : public ::testing::Test {
protected:
    void SetUp() override { g_live = 0; }
    void TearDown() override { EXPECT_EQ(g_live, 0) << "results left alive"; }
    FakeCoordinator engine;
};

TEST_F(QntState, ObjectsThatAreNotMeasuredAnswerNullSilently)
{
    Messages messages;
    std::vector<CPoint> v{{10, 10}, {40, 10}, {40, 40}};
    PointList pl{&v[0], &v[1], &v[2]};
    std::vector<std::unique_ptr<MDrawObject>> objects;
    objects.push_back(std::make_unique<MLine>(CPoint(1, 1), CPoint(50, 50)));
    objects.push_back(std::make_unique<MPolyline>(pl));
    objects.push_back(std::make_unique<MGridLine>(CPoint(0, 0), CPoint(90, 90), 3, 3));
    objects.push_back(std::make_unique<MText>("text", CPoint(5, 5)));
    objects.push_back(std::make_unique<DOMagicWand>(CPoint(5, 5), 0));
    for (auto& o : objects) {
        fakeqnt::attach(*o, engine);
        EXPECT_EQ(o->getData(), nullptr) << o->getTypeName();
        detach(*o);
    }
    EXPECT_EQ(engine.calls, 0);
    EXPECT_TRUE(messages.shown.empty());

    std::vector<CPoint> one{{7, 7}};
    MCloseFreehand region(PointList{&one[0]});
    fakeqnt::attach(region, engine);
    EXPECT_EQ(region.getData(), nullptr);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Not Enough Data Points"});
    EXPECT_EQ(engine.calls, 0);
    detach(region);
}

TEST_F(QntState, ResultIsKeptUntilTheObjectReallyMoves)
{
    engine.user.method = CBgCorrectionSettings::kLocalMedian;
    MRect rect(CPoint(10, 20), CPoint(30, 50));
    QntSemantics* state = fakeqnt::attach(rect, engine);
    EXPECT_EQ(state->settings().method, CBgCorrectionSettings::kLocalMedian);

    auto* first = dynamic_cast<FakeBlob*>(rect.getData());
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(rect.getData(), first);
    EXPECT_EQ(engine.calls, 1);
    EXPECT_EQ(rect.getOwner(), state) << "the state takes its place as owner again";
    EXPECT_EQ(first->outline, (std::vector<CPoint>{{10, 20}, {30, 20}, {30, 50}, {10, 50}}));
    EXPECT_EQ(engine.lastSettings.method, CBgCorrectionSettings::kLocalMedian);

    state->onMove(Notifier::TXSTATE{}, 0, 0);
    EXPECT_EQ(rect.getData(), first);
    state->onMove(Notifier::TXSTATE{}, 1, 0);
    EXPECT_EQ(g_live, 0) << "the discarded result is freed";
    EXPECT_NE(rect.getData(), nullptr);
    EXPECT_EQ(engine.calls, 2);

    // A resize discards as well; a result that refuses stays.
    static_cast<FakeBlob*>(state->result())->agrees = 0;
    state->onSize(Notifier::TXSTATE{}, 0, 2);
    EXPECT_NE(state->result(), nullptr);
    static_cast<FakeBlob*>(state->result())->agrees = 1;
    state->onSize(Notifier::TXSTATE{}, 0, 2);
    EXPECT_EQ(state->result(), nullptr);

    // A failed measurement leaves no result and is tried again next time.
    engine.failing = 1;
    EXPECT_EQ(rect.getData(), nullptr);
    EXPECT_EQ(rect.getOwner(), state);
    EXPECT_EQ(rect.getData(), nullptr);
    EXPECT_EQ(engine.calls, 4);
    detach(rect);
}

TEST_F(QntState, HiddenObjectsAndStatesWithoutEngineAreNotMeasured)
{
    MRect rect(CPoint(10, 20), CPoint(30, 50));
    rect.setVisible(0);
    fakeqnt::attach(rect, engine);
    EXPECT_EQ(rect.getData(), nullptr);
    detach(rect);
    rect.setVisible(1);
    rect.setOwner(new QntSemantics(&rect, nullptr));
    EXPECT_EQ(rect.getData(), nullptr);
    detach(rect);
    EXPECT_EQ(engine.calls, 0);
}

TEST_F(QntState, GridCellsInRowOrColumnOrderWithTheirKeys)
{
    struct Case {
        int byColumn;
        std::vector<std::string> suffixes;
    };
    const Case cases[] = {
        {0, {"-R1C1", "-R1C2", "-R2C1", "-R2C2", "-R3C1", "-R3C2"}},
        {1, {"-R1C1", "-R2C1", "-R3C1", "-R1C2", "-R2C2", "-R3C2"}},
    };
    for (const Case& c : cases) {
        engine.byColumn = c.byColumn;
        // 2 columns, 3 rows of 20 x 10 pixels.
        MGrid grid(CPoint(100, 200), CPoint(140, 230), 2, 3, nullptr);
        fakeqnt::attach(grid, engine);
        Notifier* result = grid.getData();
        ASSERT_NE(result, nullptr);
        const std::string key = MDrawObject::makeObjectKey(&grid);
        std::vector<std::string> expected;
        for (const auto& s : c.suffixes)
            expected.push_back(key + s);
        EXPECT_EQ(keys(result), expected);
        EXPECT_EQ(static_cast<FakeList*>(result)->hasOptions, 1);
        // The cell in row 2, column 1 is the one the engine saw as that polygon.
        auto* list = static_cast<FakeList*>(result);
        const std::size_t r2c1 = c.byColumn ? 1 : 2;
        EXPECT_EQ(static_cast<FakeBlob*>(list->blobAt(r2c1))->outline,
                  (std::vector<CPoint>{{100, 210}, {120, 210}, {120, 220}, {100, 220}}));
        detach(grid);
    }
}

TEST_F(QntState, GridsOutsideTheImageOrWithTinyCellsAreNotMeasured)
{
    struct Case {
        CPoint a, b;
        int columns, rows, width, height;
        bool measured;
    };
    const Case cases[] = {
        {{0, 0}, {10, 10}, 6, 1, 100, 100, false}, // cells under 2 pixels wide
        {{0, 0}, {12, 10}, 6, 1, 100, 100, true},     {{0, 0}, {10, 10}, 1, 6, 100, 100, false},
        {{50, 50}, {120, 80}, 2, 2, 100, 100, false}, // past the image's right edge
        {{0, 0}, {100, 100}, 2, 2, 100, 100, true},
    };
    for (const Case& c : cases) {
        engine.width = c.width;
        engine.height = c.height;
        MGrid grid(c.a, c.b, c.columns, c.rows, nullptr);
        fakeqnt::attach(grid, engine);
        EXPECT_EQ(grid.getData() != nullptr, c.measured) << c.b.x << "x" << c.b.y << " " << c.columns;
        detach(grid);
    }
}

TEST_F(QntState, EscapeAnsweredYesEndsAGridWithTheCellsMadeSoFar)
{
    Messages messages;
    EscapeHost host;
    host.escapeAfter = 2; // the report's start asks once, then each cell
    CORE_SetUiHost(&host);
    MGrid grid(CPoint(0, 0), CPoint(90, 90), 3, 3, nullptr);
    fakeqnt::attach(grid, engine);
    Notifier* result = grid.getData();
    CORE_SetUiHost(nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(keys(result).size(), 2u);
    EXPECT_EQ(engine.calls, 2);
    EXPECT_EQ(messages.shown, std::vector<std::string>{"Abort?"});
    detach(grid);
}

/// A group of two rectangles and a 2 x 2 grid, each with its state, the group's too.
struct GroupFixture {
    explicit GroupFixture(FakeCoordinator& engine)
    {
        MGroup::Members members;
        members.push_back(std::make_unique<MRect>(CPoint(10, 10), CPoint(30, 30)));
        members.push_back(std::make_unique<MRect>(CPoint(40, 10), CPoint(60, 30)));
        members.push_back(std::make_unique<MGrid>(CPoint(100, 100), CPoint(140, 140), 2, 2, nullptr));
        group = std::make_unique<MGroup>(std::move(members));
        group->recalcBounds();
        for (const auto& m : group->members())
            fakeqnt::attach(*m, engine);
        state = fakeqnt::attach(*group, engine);
    }
    ~GroupFixture() { detach(*group); }
    QntSemantics* member(std::size_t i)
    {
        return static_cast<QntSemantics*>(group->members()[i]->getOwner());
    }
    std::unique_ptr<MGroup> group;
    QntSemantics* state = nullptr;
};

TEST_F(QntState, GroupListsHoldTheMembersOwnResults)
{
    GroupFixture f(engine);
    auto* list = dynamic_cast<QntResultList*>(f.group->getData());
    ASSERT_NE(list, nullptr);
    ASSERT_EQ(list->blobCount(), 6u);
    EXPECT_EQ(list->blobAt(0), f.member(0)->result());
    EXPECT_EQ(list->blobAt(1), f.member(1)->result());
    EXPECT_EQ(list->blobAt(2), f.member(2)->result()->asList()->blobAt(0));
    EXPECT_EQ(engine.calls, 6);
    EXPECT_EQ(f.group->getData(), list);
    EXPECT_EQ(engine.calls, 6);

    // Moving one member on its own drops its result and with it the group's: the group never
    // answers the stale one, and only that member is measured again.
    auto* stale = f.member(1)->result();
    f.member(1)->onMove(Notifier::TXSTATE{}, 3, 0);
    auto* again = dynamic_cast<QntResultList*>(f.group->getData());
    ASSERT_NE(again, nullptr);
    EXPECT_NE(again->blobAt(1), nullptr);
    EXPECT_EQ(again->blobAt(1), f.member(1)->result());
    EXPECT_EQ(engine.calls, 7);
    (void)stale;
}

TEST_F(QntState, MovingOrResettingAGroupFreesEveryResultOnce)
{
    GroupFixture f(engine);
    ASSERT_NE(f.group->getData(), nullptr);
    EXPECT_EQ(g_live, 2 + 1 + 4 + 1); // two blobs, the grid's list and cells, the group's list

    // Moving the group moves every member: all results go, each once.
    f.group->moveBy(CPoint(0, 0), CPoint(5, 5));
    f.group->onMove(Notifier::TXSTATE{}, 5, 5);
    EXPECT_EQ(f.state->result(), nullptr);
    EXPECT_EQ(g_live, 0);

    ASSERT_NE(f.group->getData(), nullptr);
    CBgCorrectionSettings average;
    average.method = CBgCorrectionSettings::kLocalAverage;
    // The panes pass the group's type code: members only drop theirs, the group too.
    f.state->setBackground(average, QntSemantics::kGroupMode);
    EXPECT_EQ(f.state->result(), nullptr);
    for (std::size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(f.member(i)->result(), nullptr);
        EXPECT_EQ(f.member(i)->settings(), average);
    }
    EXPECT_EQ(g_live, 0);

    ASSERT_NE(f.group->getData(), nullptr);
    EXPECT_EQ(engine.lastSettings, average);
    f.state->setBackground(CBgCorrectionSettings(), 0);
    EXPECT_EQ(g_live, 0);
    ASSERT_NE(f.group->getData(), nullptr);
    // The group's destructor ends the members' states, the fixture the group's: all freed once.
}

TEST_F(QntState, OwnSettingsAreMarkedUntilOnDestroyTakesTheUserSettingsAgain)
{
    MRect rect(CPoint(10, 20), CPoint(30, 50));
    QntSemantics* state = fakeqnt::attach(rect, engine);
    CBgCorrectionSettings other;
    other.method = CBgCorrectionSettings::kObjectAverage;
    other.name = "Background";
    EXPECT_FALSE(state->hasExplicitBackground());
    state->setBackground(other, 0);
    EXPECT_EQ(state->settings(), other);
    EXPECT_TRUE(state->hasExplicitBackground());
    EXPECT_EQ(state->onDestroy(), 1);
    EXPECT_EQ(state->settings(), engine.user);
    EXPECT_FALSE(state->hasExplicitBackground());
    EXPECT_EQ(state->object(), nullptr);
    EXPECT_EQ(rect.getData(), nullptr);
    detach(rect);
}

TEST_F(QntState, AResultHandedOverIsKeptAndFreedOnce)
{
    MRect rect(CPoint(10, 20), CPoint(30, 50));
    // An object measured before it had a state: the engine hands the result back and leaves the
    // object's owner alone.
    QntRef<QntResult> measured = engine.quantifyObject(rect, engine.user);
    ASSERT_TRUE(measured);
    EXPECT_EQ(rect.getOwner(), nullptr);
    QntResult* result = measured.get();
    auto* state = new QntSemantics(&rect, &engine);
    EXPECT_EQ(state->setResult(std::move(measured)), 1);
    rect.setOwner(state);
    EXPECT_EQ(rect.getData(), result);
    EXPECT_EQ(engine.calls, 1);
    EXPECT_EQ(rect.remove(), 1);
}

} // namespace
