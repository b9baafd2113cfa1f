// ObjectOrderTest.cpp -- the numbering orders: rows and columns found by clustering, the position
// orders mirrored in the manager's list, one shared value, points in two clusters and Escape.
#include "quant/ObjectOrder.h"
#include "quant/PointClusters.h"

#include "QuantTestImages.h"

#include <drawobj/MRect.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <vector>

namespace {

// Appends without the base class's handling and ignores the select argument, so the list starts in
// exactly the order in which the boxes were added.
class Keeper : public MDrawObjectMgr {
public:
    int addObject(std::unique_ptr<MDrawObject> object, int) override
    {
        m_objects.push_back(std::move(object));
        return 1;
    }
};

struct Box {
    // Not owned: the string must outlive the box. Tests that build names at run time fill their
    // name list completely before taking pointers, since a growing vector moves its strings.
    const char* name;
    int left, top, width, height;
};

/// The boxes enter the manager in table order; the array to order holds them in that order too.
struct Layout {
    explicit Layout(const std::vector<Box>& boxes)
    {
        for (const Box& b : boxes) {
            auto r =
                std::make_unique<MRect>(CPoint(b.left, b.top), CPoint(b.left + b.width, b.top + b.height));
            r->setName(b.name);
            // The plain pointer has to be taken before the next line moves the object into the
            // manager. The manager owns it from then on, so `objects` is valid only as long as
            // this layout.
            objects.push_back(r.get());
            manager.addObject(std::move(r), 0);
        }
    }
    static std::string names(const objectorder::Objects& list)
    {
        std::string text;
        for (MDrawObject* o : list)
            text += (text.empty() ? "" : " ") + o->getName();
        return text;
    }
    // Reads the manager's own list, which the position orders rearrange and the row and column
    // orders leave alone; `names` reads the array being ordered.
    std::string listed()
    {
        std::string text;
        for (const auto& o : manager.getObjectList())
            text += (text.empty() ? "" : " ") + o->getName();
        return text;
    }
    Keeper manager;
    objectorder::Objects objects;
};

TEST(ObjectOrder, NumbersRowsColumnsAndPositions)
{
    struct Case {
        const char* what;
        BaseNameOrder order;
        std::vector<Box> boxes;
        const char* expected;
        const char* managerList; // the manager's list afterwards
    };
    // Row and column cases work on box centres, then on edges inside each cluster. In the second
    // case the tops 0, 10 and 80 with height 20 give centres 10, 20 and 90; the first two form one
    // row, read by left edges 0, 20, 30 and 40. In the last case the heights differ but all
    // centres are 5.
    const std::vector<Case> cases = {
        {"three clean rows by row: along the top row from the left, then the next rows",
         BaseNameOrder::Row,
         {{"c3", 200, 200, 20, 20},
          {"a2", 100, 0, 20, 20},
          {"b1", 0, 100, 20, 20},
          {"a1", 0, 0, 20, 20},
          {"c1", 0, 200, 20, 20},
          {"b3", 200, 100, 20, 20},
          {"a3", 200, 0, 20, 20},
          {"c2", 100, 200, 20, 20},
          {"b2", 100, 100, 20, 20}},
         "a1 a2 a3 b1 b2 b3 c1 c2 c3",
         "c3 a2 b1 a1 c1 b3 a3 c2 b2"},
        {"row centres 10, 20 and 90: the upper two rows are one, by left edge",
         BaseNameOrder::Row,
         {{"low-a", 5, 80, 10, 20},
          {"mid-b", 30, 10, 10, 20},
          {"top-b", 40, 0, 10, 20},
          {"top-a", 0, 0, 10, 20},
          {"mid-a", 20, 10, 10, 20},
          {"low-b", 50, 80, 10, 20}},
         "top-a mid-a mid-b top-b low-a low-b",
         nullptr},
        {"two objects side by side by column: left first",
         BaseNameOrder::Column,
         {{"right", 60, 0, 20, 20}, {"left", 0, 0, 20, 20}},
         "left right",
         nullptr},
        {"two jittered columns by column: each column from the top",
         BaseNameOrder::Column,
         {{"R2", 103, 50, 20, 20},
          {"L1", 0, 0, 20, 20},
          {"R1", 98, 2, 20, 20},
          {"L3", 4, 101, 20, 20},
          {"R3", 100, 99, 20, 20},
          {"L2", 2, 48, 20, 20}},
         "L1 L2 L3 R1 R2 R3",
         nullptr},
        {"X position: left edges 30, 10, 20 in the places they held",
         BaseNameOrder::XPosition,
         {{"other", 0, 300, 5, 5}, {"x30", 30, 0, 5, 5}, {"x10", 10, 50, 5, 5}, {"x20", 20, 9, 5, 5}},
         "other x10 x20 x30",
         "other x10 x20 x30"},
        {"Y position: top edges smallest first",
         BaseNameOrder::YPosition,
         {{"y9", 0, 9, 5, 5}, {"y1", 0, 1, 5, 5}, {"y5", 0, 5, 5, 5}},
         "y1 y5 y9",
         "y1 y5 y9"},
        {"none keeps the order", BaseNameOrder::None, {{"b", 9, 9, 5, 5}, {"a", 0, 0, 5, 5}}, "b a", "b a"},
        {"row centres where one lies in two clusters: numbered once, at its first place",
         BaseNameOrder::Row,
         {{"o0", 0, 15, 5, 2},
          {"o1", 10, 29, 5, 2},
          {"o2", 20, 17, 5, 2},
          {"o3", 30, 6, 5, 2},
          {"o4", 40, 14, 5, 2},
          {"o5", 50, 0, 5, 2},
          {"o6", 60, 8, 5, 2}},
         "o5 o6 o3 o0 o2 o4 o1",
         nullptr},
        {"one shared row centre by row: one cluster, by left edge",
         BaseNameOrder::Row,
         {{"3", 40, 0, 5, 10}, {"1", 0, 0, 5, 10}, {"2", 20, 2, 5, 6}},
         "1 2 3",
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Layout layout(c.boxes);
        // The X position case orders only the last three, the first stays in place.
        objectorder::Objects chosen = layout.objects;
        // "other" has the smallest left edge of all. Left out of the ordered array, it must still
        // keep its first place in the manager's list, because the sorted objects only share out
        // the places they held themselves.
        if (c.order == BaseNameOrder::XPosition)
            chosen.erase(chosen.begin());
        EXPECT_TRUE(objectorder::sortBy(c.order, chosen, layout.manager));
        // Put back only so that the result can be compared with the full expected text.
        if (c.order == BaseNameOrder::XPosition)
            chosen.insert(chosen.begin(), layout.objects.front());
        EXPECT_EQ(Layout::names(chosen), c.expected);
        // `chosen` was a copy, so this is still the order of entry, which the manager's list must
        // show where the table gives no other.
        const std::string before = Layout::names(layout.objects);
        EXPECT_EQ(layout.listed(), c.managerList ? std::string(c.managerList) : before);
    }
}

// A whole grid with many equal keys: the numbering of each row is by left edge, and every object
// comes out exactly once.
TEST(ObjectOrder, GridRowsAndColumns)
{
    // Name number i stands for row i / 12 and column i % 12, so the names are already in the
    // expected row order. Number 25 is "r2c1", at left 40 and top 60.
    std::vector<Box> boxes;
    std::vector<std::string> names;
    for (int r = 0; r < 8; ++r)
        for (int c = 0; c < 12; ++c)
            names.push_back("r" + std::to_string(r) + "c" + std::to_string(c));
    std::vector<std::size_t> shuffled(names.size());
    for (std::size_t i = 0; i < shuffled.size(); ++i)
        shuffled[i] = i;
    // The shuffle may differ between standard libraries, but the expected order does not depend on
    // it.
    std::shuffle(shuffled.begin(), shuffled.end(), std::mt19937(7));
    for (std::size_t i : shuffled)
        boxes.push_back(
            {names[i].c_str(), static_cast<int>(i % 12) * 40, static_cast<int>(i / 12) * 30, 30, 20});

    Layout rows(boxes);
    ASSERT_TRUE(objectorder::sortByRows(rows.objects));
    std::string expected;
    for (const std::string& n : names)
        expected += (expected.empty() ? "" : " ") + n;
    EXPECT_EQ(Layout::names(rows.objects), expected);

    Layout columns(boxes);
    ASSERT_TRUE(objectorder::sortByColumns(columns.objects));
    expected.clear();
    for (int c = 0; c < 12; ++c)
        for (int r = 0; r < 8; ++r)
            expected += (expected.empty() ? "" : " ") + names[static_cast<std::size_t>(r * 12 + c)];
    EXPECT_EQ(Layout::names(columns.objects), expected);
}

// Scattered objects of any size: both orders return each object once.
TEST(ObjectOrder, ScatteredObjectsComeOutOnce)
{
    for (std::uint32_t seed = 1; seed <= 40; ++seed) {
        SCOPED_TRACE(seed);
        std::mt19937 rng(seed);
        std::uniform_int_distribution<int> place(0, 400), size(1, 60);
        // Gives 2 to 18 objects, and the 40 seeds reach each of these counts.
        const int n = 2 + static_cast<int>(seed % 17);
        std::vector<std::string> names;
        for (int i = 0; i < n; ++i)
            names.push_back("o" + std::to_string(i));
        std::vector<Box> boxes;
        for (int i = 0; i < n; ++i)
            boxes.push_back(
                {names[static_cast<std::size_t>(i)].c_str(), place(rng), place(rng), size(rng), size(rng)});
        for (bool rows : {true, false}) {
            Layout layout(boxes);
            objectorder::Objects sorted = layout.objects;
            ASSERT_TRUE(rows ? objectorder::sortByRows(sorted) : objectorder::sortByColumns(sorted));
            // Both lists are sorted by address and compared whole, so a lost object and one
            // numbered twice are both caught, while the order itself is left open.
            std::sort(sorted.begin(), sorted.end());
            objectorder::Objects original = layout.objects;
            std::sort(original.begin(), original.end());
            EXPECT_EQ(sorted, original);
        }
    }
}

TEST(PointClusters, PassCostsAndEmptyBins)
{
    // Rows at 10, 20 and 90: two clusters cost 50; the three-bin pass leaves the middle bin empty,
    // which takes every point, so it costs as much as one cluster.
    PointClusters clusters;
    for (int v : {10, 20, 90, 10, 20, 90})
        clusters.addPoint({v});
    // All six values around their mean of 40: distances 30, 20 and 50, each twice, which makes
    // 7600.
    const double one = 2 * (30.0 * 30 + 20 * 20 + 50 * 50);
    clusters.k = 1;
    clusters.runPass();
    EXPECT_DOUBLE_EQ(clusters.cost(), one);
    clusters.k = 2;
    clusters.runPass();
    // The range is 80, so 10 and 20 fall into bin 0, while 90 computes to bin 2 and is held at the
    // last one, 1. The first bin's mean is 15, so four points at distance 5 cost 100.
    EXPECT_DOUBLE_EQ(clusters.cost(), 4 * 25.0);
    EXPECT_EQ(clusters.clusters(), (std::vector<std::vector<std::uint32_t>>{{0, 1, 3, 4}, {2, 5}}));
    // Now 10 and 20 share bin 0 and 90 goes to bin 2. Bin 1 has no members, so its centroid is 0 /
    // 0, and comparisons with it fail in the way that moves a point there.
    clusters.k = 3;
    clusters.runPass();
    EXPECT_DOUBLE_EQ(clusters.cost(), one);
    EXPECT_EQ(clusters.clusters()[1].size(), 6u);

    // One shared value: no division by its zero range, one cluster in point order.
    PointClusters same;
    for (int i = 0; i < 4; ++i)
        same.addPoint({7});
    same.k = 3;
    same.runPass();
    EXPECT_EQ(same.clusters().front(), (std::vector<std::uint32_t>{0, 1, 2, 3}));
    EXPECT_DOUBLE_EQ(same.cost(), 0);
}

/// The reassignment as first written: every candidate of every point, in index order, from the
/// binning's counts and centroids. The pass narrows the candidates; its lists must not change.
std::vector<std::vector<std::uint32_t>> literalPass(const std::vector<int>& values, int k)
{
    // `values` must not be empty, since both iterators are read without a check.
    const auto [low, high] = std::minmax_element(values.begin(), values.end());
    const std::size_t n = values.size(), count = static_cast<std::size_t>(k);
    std::vector<std::vector<std::uint32_t>> bins(count), next(count);
    std::vector<std::size_t> own(n);
    for (std::size_t i = 0; i < n; ++i) {
        // The largest value computes to index `count` and is held at the last bin. If all values
        // are equal the range is 0, so the division is skipped and every point goes to bin 0.
        own[i] =
            *high == *low ? 0 : std::min<std::size_t>((values[i] - *low) * count / (*high - *low), count - 1);
        bins[own[i]].push_back(static_cast<std::uint32_t>(i));
    }
    // True for one bin or one shared value. Returning here matters in the second case: the other
    // bins are empty, and the loop below would move every point into them.
    if (bins[0].size() == n)
        return bins;
    std::vector<double> centroid(count), members(count);
    for (std::size_t j = 0; j < count; ++j) {
        double sum = 0;
        for (std::uint32_t m : bins[j])
            sum += values[m];
        members[j] = static_cast<double>(bins[j].size());
        // An empty bin divides 0 by 0 and gets a NaN centroid. This is intended to stay, because
        // the comparison below depends on it.
        centroid[j] = sum / members[j];
    }
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t o = own[i];
        bool kept = false, inOwn = false;
        for (std::size_t j = 0; j < count; ++j) {
            const double dj = (values[i] - centroid[j]) * (values[i] - centroid[j]);
            const double d0 = (values[i] - centroid[o]) * (values[i] - centroid[o]);
            // The cost of joining bin j is weighted by m / (m + 1) and that of leaving the own bin
            // by m / (m - 1), with m the member count. Counts and centroids stay those of the
            // binning; moves made during the loop do not update them.
            const double cj = dj / (members[j] + 1) * members[j];
            // A bin's only member would divide by zero here. Taking the candidate's own cost makes
            // a tie, so the point stays unless the candidate bin is empty.
            const double co = members[o] != 1 ? d0 / (members[o] - 1) * members[o] : cj;
            // Written as a negated test so that NaN counts as better; `cj < co` would never choose
            // an empty bin. A point can also enter two lists. With centres 16, 30, 18, 7, 15, 1, 9
            // and four bins, the 9 in bin 1 costs 18 to keep and 16.67 to move to bin 0, so it
            // joins bin 0 first and is then entered in its own bin as well.
            if (j != o && !(cj - co >= 0)) {
                // Points are handled in index order, so if this point is in its own list it is the
                // last entry there. `inOwn` makes sure that no other point's entry is removed.
                if (inOwn)
                    next[o].pop_back();
                inOwn = false;
                next[j].push_back(static_cast<std::uint32_t>(i));
            } else if (!kept) {
                kept = inOwn = true;
                next[o].push_back(static_cast<std::uint32_t>(i));
            }
        }
    }
    return next;
}

/// The cost of member lists as first written: each list's centroid from its own members, then
/// every entry's squared distance added in list order, list after list.
double literalCost(const std::vector<int>& values, const std::vector<std::vector<std::uint32_t>>& lists)
{
    double cost = 0;
    for (const auto& list : lists) {
        double sum = 0;
        for (std::uint32_t m : list)
            sum += values[m];
        // An empty list gives NaN here, but its inner loop does not run, so nothing of it reaches
        // the cost.
        const double centroid = sum / static_cast<double>(list.size());
        for (std::uint32_t m : list)
            cost += (values[m] - centroid) * (values[m] - centroid);
    }
    return cost;
}

TEST(PointClusters, PassKeepsEveryCandidatesLists)
{
    for (std::uint32_t seed = 1; seed <= 120; ++seed) {
        std::mt19937 rng(seed);
        // Narrow spreads repeat values, which the pass decides once for all their points.
        const int n = 2 + static_cast<int>(seed % 40), spread = seed % 3 == 0 ? 30 : seed % 3 == 1 ? 4 : 1000;
        std::uniform_int_distribution<int> value(0, spread);
        std::vector<int> values;
        PointClusters clusters;
        for (int i = 0; i < n; ++i) {
            values.push_back(value(rng));
            clusters.addPoint({values.back()});
        }
        for (int k = 1; k <= std::min(n, 12); ++k) {
            SCOPED_TRACE(testing::Message() << "seed " << seed << " k " << k);
            // One object serves all values of k, so each pass must start again from the points and
            // not from the lists of the pass before.
            clusters.k = k;
            clusters.runPass();
            const auto lists = literalPass(values, k);
            ASSERT_EQ(clusters.clusters(), lists);
            // Exactly, not nearly: the search's stopping rule compares these costs.
            ASSERT_EQ(clusters.cost(), literalCost(values, lists));
        }
    }
}

// Escape at any progress report, answered Yes at "Abort?", leaves the array as it was.
TEST(ObjectOrder, EscapeLeavesTheArray)
{
    const auto previous = ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDYES; });
    Layout layout({{"b", 50, 0, 10, 10}, {"a", 0, 0, 10, 10}, {"c", 0, 90, 10, 10}, {"d", 90, 95, 10, 10}});
    for (int at : {1, 2, 3}) {
        SCOPED_TRACE(at);
        quanttest::EscapeHost escape(at);
        objectorder::Objects objects = layout.objects;
        EXPECT_FALSE(objectorder::sortByRows(objects));
        EXPECT_EQ(objects, layout.objects);
        // Runs on the array the aborted row sort left behind, which is why that sort must not
        // leave a partly ordered one.
        EXPECT_FALSE(objectorder::sortByColumns(objects));
        EXPECT_EQ(objects, layout.objects);
    }
    {
        // With no Escape the same layout must sort, which shows that the refusals above came from
        // the Escape. Centres 5 and 5, then 95 and 100, make two rows.
        quanttest::EscapeHost never(-1);
        objectorder::Objects objects = layout.objects;
        EXPECT_TRUE(objectorder::sortByRows(objects));
        EXPECT_EQ(Layout::names(objects), "a b c d");
    }
    // The checks above are non-fatal, so a failure still reaches this line; an early return would
    // leave the handler that answers Yes in place for later tests.
    ui::setMessageBoxHandler(previous);
}

} // namespace
