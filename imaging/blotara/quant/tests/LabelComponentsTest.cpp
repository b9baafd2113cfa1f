// LabelComponentsTest.cpp -- connected regions of foreground maps, row transitions, thresholding and
// the region-list helpers of blobs.
#include "QuantTestImages.h"
#include "quant/QntRegion.h"
#include "quant/VBlob.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstdint>
#include <map>
#include <random>
#include <string>
#include <tuple>
#include <vector>

namespace {
// Checks connected-region labelling by drawing small maps as text, labelling them and comparing
// the regions with lines written by hand or with an independent flood fill. Rows of '#' and '.'
// become a 16-bit image through mapOf, label hands that image to a labeler, and the list that
// comes back is flattened either by summary, which keeps list order, ids and parents, or by
// labelled, which drops them so that two methods can be compared. The remaining tests set up a
// labeler or a region list directly to check sums, rectangle clipping, row transitions,
// thresholding, counting and freeing.
constexpr std::uint32_t kFg = 4095;

// The first row sets the width, so `rows` must not be empty and its strings must be equally long.
// A '#' becomes exactly kFg, the value label() asks the labeler for; the rest become 0.
std::unique_ptr<MemImg> mapOf(const std::vector<std::string>& rows)
{
    return quanttest::makeImage(static_cast<int>(rows[0].size()), static_cast<int>(rows.size()), 16,
                                [&](int x, int y) { return rows[y][x] == '#' ? kFg : 0u; });
}

// "id label pixels [xMin,xMax)x[yMin,yMax) perimeter parentId" of every listed region, in list
// order; labels print as "in" (255) and "gap" (its complement).
std::string summary(const QntRegion* r)
{
    // List order is part of what is compared: the region completed last stands first. Two bars
    // ending on the same row therefore print as 2 then 1, while a ring prints before its hole
    // because the hole closes a row earlier.
    std::string out;
    for (; r; r = r->next.get()) {
        const std::string label = r->label == 255    ? "in"
                                  : r->label == ~255 ? "gap"
                                                     : std::to_string(r->label);
        out += std::to_string(r->id) + " " + label + " " + std::to_string(static_cast<int>(r->pixelCount)) +
               " [" + std::to_string(r->xMin) + "," + std::to_string(r->xMax) + ")x[" +
               std::to_string(r->yMin) + "," + std::to_string(r->yMax) + ") p" +
               std::to_string(r->perimeter) + " ^" + std::to_string(r->parentId) + ";";
    }
    return out;
}

// A source or a rectangle has to be set on the labeler before this call, since labelling runs
// here. The cast only satisfies the constructor of QntPixels, which takes a pointer to a non-const
// image.
std::unique_ptr<QntRegion> label(const MemImg& map, QntLabeler& labeler)
{
    QntPixels pixels(const_cast<MemImg*>(&map));
    labeler.setMap(&pixels);
    return labeler.labelComponents(kFg);
}

// The map and the labeler are destroyed on return, before the caller reads the list, so the
// regions have to carry their own figures and own their successors through `next`.
std::unique_ptr<QntRegion> label(const std::vector<std::string>& rows)
{
    auto map = mapOf(rows);
    QntLabeler labeler(static_cast<std::int32_t>(rows[0].size()), static_cast<std::int32_t>(rows.size()));
    return label(*map, labeler);
}

using Key = std::tuple<int, int, int, int, int, int>; // label, count, bounds

// The completed regions a flood fill finds: regions of the value 8-connected, gaps 4-connected;
// a region of the value is complete unless it reaches the last row, a gap unless it reaches an edge.
std::multiset<Key> floodFill(const std::vector<std::string>& rows)
{
    const int w = static_cast<int>(rows[0].size()), h = static_cast<int>(rows.size());
    std::multiset<Key> expected;
    // One flag per pixel, set when the pixel is pushed rather than when it is popped. Otherwise a
    // pixel reached from two neighbours would be stacked and counted twice.
    std::vector<int> seen(static_cast<std::size_t>(w) * h, 0);
    for (int sy = 0; sy < h; ++sy)
        for (int sx = 0; sx < w; ++sx) {
            if (seen[sy * w + sx])
                continue;
            const bool in = rows[sy][sx] == '#';
            std::vector<std::pair<int, int>> stack{{sx, sy}};
            seen[sy * w + sx] = 1;
            // The bounds are inclusive while the fill grows and become half-open only when the key
            // is made: a single pixel at x = 2 ends with x0 = x1 = 2 and is stored as 2, 3.
            int count = 0, x0 = sx, x1 = sx, y0 = sy, y1 = sy;
            bool edge = false, lastRow = false;
            while (!stack.empty()) {
                const auto [x, y] = stack.back();
                stack.pop_back();
                ++count;
                x0 = std::min(x0, x), x1 = std::max(x1, x), y0 = std::min(y0, y), y1 = std::max(y1, y);
                edge = edge || x == 0 || y == 0 || x == w - 1 || y == h - 1;
                lastRow = lastRow || y == h - 1;
                for (int dy = -1; dy <= 1; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        // Diagonal steps are refused for gaps alone, which is what makes them
                        // 4-connected. The range tests must stay ahead of the lookups in `seen`
                        // and `rows`, as they keep the indices valid. The step 0, 0 needs no test
                        // of its own because the current pixel is already marked.
                        if ((!in && dx != 0 && dy != 0) || nx < 0 || ny < 0 || nx >= w || ny >= h ||
                            seen[ny * w + nx] || (rows[ny][nx] == '#') != in)
                            continue;
                        seen[ny * w + nx] = 1;
                        stack.push_back({nx, ny});
                    }
            }
            // The two rules differ on purpose: a region of the value touching the top or a side
            // still counts and only the last row rules it out, whereas a gap touching any edge is
            // part of the outside.
            if (in ? !lastRow : !edge)
                expected.insert({in ? 255 : ~255, count, x0, x1 + 1, y0, y1 + 1});
        }
    return expected;
}

// Ids, parents and perimeters are left out because the flood fill does not work them out; the
// hand-made maps compare those. A multiset ignores list order yet still notices when one of two
// identical regions is lacking.
std::multiset<Key> labelled(const std::vector<std::string>& rows)
{
    std::multiset<Key> got;
    const auto list = label(rows);
    for (const QntRegion* r = list.get(); r; r = r->next.get())
        got.insert({r->label, static_cast<int>(r->pixelCount), r->xMin, r->xMax, r->yMin, r->yMax});
    return got;
}
} // namespace

TEST(LabelComponents, HandMadeMaps)
{
    // In these expected lines the perimeter equals the lengths of the runs that open a region plus
    // the run that closes it. The arms joined below open with two runs of 1 and close with one of
    // 5, giving p7; the ring gives 5 + 5 = 10, its hole 3 + 3 = 6. A hole names the ring's id
    // after ^, and ^0 means no enclosing region.
    struct Case {
        const char* name;
        std::vector<std::string> rows;
        const char* expected;
    } cases[] = {
        {"square of four", {"......", "..##..", "..##..", "......"}, "1 in 4 [2,4)x[1,3) p4 ^0;"},
        {"ring and its hole",
         {".......", ".#####.", ".#...#.", ".#...#.", ".#####.", "......."},
         "1 in 14 [1,6)x[1,5) p10 ^0;2 gap 6 [2,5)x[2,4) p6 ^1;"},
        {"corner to corner is one region",
         {".....", ".#...", "..#..", ".#...", "....."},
         "1 in 3 [1,3)x[1,4) p2 ^0;"},
        {"a gap closed only at its corners is enclosed",
         {".....", "..#..", ".#.#.", "..#..", "....."},
         "1 in 4 [1,4)x[1,4) p2 ^0;2 gap 1 [2,3)x[2,3) p2 ^1;"},
        {"one column apart stays apart",
         {".....", ".#.#.", ".#.#.", "....."},
         "2 in 2 [3,4)x[1,3) p2 ^0;1 in 2 [1,2)x[1,3) p2 ^0;"},
        {"arms joined below become one",
         {".......", ".#...#.", ".#...#.", ".#####.", "......."},
         "1 in 9 [1,6)x[1,4) p7 ^0;"},
        {"a gap open to the side belongs to the outside",
         {"......", ".####.", ".#....", ".####.", "......"},
         "1 in 9 [1,5)x[1,4) p8 ^0;"},
        {"touching the top, left and right edges",
         {"#...#", "#...#", "....."},
         "2 in 2 [4,5)x[0,2) p2 ^0;1 in 2 [0,1)x[0,2) p2 ^0;"},
        {"touching the last row is not reported",
         {".....", ".#...", ".#.#.", "...#."},
         "1 in 2 [1,2)x[1,3) p2 ^0;"},
        {"nothing of the value", {"....", "...."}, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(summary(label(c.rows).get()), c.expected);
    }
}

// Reference: flood fill, the value's pixels 8-connected, the others 4-connected. A region of the value
// is reported unless it reaches the last row; a gap only when it is enclosed (it reaches no edge).
TEST(LabelComponents, RandomMapsMatchAFloodFill)
{
    // The fixed seed makes each round repeatable, so the round number printed on a failure is
    // enough to find the map again.
    std::mt19937 rng(20261213);
    for (int round = 0; round < 60; ++round) {
        const int w = 3 + static_cast<int>(rng() % 20), h = 3 + static_cast<int>(rng() % 20);
        // The density runs from 0.2 to 0.794, so maps range from scattered specks to nearly solid
        // areas with enclosed gaps. Sides run from 3 to 22 pixels.
        const double density = 0.2 + 0.6 * (rng() % 100) / 100.0;
        std::vector<std::string> rows(h, std::string(w, '.'));
        for (auto& row : rows)
            for (char& c : row)
                c = (rng() % 1000) < density * 1000 ? '#' : '.';
        const std::multiset<Key> expected = floodFill(rows);
        ASSERT_EQ(labelled(rows), expected) << "round " << round;
    }
}

TEST(LabelComponents, RegionSumsComeFromTheSourceAndRunsKeepListOrder)
{
    // Arms joined below: the right arm's region is absorbed into the left one, its runs after.
    const std::vector<std::string> rows{".....", ".#.#.", ".###.", "....."};
    auto map = mapOf(rows);
    auto source = quanttest::makeImage(5, 4, 16, [](int x, int y) { return 10u * y + x; });
    QntPixels src(source.get());
    QntLabeler labeler(5, 4);
    // The map decides which pixels belong to a region, the source supplies the values that are
    // summed. Without a separate source image the sum could not be told apart from a multiple of
    // kFg.
    labeler.setSource(&src);
    const auto list = label(*map, labeler);
    ASSERT_TRUE(list);
    EXPECT_FALSE(list->next);
    // Pixels (1,1)=11 (3,1)=13 (1,2)=21 (2,2)=22 (3,2)=23.
    EXPECT_DOUBLE_EQ(list->sumV, 90);
    double cx = 0, cy = 0;
    list->centroid(cx, cy);
    EXPECT_DOUBLE_EQ(cx, (11 + 3 * 13 + 21 + 2 * 22 + 3 * 23) / 90.0);
    EXPECT_DOUBLE_EQ(cy, (11 + 13 + 2 * (21 + 22 + 23)) / 90.0);
    // Unlike the centroid, these second moments are not weighted by the source: each pixel adds x
    // * x or x * y once, giving 24 and 16.
    EXPECT_DOUBLE_EQ(list->sumXX, 1 + 9 + 1 + 4 + 9);
    EXPECT_DOUBLE_EQ(list->sumXY, 1 + 3 + 2 * (1 + 2 + 3));
    std::string runs;
    list->forEachRun([&](const QntRun& r) {
        runs += std::to_string(r.row) + ":" + std::to_string(r.xs) + "-" + std::to_string(r.xe) + " ";
    });
    // Each run prints as row:start-end with the end exclusive. The left region's newest run comes
    // first, then its older one, and the absorbed right arm's run is appended last.
    EXPECT_EQ(runs, "2:1-4 1:1-2 1:3-4 ");
}

TEST(LabelComponents, RectangleIsCutToTheMap)
{
    const std::vector<std::string> rows{"....", ".##.", ".##.", "...."};
    auto map = mapOf(rows);
    // Bounds of a region stay in map coordinates even when the rectangle starts elsewhere: from 2,
    // 2 the square keeps only its pixel at 2, 2 and is reported as [2,3)x[2,3). The INT32_MAX
    // corners must be clipped without overflowing, and an empty or inverted rectangle yields no
    // region.
    struct Case {
        const char* name;
        std::int32_t x0, y0, x1, y1;
        const char* expected;
    } cases[] = {
        {"huge", -5, -5, INT32_MAX, INT32_MAX, "1 in 4 [1,3)x[1,3) p4 ^0;"},
        {"from inside the square", 2, 2, 4, 4, "1 in 1 [2,3)x[2,3) p2 ^0;"},
        {"empty", 2, 2, 2, 4, ""},
        {"inverted", 3, 3, 1, 1, ""},
        {"outside the map", 10, 10, 20, 20, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QntLabeler labeler(4, 4);
        labeler.setRect(c.x0, c.y0, c.x1, c.y1);
        EXPECT_EQ(summary(label(*map, labeler).get()), c.expected);
    }
    // With no map set, labelling returns a null list.
    QntLabeler noMap(4, 4);
    EXPECT_FALSE(noMap.labelComponents(kFg));
}

TEST(LabelComponents, RowTransitionsAndThreshold)
{
    auto map = mapOf({"..##.#"});
    QntPixels pixels(map.get());
    QntLabeler labeler(6, 1);
    labeler.setMap(&pixels);
    // Nine entries are the width of 6 plus 3, and that much is accepted. The result holds -1 in
    // front, then the starts and exclusive ends 2, 4 and 5, 6, then 8, which is the width plus 2.
    std::vector<std::int32_t> out(9, 99);
    ASSERT_EQ(labeler.rowTransitions(0, out, kFg), 6);
    EXPECT_EQ(std::vector<std::int32_t>(out.begin(), out.begin() + 6),
              (std::vector<std::int32_t>{-1, 2, 4, 5, 6, 8}));
    // Eight entries are refused with 0 although this row fills only six, so the room asked for
    // does not depend on the row's content. Row 1 also gives 0, as the map has a single row.
    std::vector<std::int32_t> small(8);
    EXPECT_EQ(labeler.rowTransitions(0, small, kFg), 0);
    EXPECT_EQ(labeler.rowTransitions(1, out, kFg), 0);

    // In place, only inside the labelling rectangle, strictly above the threshold.
    auto image = quanttest::makeImage(4, 2, 16, [](int x, int y) { return 100u * (x + 4 * y); });
    labeler = QntLabeler(4, 2);
    labeler.setRect(1, 0, 3, 2);
    ASSERT_TRUE(labeler.threshold(image.get(), image.get(), 0, 200, 4095));
    const auto* v = static_cast<const std::uint16_t*>(image->MemData());
    // The rectangle covers columns 1 and 2 of both rows. There 100 and 200 become 0, since 200 is
    // not strictly above the threshold, and 500 and 600 become 4095; columns 0 and 3 keep their
    // values.
    EXPECT_EQ(std::vector<std::uint16_t>(v, v + 8),
              (std::vector<std::uint16_t>{0, 0, 0, 300, 400, 4095, 4095, 700}));
    auto eight = quanttest::makeImage(4, 2, 8);
    // An 8-bit image paired with a 16-bit one is refused.
    EXPECT_FALSE(labeler.threshold(eight.get(), image.get(), 0, 1, 2));
}

TEST(RegionList, CountsFromTheFirstWhileIdsAreAboveZeroAndFreesLongLists)
{
    // The three regions do not touch even at corners: the single pixel at 6, 3 is two columns from
    // the square's nearest pixel at 4, 2. The limit is inclusive, so 4 still counts the square.
    const auto list = label({".......", ".#.##..", ".#.##..", "......#", "......."});
    // Pixel counts 2 and 4 and 1.
    EXPECT_EQ(VBlob::countRegionsAtLeast(list.get(), 2), 2);
    EXPECT_EQ(VBlob::countRegionsAtLeast(list.get(), 4), 1);
    EXPECT_EQ(VBlob::countRegionsAtLeast(list.get(), 5), 0);
    EXPECT_EQ(VBlob::countRegionsAtLeast(nullptr, 0), 0);
    QntRegion outer; // id 0 ends the count
    EXPECT_EQ(VBlob::countRegionsAtLeast(&outer, 0), 0);

    // Each new region is put in front, so the ids descend from 200000 to 1. A chain of unique_ptr
    // left to destroy itself nests one destructor call per region, which at this length could
    // exhaust the stack; freeRegions also has to leave the caller's pointer null.
    std::unique_ptr<QntRegion> head;
    for (int i = 0; i < 200000; ++i) {
        auto r = std::make_unique<QntRegion>();
        r->id = i + 1;
        r->next = std::move(head);
        head = std::move(r);
    }
    VBlob::freeRegions(head);
    EXPECT_FALSE(head);
}

// A region of the value over gaps it meets only corner to corner, as a saturated band at the top of
// a blot leaves them, completed before a gap it encloses; naming that gap's parent read the region
// after it had moved into the list.
TEST(LabelComponents, RegionsCompletedBeforeTheGapsTheyEnclose)
{
    const std::vector<std::string> found = {"#..###.", ".###.##", "##...##", "#..#.#.", "#.#####",
                                            "#######", "##.####", "##..#.#", ".......", "......."};
    // By the flood fill this map holds one region of 39 pixels and one enclosed gap of 8 pixels
    // within [1,5)x[1,5). The two blank rows at the bottom let the region complete.
    EXPECT_EQ(labelled(found), floodFill(found));
    // Saturated top rows with small pockets and nothing below, as the spot finder's maps have them.
    std::mt19937 rng(95);
    for (int round = 0; round < 400; ++round) {
        const int w = 3 + static_cast<int>(rng() % 14), h = 3 + static_cast<int>(rng() % 14);
        // The band is 1 to h rows deep. When it is shallower than the map, the last row stays
        // clear and every region of the value completes; at full depth some may reach the last row
        // and go unreported on both sides.
        const int band = 1 + static_cast<int>(rng() % h);
        std::vector<std::string> rows(h, std::string(w, '.'));
        for (int y = 0; y < band; ++y)
            for (char& c : rows[y])
                c = rng() % 100 < 80 ? '#' : '.';
        ASSERT_EQ(labelled(rows), floodFill(rows)) << "round " << round;
    }
}
