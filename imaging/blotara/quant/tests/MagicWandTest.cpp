// MagicWandTest.cpp -- region growing, the outer-boundary trace and the coordinator's magic-wand
// clicks, checked against a flood fill of the same window with its holes filled.
#include "QuantTestImages.h"
#include "quant/MagicWand.h"
#include "quant/QntCoordinator.h"

#include <drawobj/ClipBoard.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MPolyline.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <random>
#include <set>
#include <string>
#include <utility>
#include <vector>

namespace {
using Pixels = std::set<std::pair<int, int>>;

// '#' = 900, '+' = 500, '.' = 100; one character per pixel.
std::unique_ptr<MemImg> imageOf(const std::vector<std::string>& rows)
{
    // The width comes from the first row alone, so `rows` must not be empty and each row must be
    // as long as the first; a shorter one would be indexed past its end. The image asks by column
    // then row, hence `rows[y][x]`.
    return quanttest::makeImage(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 16,
                                [&](int x, int y) {
                                    return rows[y][x] == '#' ? 900u : rows[y][x] == '+' ? 500u : 100u;
                                });
}

// The 4-connected pixels of `rows` from the seed whose character is in `accept`, inside the window
// [x0, x1] x [y0, y1], with the holes filled (gaps not 4-connected to the window's border).
Pixels reference(const std::vector<std::string>& rows, std::pair<int, int> seed, const std::string& accept,
                 int x0, int y0, int x1, int y1)
{
    // An explicit stack replaces recursion, and the same lambda serves two floods: one over the
    // accepted pixels and one over the background. Only `ok` differs between them.
    const auto flood = [&](std::vector<std::pair<int, int>> stack, auto&& ok) {
        Pixels got;
        while (!stack.empty()) {
            const auto [x, y] = stack.back();
            stack.pop_back();
            // The window test has to come first, because `ok` indexes `rows` without checks of its
            // own. The `got` test ends the loop: neighbours are pushed blindly, so a pixel can
            // wait on the stack several times but is entered once.
            if (x < x0 || x > x1 || y < y0 || y > y1 || got.count({x, y}) || !ok(x, y))
                continue;
            got.insert({x, y});
            stack.insert(stack.end(), {{x + 1, y}, {x - 1, y}, {x, y + 1}, {x, y - 1}});
        }
        return got;
    };
    // The seed is tested like any other pixel, so a seed whose character is not accepted gives an
    // empty set.
    const Pixels grown =
        flood({seed}, [&](int x, int y) { return accept.find(rows[y][x]) != std::string::npos; });
    // The second flood starts from the whole window border at once. Corners are pushed twice,
    // which `got` absorbs, and border pixels that belong to the grown set are turned away by `ok`.
    std::vector<std::pair<int, int>> border;
    for (int x = x0; x <= x1; ++x)
        border.insert(border.end(), {{x, y0}, {x, y1}});
    for (int y = y0; y <= y1; ++y)
        border.insert(border.end(), {{x0, y}, {x1, y}});
    // The background flood passes over whatever was not grown, including bright pixels that are
    // not connected to the seed. Such a pixel therefore does not close a hole.
    const Pixels outside = flood(border, [&](int x, int y) { return !grown.count({x, y}); });
    Pixels filled;
    // A pixel the background flood did not reach is either grown or enclosed. For the ring seeded
    // at (2, 2) that is 10 ring pixels plus the two-pixel hole, 12 in all.
    for (int y = y0; y <= y1; ++y)
        for (int x = x0; x <= x1; ++x)
            if (!outside.count({x, y}))
                filled.insert({x, y});
    return filled;
}

// Turns the object's outline back into pixels, so a region can be compared with `reference` as a
// set, whatever corner its outline starts at. It relies on the points lying on pixel edges: the
// rectangles exclude `right` and `bottom`, so a block over columns 2 to 5 needs its right edge at
// 6.
Pixels covered(MDrawObject& object)
{
    std::vector<QntPoint> points;
    for (const CPoint* p : object.getPoints())
        points.push_back({p->x, p->y});
    Pixels out;
    for (const QntRect& r : makePolygonRegion(points))
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                out.insert({x, y});
    return out;
}

// Stands in for the object manager and keeps what the coordinator hands over instead of entering
// it in the base class's list. It owns the objects, so clearing `added` destroys them and ends the
// use of any reference into it.
class RecordingManager : public MDrawObjectMgr {
public:
    // The answer is 1 whatever the object, so the coordinator always sees the same result. The
    // select argument is stored beside the object because nothing is really selected here.
    int addObject(std::unique_ptr<MDrawObject> object, int select) override
    {
        added.push_back(std::move(object));
        selected.push_back(select);
        return 1;
    }
    std::vector<std::unique_ptr<MDrawObject>> added;
    std::vector<int> selected;
};

// Catches message boxes for as long as it lives, answers OK and puts the earlier handler back on
// destruction. The handler holds `this`, so the object must stay where it was made.
struct Messages {
    Messages()
        : previous(ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
              shown.emplace_back(text);
              return IDOK;
          }))
    { }
    ~Messages() { ui::setMessageBoxHandler(previous); }
    // Declared before `previous` so that it already exists when the initialiser of `previous`
    // installs the handler that appends to it.
    std::vector<std::string> shown;
    ui::MessageBoxHandler previous;
};

// A Shift-click at `pick` sets the threshold, a plain click at `seed` traces.
void click(QntCoordinator& coordinator, CPoint at, bool shift)
{
    // The marker lives on the stack for this one call and is passed by address; the manager
    // receives a separate object that it owns.
    DOMagicWand marker(at, shift);
    coordinator.doAction(0, &marker);
}
} // namespace

TEST(MagicWand, EqualValuesGrowFourConnectedOnlyWithinTheWindow)
{
    const std::vector<std::string> rows{
        "..........", ".##...#...", ".##....#..", "...#..##..", "..........",
    };
    auto image = imageOf(rows);
    MagicWand wand(image.get());
    // With both limits at 0 only pixels equal to the seed's 900 join, so the sum must be exactly
    // four times 900.
    wand.upper = wand.lower = 0;
    wand.left = 0, wand.top = 0, wand.right = 9, wand.bottom = 4;
    wand.grow({1, 1});
    EXPECT_EQ(wand.pixelCount, 4); // (3, 3) touches the square only at a corner
    EXPECT_EQ(wand.valueSum, 4 * 900);
    EXPECT_EQ(std::make_tuple(wand.xMin, wand.yMin, wand.xMax, wand.yMax), std::make_tuple(1, 1, 2, 2));
    EXPECT_FALSE(wand.isMarked(3, 3));

    MagicWand windowed(image.get());
    windowed.upper = windowed.lower = 0;
    // The bounds are inclusive: 9 and 4 are the last column and row. From (7, 2) the growth takes
    // (7, 3) and would go on to (6, 3), but column 6 is outside, which leaves 2 pixels.
    windowed.left = 7, windowed.top = 2, windowed.right = 9, windowed.bottom = 4;
    windowed.grow({7, 2});
    EXPECT_EQ(windowed.pixelCount, 2); // (6, 3) lies left of the window
    EXPECT_FALSE(windowed.isMarked(6, 3));
}

// Two kinds of empty result are kept apart. A grown seed whose walk gives no usable outline yields
// an outline with 0 points, while a seed that was never marked yields no outline at all. Callers
// have to test for both.
TEST(MagicWand, TraceGivesTheOuterBoundaryOrNothing)
{
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        QntPoint seed;
        int corners; // -1: no outline at all
    } cases[] = {
        {"ring seeded on the ring",
         {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."},
         {1, 2},
         5}, // the four outer corners and the walk's start, (1, 2)
        {"single pixel", {"...", ".#.", "..."}, {1, 1}, 0},
        {"reaching the last column", {"....", ".###", "...."}, {1, 1}, 0},
        {"seed not grown", {"...", ".#.", "..."}, {0, 0}, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = imageOf(c.rows);
        MagicWand wand(image.get());
        wand.upper = wand.lower = 0;
        wand.left = wand.top = 0;
        wand.right = static_cast<std::int32_t>(c.rows[0].size()) - 1;
        wand.bottom = static_cast<std::int32_t>(c.rows.size()) - 1;
        // The -1 case skips the growth on purpose, so that the trace starts on an unmarked pixel.
        if (c.corners >= 0)
            wand.grow(c.seed);
        const auto outline = wand.traceOutline(c.seed);
        if (c.corners < 0) {
            EXPECT_FALSE(outline);
            continue;
        }
        // The size is read through the result on the next line, so a missing outline must stop the
        // test here rather than be dereferenced.
        ASSERT_TRUE(outline);
        EXPECT_EQ(static_cast<int>(outline->size()), c.corners);
    }
}

TEST(MagicWand, OutlineToPixelEdges)
{
    const auto text = [](const std::vector<QntPoint>& points) {
        std::string out;
        for (const QntPoint& p : points)
            out += "(" + std::to_string(p.x) + "," + std::to_string(p.y) + ")";
        return out;
    };
    // Pixel centres walked clockwise on screen, with y downwards. The 2 x 2 block over pixels 0
    // and 1 becomes the square from 0 to 2, because right and bottom edges lie one past their
    // pixels. The list starts from the second input corner.
    EXPECT_EQ(text(shiftOutlineToPixelEdges({{0, 0}, {1, 0}, {1, 1}, {0, 1}})), "(2,0)(2,2)(0,2)(0,0)");
    // The same corners walked the other way collapse to the single point (1,1). The side each edge
    // moves to follows from the walking direction, so a trace that ran in reverse would lose its
    // area.
    EXPECT_EQ(text(shiftOutlineToPixelEdges({{0, 1}, {1, 1}, {1, 0}, {0, 0}})), "(1,1)(1,1)(1,1)(1,1)");
    EXPECT_EQ(text(shiftOutlineToPixelEdges({})), "");
}

// Clicks through the coordinator: the region object covers exactly the flood fill of the pixels
// from the threshold up, with holes filled, inside the search window around the click.
TEST(MagicWand, ClickedRegionsCoverTheFloodFillWithHolesFilled)
{
    const std::vector<std::string> rows{
        "..............................", //
        "..####.........++++...........", //
        "..#..#....####.+##+...........", //
        "..####....####.++++...........", //
        "..........####......#.........", //
        "..............................", //
        "....#.....#.........#.#.......", //
        "...###....##........###.......", //
        "..#####...#.#.......#.........", //
        "...###....##.#......###.......", //
        "....#.....#..........#........", //
        "...........................###", //
    };
    auto image = imageOf(rows);
    QntCoordinator coordinator;
    RecordingManager manager;
    coordinator.setImage("gel", image.get(), &manager);
    Messages messages;

    // Before a threshold: the message, and no region.
    click(coordinator, {3, 1}, false);
    // The text is compared as a whole list, so the click must raise exactly one message. The list
    // is not cleared afterwards, and the count of 1 at the end of the test shows that no later
    // click added another.
    ASSERT_EQ(messages.shown, std::vector<std::string>{QntCoordinator::kThresholdNotSet});
    EXPECT_TRUE(manager.added.empty());

    // A Shift-click on a '+' pixel: threshold 500.
    click(coordinator, {15, 1}, true);
    // The pixel's stored value becomes the threshold, and the zero flag is the state in which
    // plain clicks trace. Other tests set that flag directly instead of sending a Shift-click
    // first.
    EXPECT_EQ(coordinator.pixelThreshold, 500);
    EXPECT_EQ(coordinator.magicWandEnabled, 0);

    struct Case {
        const char* name;
        CPoint seed;
        int width, height;
        // The characters at or above the threshold of 500. Both '#' (900) and '+' (500) qualify,
        // so the block with the lower rim grows to its full 4 x 3 pixels and not just to its two
        // bright ones.
        const char* accept;
    } cases[] = {
        {"square ring with its hole", {2, 2}, 100, 100, "#+"},
        {"block", {10, 3}, 100, 100, "#+"},
        {"block inside a ring of lower values", {16, 2}, 100, 100, "#+"},
        {"window cuts the block", {12, 3}, 3, 3, "#+"},
        // One-pixel spikes and one-pixel-wide parts are covered as well.
        {"diamond with one-pixel tips", {4, 8}, 100, 100, "#+"},
        {"comb of one-pixel teeth", {10, 8}, 100, 100, "#+"},
        {"gap open only between diagonal pixels is enclosed", {20, 7}, 100, 100, "#+"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A size of 100 exceeds this 30 x 12 image, so the window is cut to the image. The 3 x 3
        // case around (12, 3) gives columns 11 to 13 and rows 2 to 4: column 10 of the block is
        // left out and 9 pixels remain.
        coordinator.magicWandX = c.width;
        coordinator.magicWandY = c.height;
        // Needed so that `front()` below is the object of this click. `selected` keeps growing
        // over the cases, which is why its last entry is read.
        manager.added.clear();
        click(coordinator, c.seed, false);
        ASSERT_EQ(manager.added.size(), 1u);
        EXPECT_EQ(manager.selected.back(), 1);
        MDrawObject& region = *manager.added.front();
        EXPECT_EQ(region.getType(), 1012);
        EXPECT_EQ(region.getFlags(), 0xC0000u);
        // The reference uses the window the coordinator computed, so this comparison says nothing
        // about the window itself; the search window test checks that with fixed numbers.
        const QntRect& w = coordinator.magicWandWindow;
        EXPECT_EQ(covered(region),
                  reference(rows, {c.seed.x, c.seed.y}, c.accept, w.left, w.top, w.right, w.bottom));
    }
    // A single pixel gives no region.
    manager.added.clear();
    coordinator.magicWandX = coordinator.magicWandY = 100;
    // The pixel at (20, 4) has no bright neighbour. Its outline has no corners, as in the trace
    // test, so nothing may reach the manager.
    click(coordinator, {20, 4}, false);
    EXPECT_TRUE(manager.added.empty());
    // Nor does a region reaching the image's last column.
    click(coordinator, {27, 12}, false);
    EXPECT_TRUE(manager.added.empty());
    EXPECT_EQ(messages.shown.size(), 1u);
}

// An even width puts its extra column on the right: width 100 at x = 500 covers 451 to 550, that
// is 49 columns before the click and 50 after. Near an edge the window is cut, not moved: at x =
// 10 it runs from 0 to 60 and keeps its right end.
TEST(MagicWand, SearchWindowAroundTheClick)
{
    auto image = quanttest::makeImage(1000, 40, 16, [](int, int) { return 900u; });
    QntCoordinator coordinator;
    RecordingManager manager;
    coordinator.setImage("gel", image.get(), &manager);
    coordinator.magicWandEnabled = 0;
    struct Case {
        int x, width;
        std::int32_t left, right;
    } cases[] = {
        {500, 100, 451, 550}, {500, 1, 500, 500}, {500, 2, 500, 501}, {10, 100, 0, 60}, {990, 100, 941, 999}};
    for (const Case& c : cases) {
        // The cases have no names, so position and width are packed into one number, such as
        // 500100 for the first.
        SCOPED_TRACE(c.x * 1000 + c.width);
        coordinator.magicWandX = c.width;
        coordinator.magicWandY = 3;
        click(coordinator, {c.x, 20}, false);
        // Both ends of this rectangle belong to the window, unlike those from `makePolygonRegion`:
        // height 3 around row 20 gives 19 to 21.
        EXPECT_EQ(coordinator.magicWandWindow, (QntRect{c.left, 19, c.right, 21}));
    }
}

// Random images and clicks: every trace ends, reads nothing outside the image, and any region lies
// inside the search window.
TEST(MagicWand, RandomClicksStayInsideTheirWindow)
{
    // A fixed seed and plain remainders give the same images with every standard library; the
    // results of the library's distributions may differ between implementations.
    std::mt19937 rng(77);
    Messages messages;
    for (int round = 0; round < 150; ++round) {
        // Images are 4 to 17 pixels wide and 4 to 13 high, small enough that growth often meets
        // the image edge and the window edge.
        const int w = 4 + static_cast<int>(rng() % 14), h = 4 + static_cast<int>(rng() % 10);
        std::vector<std::string> rows(h, std::string(w, '.'));
        for (auto& row : rows)
            for (char& c : row)
                c = "..+##"[rng() % 5];
        auto image = imageOf(rows);
        QntCoordinator coordinator;
        RecordingManager manager;
        coordinator.setImage("gel", image.get(), &manager);
        // Flag and threshold are set directly to what a Shift-click on a '+' pixel would leave, so
        // every round's single click is a tracing one.
        coordinator.magicWandEnabled = 0;
        coordinator.pixelThreshold = 500;
        coordinator.magicWandX = 1 + static_cast<int>(rng() % 12);
        coordinator.magicWandY = 1 + static_cast<int>(rng() % 12);
        // The braces evaluate from left to right, so x takes the first draw and y the second, and
        // a failing round can be repeated.
        click(coordinator, {static_cast<int>(rng() % w), static_cast<int>(rng() % h)}, false);
        // No region is a valid outcome, for instance after a click on a dark pixel. Such a round
        // still shows that the trace comes to an end.
        if (manager.added.empty())
            continue;
        const QntRect& win = coordinator.magicWandWindow;
        for (const auto& [x, y] : covered(*manager.added.front()))
            ASSERT_TRUE(x >= win.left && x <= win.right && y >= win.top && y <= win.bottom)
                << "round " << round;
    }
}

// The threshold is given in displayed units and must be turned back into stored ones. Linear data
// divides by the scale: 1000 at 3/2 is 666.67, cut to 666. Square-root data also takes the root:
// 50 at 2/1 is the root of 25, thus 5, and 10 at 1/3 is the root of 30, about 5.48, cut to 5. A
// numerator of 0 must give 0 instead of a division by zero.
TEST(MagicWand, AutoTracerThresholdInStoredUnits)
{
    struct Case {
        const char* name;
        std::uint32_t num, den;
        int fileTag;
        double threshold;
        std::int32_t expected;
    } cases[] = {
        {"linear 1/1", 1, 1, 128, 800.0, 800}, {"linear 3/2 truncates", 3, 2, 128, 1000.0, 666},
        {"square root 2/1", 2, 1, 2, 50.0, 5}, {"square root 1/3", 1, 3, 2, 10.0, 5},
        {"numerator 0", 0, 1, 128, 800.0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto image = quanttest::makeImage(4, 4, 16, {}, c.num, c.den, c.fileTag);
        QntCoordinator coordinator;
        RecordingManager manager;
        coordinator.setImage("gel", image.get(), &manager);
        coordinator.applyAutoTracerSettings(40, 30, c.threshold, 0);
        EXPECT_EQ(coordinator.pixelThreshold, c.expected);
        EXPECT_EQ(coordinator.magicWandX, 40);
        EXPECT_EQ(coordinator.magicWandY, 30);
        // The entered value is kept beside the converted one, so the truncation in
        // `pixelThreshold` does not change what was entered.
        EXPECT_DOUBLE_EQ(coordinator.magicWandThreshold, c.threshold);
        EXPECT_EQ(coordinator.magicWandEnabled, 0);
    }
}
