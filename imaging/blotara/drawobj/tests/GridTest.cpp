// GridTest.cpp -- deformable grids: the stored column lines and the row lines rebuilt from them,
// inconsistent records refused, cells, picking, bending, inserting and removing lines.
#include "drawobj/DBAccess.h"
#include "drawobj/MGrid.h"
#include "drawobj/ObjectArchive.h"

#include <ui/KeyState.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

namespace {

std::string fixture(const std::string& name)
{
    // Binary mode keeps the bytes exact for the comparison with written output. A missing file
    // gives an empty string rather than an error, so the caller has to check for that.
    std::ifstream in(std::string(CORVEX_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

ObjectList readList(const std::string& bytes)
{
    return drawobj::readObjectList(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

std::string write(const MDrawObject& object)
{
    const MDrawObject* list[] = {&object};
    return drawobj::writeObjectList(list);
}

CPoint vertex(const MPolyline& line, std::size_t i)
{
    // getPoints is not const, hence the cast; the points are just read. The result is in image
    // coordinates, so lines with different placements can be compared.
    const PointList points = const_cast<MPolyline&>(line).getPoints();
    return line.localToImage(*points.at(i));
}

/// Every vertex (j, i) of the grid, read through column line i and through row line j.
void expectLatticeConsistent(const MGrid& grid)
{
    // A grid has one line more than it has cells in each direction. A failed ASSERT leaves this
    // helper but not the calling test; it keeps the loops from indexing missing lines.
    ASSERT_EQ(grid.columnLines().size(), std::size_t(grid.getColumns()) + 1);
    ASSERT_EQ(grid.rowLines().size(), std::size_t(grid.getRows()) + 1);
    // Each vertex is stored twice, as point j of column line i and as point i of row line j. Any
    // edit of the grid has to change both, and this is where a forgotten one shows.
    for (std::size_t i = 0; i < grid.columnLines().size(); ++i)
        for (std::size_t j = 0; j < grid.rowLines().size(); ++j)
            EXPECT_EQ(vertex(*grid.columnLines()[i], j), vertex(*grid.rowLines()[j], i)) << j << "," << i;
}

// Replaces the global key source for as long as it lives. The destructor clears the source, so a
// simulated Shift does not reach the next case.
struct ShiftKey {
    explicit ShiftKey(bool down)
    {
        ui::setKeyStateSource([down](int key) { return down && key == VK_SHIFT; });
    }
    ~ShiftKey() { ui::setKeyStateSource({}); }
};

TEST(Grid, FixtureFromTheTablesLoadsAsTheToolMakesIt)
{
    const std::string bytes = fixture("grid_3x3.dox");
    ASSERT_FALSE(bytes.empty());
    const ObjectList objects = readList(bytes);
    ASSERT_EQ(objects.size(), 1u);
    // The reference cast throws if the record was read as another class, so the test fails here
    // instead of using a wrong object.
    auto& loaded = dynamic_cast<MGrid&>(*objects[0]);
    EXPECT_EQ(loaded.getColumns(), 3);
    EXPECT_EQ(loaded.getRows(), 3);
    EXPECT_EQ(loaded.getPointCount(), 16);
    expectLatticeConsistent(loaded);
    // Reading and writing again must give back the very same bytes.
    EXPECT_EQ(write(loaded), bytes);

    // The tool's grid over the same rectangle has the same lattice.
    MGrid made(CPoint(30, 30), CPoint(0, 0), 3, 3, nullptr);
    for (std::size_t i = 0; i < 4; ++i)
        for (std::size_t j = 0; j < 4; ++j)
            EXPECT_EQ(vertex(*made.columnLines()[i], j), vertex(*loaded.columnLines()[i], j));
    const MGrid copy(loaded);
    expectLatticeConsistent(copy);
    EXPECT_EQ(vertex(*copy.rowLines()[3], 2), CPoint(20, 30));

    // The outside decoder reads the fixture with the column lines nested under the grid.
    const std::string decoder = std::string(CORVEX_TEST_DATA) + "/../dox_decode.py";
    // An independent script reads the file, so a mistake shared by the C++ reader and writer would
    // still show. It needs python3 on the machine.
    FILE* pipe = ::popen(("python3 " + decoder + " " + CORVEX_TEST_DATA + "/grid_3x3.dox").c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char line[512];
    std::string out;
    while (std::fgets(line, sizeof line, pipe))
        out += line;
    // pclose waits for the script and returns its status; the output has been read to its end by
    // then.
    EXPECT_EQ(::pclose(pipe), 0);
    EXPECT_EQ(out.rfind("MGrid '001'", 0), 0u) << out;
    EXPECT_NE(out.find("\n  MPolyline '1' 4 points 30,0 30,10 30,20 30,30\n"), std::string::npos) << out;
}

TEST(Grid, RecordsThatDoNotMatchColumnsAndRowsAreRefused)
{
    struct Case {
        const char* what;
        int columns;
        int rows;
        const char* lineClass;
    };
    const Case cases[] = {
        {"one column line too few", 4, 3, nullptr},
        {"one column line too many", 2, 3, nullptr},
        {"one vertex too few", 3, 4, nullptr},
        {"one vertex too many", 3, 2, nullptr},
        {"no rows", 3, 0, nullptr},
        {"no columns", 0, 3, nullptr},
        {"a column line of another class", 3, 3, "MFreehand"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MGrid grid(CPoint(0, 0), CPoint(30, 30), 3, 3, nullptr);
        // The setters change the counts but not the lines, so the written record contradicts
        // itself. The grid has 4 column lines of 4 vertices; 4 columns would need 5 lines, and 4
        // rows would need 5 vertices in each.
        grid.setColumns(c.columns);
        grid.setRows(c.rows);
        std::string bytes = write(grid);
        if (c.lineClass) {
            const auto at = bytes.find("MPolyline");
            ASSERT_NE(at, std::string::npos);
            // Both class names have 9 letters, so the rest of the record keeps its place and the
            // class is the one thing wrong.
            bytes.replace(at, 9, c.lineClass);
        }
        EXPECT_THROW(readList(bytes), drawobj::ObjectFileError);
    }
}

TEST(Grid, CellsRunClockwiseFromTheTopLeftVertex)
{
    MGrid grid(CPoint(0, 0), CPoint(90, 60), 3, 2, nullptr);
    std::vector<CPoint> corners;
    ASSERT_TRUE(grid.getCellPolygon(0, 0, corners));
    EXPECT_EQ(corners, (std::vector<CPoint>{{0, 0}, {30, 0}, {30, 30}, {0, 30}}));
    corners.clear();
    // The arguments are row, then column. Cells are 30 by 30, so row 1, column 2 starts at (60,
    // 30).
    ASSERT_TRUE(grid.getCellPolygon(1, 2, corners));
    EXPECT_EQ(corners, (std::vector<CPoint>{{60, 30}, {90, 30}, {90, 60}, {60, 60}}));
    for (auto [r, c] : {std::pair{2, 0}, std::pair{0, 3}, std::pair{-1, 0}, std::pair{0, -1}})
        EXPECT_FALSE(grid.getCellPolygon(r, c, corners)) << r << "," << c;
    // The four refused calls left the corners of the last good cell as they were.
    EXPECT_EQ(corners.size(), 4u);
}

TEST(Grid, AClickOnAVertexPicksTwoLinesAndTheDragBendsBoth)
{
    MGrid grid(CPoint(0, 0), CPoint(90, 90), 3, 3, nullptr);
    ASSERT_TRUE(grid.hitTest(CPoint(30, 30)));
    EXPECT_EQ(grid.pickedColumn(), 1);
    EXPECT_EQ(grid.pickedRow(), 1);
    EXPECT_EQ(grid.getWholeObjectMode(), 0);
    // The drag counts by its difference, (6, 11), which takes the vertex from (30, 30) to (36,
    // 41). The neighbours on both lines stay where they were.
    grid.dragTo(CPoint(30, 30), CPoint(36, 41));
    expectLatticeConsistent(grid);
    EXPECT_EQ(vertex(*grid.columnLines()[1], 1), CPoint(36, 41));
    EXPECT_EQ(vertex(*grid.columnLines()[1], 0), CPoint(30, 0));
    EXPECT_EQ(vertex(*grid.rowLines()[1], 2), CPoint(60, 30));
    std::vector<CPoint> cell;
    grid.getCellPolygon(0, 0, cell);
    // Corners run clockwise from the top left, so index 2 is the bottom right one, the vertex just
    // dragged.
    EXPECT_EQ(cell[2], CPoint(36, 41));
}

TEST(Grid, WholeGridMovesBetweenLinesAndWithShiftOnALine)
{
    struct Case {
        const char* what;
        CPoint click;
        bool shift;
        BOOL hit;
        int whole;
    };
    const Case cases[] = {
        {"between lines", {45, 45}, false, 1, 1},
        {"outside", {200, 200}, false, 0, 0},
        {"on a line with Shift", {30, 45}, true, 1, 1},
        {"on a line", {30, 45}, false, 1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MGrid grid(CPoint(0, 0), CPoint(90, 90), 3, 3, nullptr);
        // Has to exist before hitTest, which asks for the key, and goes away at the end of each
        // round.
        const ShiftKey shift(c.shift);
        EXPECT_EQ(grid.hitTest(c.click), c.hit);
        EXPECT_EQ(grid.getWholeObjectMode(), c.whole);
        if (c.whole) {
            // Neither point is where the click was; the difference (5, 7) moves the grid, so its
            // last vertex goes from (90, 90) to (95, 97).
            grid.dragTo(CPoint(0, 0), CPoint(5, 7));
            expectLatticeConsistent(grid);
            EXPECT_EQ(vertex(*grid.columnLines()[3], 3), CPoint(95, 97));
            EXPECT_EQ(vertex(*grid.rowLines()[0], 0), CPoint(5, 7));
        }
    }
}

TEST(Grid, ALineDraggedOntoItsNeighbourComesBack)
{
    MGrid grid(CPoint(0, 0), CPoint(90, 90), 3, 3, nullptr);
    ASSERT_TRUE(grid.hitTest(CPoint(30, 45)));
    // -1 means that no row line was picked: the click at y = 45 lies between two of them.
    ASSERT_EQ(grid.pickedRow(), -1);
    grid.dragTo(CPoint(30, 45), CPoint(40, 45));
    EXPECT_EQ(vertex(*grid.columnLines()[1], 2), CPoint(40, 60));
    EXPECT_EQ(vertex(*grid.rowLines()[2], 1), CPoint(40, 60));
    // Another 21 pixels would put the line at x = 61, beyond its neighbour at 60, so the step is
    // refused and the line stays at 40.
    grid.dragTo(CPoint(40, 45), CPoint(61, 45));
    EXPECT_EQ(vertex(*grid.columnLines()[1], 2), CPoint(40, 60));
    expectLatticeConsistent(grid);
}

TEST(Grid, InsertAndDeleteLines)
{
    MGrid grid(CPoint(0, 0), CPoint(90, 90), 3, 3, nullptr);
    ASSERT_TRUE(grid.hitTest(CPoint(90, 45)));
    ASSERT_EQ(grid.pickedColumn(), 3);
    // The point passed is a dummy: the picked line decides. The new line is a copy of it 3 pixels
    // right and down, so (90, 0) gives (93, 3).
    EXPECT_TRUE(grid.insertAt(CPoint()));
    EXPECT_EQ(grid.getColumns(), 4);
    expectLatticeConsistent(grid);
    EXPECT_EQ(vertex(*grid.columnLines()[4], 0), CPoint(93, 3));
    EXPECT_EQ(vertex(*grid.rowLines()[2], 4), CPoint(93, 63));

    ASSERT_TRUE(grid.hitTest(CPoint(45, 30)));
    ASSERT_EQ(grid.pickedRow(), 1);
    ASSERT_EQ(grid.pickedColumn(), -1);
    EXPECT_TRUE(grid.removeAt(CPoint()));
    EXPECT_EQ(grid.getRows(), 2);
    expectLatticeConsistent(grid);
    EXPECT_EQ(vertex(*grid.columnLines()[0], 1), CPoint(0, 60));

    // Removing a line also drops the pick, so a second call without a new click does nothing.
    EXPECT_FALSE(grid.removeAt(CPoint())) << "nothing picked";
    MGrid single(CPoint(0, 0), CPoint(40, 40), 1, 1, nullptr);
    ASSERT_TRUE(single.hitTest(CPoint(0, 20)));
    // The last column cannot be removed, even with one of its lines picked.
    EXPECT_FALSE(single.removeAt(CPoint()));
    EXPECT_EQ(single.getColumns(), 1);

    // The edited grid stores and loads with the lattice it shows.
    const ObjectList back = readList(write(grid));
    auto& loaded = dynamic_cast<MGrid&>(*back.at(0));
    expectLatticeConsistent(loaded);
    // Row lines are rebuilt from the stored column lines, so this vertex shows that the inserted
    // column survived the round trip.
    EXPECT_EQ(vertex(*loaded.rowLines()[1], 4), CPoint(93, 63));
}

TEST(Grid, DefaultsAreClampedAndHiddenGridsKeepTheirInvalidBox)
{
    MGrid::setDefaultRows(0);
    MGrid::setDefaultColumns(1000);
    EXPECT_EQ(MGrid::defaultRows(), 1);
    EXPECT_EQ(MGrid::defaultColumns(), 999);
    // The defaults are shared by the whole program, so the extreme values must not be left for
    // tests that run later.
    MGrid::setDefaultRows(3);
    MGrid::setDefaultColumns(3);

    MGrid grid(CPoint(0, 0), CPoint(90, 90), 3, 3, nullptr);
    grid.setVisible(0);
    for (const auto& line : grid.rowLines())
        EXPECT_FALSE(line->isVisible());
    CRect box;
    grid.getBoundingRect(box);
    EXPECT_EQ(box, CRect());
    // A hidden grid has an empty bounding box but still reports the area to repaint, which is
    // needed to wipe it off the view.
    grid.getInvalidRect(box);
    EXPECT_FALSE(box.IsRectEmpty());
    EXPECT_FALSE(grid.hitTest(CPoint(45, 45)));
}

TEST(Grid, ExportRecordHoldsTheLatticeRowByRow)
{
    MGrid grid(CPoint(0, 0), CPoint(20, 10), 2, 1, nullptr);
    // The record is 240 bytes followed by two 32-bit numbers for each of the 3 x 2 = 6 vertices,
    // 288 bytes in all. Room for five vertices is refused.
    std::vector<std::byte> record(240 + 8 * 6);
    EXPECT_FALSE(grid.exportRecord(std::span(record).first(240 + 8 * 5)));
    ASSERT_TRUE(grid.exportRecord(record));
    auto at = [&](std::size_t offset) {
        std::uint32_t v = 0;
        // Reads the bytes from the highest down, so the value is taken as little-endian whatever
        // the machine's own order.
        for (int i = 3; i >= 0; --i)
            v = (v << 8) | std::to_integer<std::uint32_t>(record[offset + static_cast<std::size_t>(i)]);
        return static_cast<std::int32_t>(v);
    };
    // These are vertex counts, not cell counts: 2 columns give 3 across, 1 row gives 2 down, and
    // offset 184 holds their product.
    EXPECT_EQ(at(68), 3);
    EXPECT_EQ(at(72), 2);
    EXPECT_EQ(at(176), 1008);
    EXPECT_EQ(at(184), 6);
    const int expected[] = {0, 0, 10, 0, 20, 0, 0, 10, 10, 10, 20, 10};
    for (std::size_t i = 0; i < 12; ++i)
        EXPECT_EQ(at(240 + 4 * i), expected[i]) << i;
    EXPECT_EQ(grid.getColumns(), 2);
}

} // namespace
