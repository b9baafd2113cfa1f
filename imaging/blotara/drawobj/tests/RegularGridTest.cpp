// RegularGridTest.cpp -- regular grids: equal cells in column-major order, moved and rotated as
// one, their record (the labelled part and the frame) read back into the same cells, the older
// empty record, refused records, and drawing; the deformable grid's drawing beside them.
#include "drawobj/DBAccess.h"
#include "drawobj/MGrid.h"
#include "drawobj/MGridLine.h"
#include "drawobj/MGroup.h"
#include "drawobj/ObjectArchive.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

// Exercises grids through results that can be compared directly: cell corners, boxes, saved bytes
// and recorded drawing text. One group of tests builds a grid, changes it and compares its cells
// or box; a second sends it through write and readList, or edits the written bytes before reading
// them; a third draws on a recording context and counts records by prefix. Column and row counts,
// divisions and the frame drive each expected number. The instance count behind default names is
// shared by the whole process, so a test that checks a new grid's name must reset it first.
ObjectList readList(const std::string& bytes)
{
    return drawobj::readObjectList(std::as_bytes(std::span(bytes.data(), bytes.size())));
}

// Saves the object as a list of one, so the result carries the array header with count 1 ahead of
// the object's own record.
std::string write(const MDrawObject& object)
{
    const MDrawObject* list[] = {&object};
    return drawobj::writeObjectList(list);
}

/// Every cell as its four corners in image coordinates.
std::vector<std::vector<CPoint>> cellCorners(const MGridLine& grid)
{
    // Corners go through localToImage, so a move or rotation kept outside the stored points still
    // shows up in the comparison.
    std::vector<std::vector<CPoint>> out;
    for (const auto& cell : grid.cells()) {
        std::vector<CPoint> corners;
        for (const CPoint* p : cell->getPoints())
            corners.push_back(cell->localToImage(*p));
        out.push_back(corners);
    }
    return out;
}

CRect box(MDrawObject& o)
{
    CRect r;
    o.getBoundingRect(r);
    return r;
}

std::size_t countStarting(const CRecordingDC& dc, const std::string& start)
{
    // With position 0, rfind can match only at the very start, which makes it a prefix test that
    // does not search the rest of the record.
    return static_cast<std::size_t>(
        std::count_if(dc.records().begin(), dc.records().end(),
                      [&](const std::string& r) { return r.rfind(start, 0) == 0; }));
}

TEST(RegularGrid, NineEqualCellsColumnByColumnWithTheRemainderUncovered)
{
    // The count is static, and grids made by earlier tests would otherwise shift the expected
    // number 001.
    MGridLine::instanceCount() = 0;
    // The corners are given in reverse, yet the box below comes out as 0,0 to 200,100. Integer
    // division gives cells of 200 / 3 = 66 by 100 / 3 = 33, leaving 2 columns and 1 row of pixels
    // on the right and bottom uncovered.
    MGridLine grid(CPoint(200, 100), CPoint(0, 0), 3, 3);
    EXPECT_EQ(grid.getName(), "RegularGrid001");
    EXPECT_EQ(grid.getType(), 1009);
    ASSERT_EQ(grid.cells().size(), 9u);
    for (const auto& cell : grid.cells()) {
        EXPECT_EQ(box(*cell).Width(), 66);
        EXPECT_EQ(box(*cell).Height(), 33);
    }
    // Cell 1 is the second cell of the first column.
    EXPECT_EQ(box(*grid.cells()[1]), CRect(0, 33, 66, 66));
    // The index is column * rows + row: 3 is column 1, row 0, starting at x = 66, and 8 is column
    // 2, row 2, starting at (132, 66).
    EXPECT_EQ(box(*grid.cells()[3]), CRect(66, 0, 132, 33));
    EXPECT_EQ(box(*grid.cells()[8]), CRect(132, 66, 198, 99));
    EXPECT_EQ(box(grid), CRect(0, 0, 200, 100));
    // The points are those of the frame, not of the nine cells, and the grid refuses to gain or
    // lose one.
    EXPECT_EQ(grid.getPointCount(), 4);
    EXPECT_EQ(grid.insertAt(CPoint(10, 10)), 0);
    EXPECT_EQ(grid.removeAt(CPoint(10, 10)), 0);
}

TEST(RegularGrid, MovedAndRotatedAsOneAndNeverReshaped)
{
    MGridLine grid(CPoint(0, 0), CPoint(200, 100), 3, 3);
    // The drag moves by the difference of the two points, here (10, 20), and the cells follow:
    // cell 1 goes from 0,33,66,66 to 10,53,76,86.
    grid.dragTo(CPoint(5, 5), CPoint(15, 25));
    EXPECT_EQ(box(grid), CRect(10, 20, 210, 120));
    EXPECT_EQ(box(*grid.cells()[1]), CRect(10, 53, 76, 86));

    const auto before = cellCorners(grid);
    // Seen from the centre (110, 70) the mouse is 190 pixels out, so one pixel down is about 0.3
    // degrees. The call answers 0 and must leave the cells exactly as they were.
    EXPECT_EQ(grid.rotateByDrag(CPoint(300, 70), CPoint(300, 71)), 0) << "below one degree";
    EXPECT_EQ(cellCorners(grid), before);

    grid.setPivot(nullptr);
    grid.rotateDegrees(90);
    // A quarter turn about the centre (110, 70): the 200 x 100 frame stands 100 x 200 (to a pixel:
    // the angle is turned with 3.14159).
    EXPECT_NEAR(box(grid).Width(), 100, 1);
    EXPECT_NEAR(box(grid).Height(), 200, 1);
    for (const auto& cell : grid.cells()) {
        EXPECT_NEAR(box(*cell).Width(), 33, 1);
        EXPECT_NEAR(box(*cell).Height(), 66, 1);
    }

    // The flag blocks even a direct call to rotateDegrees, so the corners are compared exactly,
    // without the tolerance used above.
    grid.setFlags(MDrawObject::kNoRotate);
    const auto turned = cellCorners(grid);
    grid.rotateDegrees(45);
    EXPECT_EQ(cellCorners(grid), turned);
}

TEST(RegularGrid, SavedAndLoadedItHasTheSameCells)
{
    MGridLine grid(CPoint(0, 0), CPoint(200, 100), 3, 3);
    // The move and the rotation come before saving so that the record has to carry both; an
    // untouched grid would load correctly even if they were lost.
    grid.moveBy(CPoint(0, 0), CPoint(7, 9));
    grid.setPivot(nullptr);
    grid.rotateDegrees(30);
    grid.setPenColor(RGB(0, 128, 255));
    grid.setText("spots");
    // Kept for two uses: searching for the class record, and comparing with what the loaded grid
    // writes.
    const std::string bytes = write(grid);
    // The class record carries schema 11.
    const std::string classRecord = std::string("\xFF\xFF\x0B\x00\x09\x00", 6) + "MGridLine";
    // The explicit length 6 matters because the prefix holds zero bytes, at which a plain C string
    // would stop. Its last two bytes are the length of the class name, 9.
    EXPECT_NE(bytes.find(classRecord), std::string::npos);

    ObjectList list = readList(bytes);
    ASSERT_EQ(list.size(), 1u);
    auto* loaded = dynamic_cast<MGridLine*>(list[0].get());
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->getColumns(), 3);
    EXPECT_EQ(loaded->getRows(), 3);
    EXPECT_EQ(loaded->getText(), "spots");
    EXPECT_EQ(cellCorners(*loaded), cellCorners(grid));
    EXPECT_EQ(box(*loaded), box(grid));
    // Comparing inside EXPECT_TRUE keeps the binary text out of a failure message.
    EXPECT_TRUE(write(*loaded) == bytes) << "written again, the record is unchanged";

    // A copy is an unrotated grid over the other's box, with the same divisions.
    MGridLine straight(CPoint(0, 0), CPoint(200, 100), 3, 3);
    // Moved but not rotated, since the copy is rebuilt from the box alone: a rotated source would
    // have cells the copy cannot match.
    straight.moveBy(CPoint(0, 0), CPoint(7, 9));
    auto copy = MDrawObject::clone(&straight);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(box(*copy), box(straight));
    EXPECT_EQ(cellCorners(static_cast<MGridLine&>(*copy)), cellCorners(straight));
}

std::string fixture(const std::string& name)
{
    // Binary mode keeps the bytes free of newline translation. A file that cannot be opened gives
    // an empty string here, so the failure appears only where the caller reads the list.
    std::ifstream in(std::string(CORVEX_TEST_DATA) + "/" + name, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(RegularGrid, FixturesFromTheTablesLoadIntoTheirCells)
{
    ObjectList list = readList(fixture("regular_grid.dox"));
    ASSERT_EQ(list.size(), 1u);
    auto* grid = dynamic_cast<MGridLine*>(list[0].get());
    ASSERT_NE(grid, nullptr);
    EXPECT_EQ(grid->getName(), "RegularGrid001");
    // Built with the corners the fixture is expected to hold, so the loaded cells are checked
    // against the constructor's own arithmetic.
    MGridLine made(CPoint(0, 0), CPoint(200, 100), 3, 3);
    EXPECT_EQ(cellCorners(*grid), cellCorners(made));

    // Inside a group, beside a nested group that holds a deformable grid.
    list = readList(fixture("group_of_grids.dox"));
    ASSERT_EQ(list.size(), 1u);
    auto* group = dynamic_cast<MGroup*>(list[0].get());
    ASSERT_NE(group, nullptr);
    ASSERT_EQ(group->members().size(), 2u);
    auto* member = dynamic_cast<MGridLine*>(group->members()[0].get());
    ASSERT_NE(member, nullptr);
    ASSERT_EQ(member->cells().size(), 4u);
    // With two rows per column, index 3 is column 1, row 1, so the cell of 50 x 25 starts at (50,
    // 25).
    EXPECT_EQ(box(*member->cells()[3]), CRect(50, 25, 100, 50));
    auto* nested = dynamic_cast<MGroup*>(group->members()[1].get());
    ASSERT_NE(nested, nullptr);
    ASSERT_EQ(nested->members().size(), 1u);
    EXPECT_EQ(nested->members()[0]->getType(), 1008);
}

TEST(RegularGrid, RecordsOfTheOlderSchemaReadAsEmptyGrids)
{
    // Array header with count 2, then a grid class record of schema 10 with no body behind it. The
    // count must cover the rectangle appended below, or the reader would stop after the grid.
    std::string bytes = std::string("\xFF\xFF\x00\x00\x08\x00", 6) + "CObArray" + std::string("\x02\x00", 2) +
                        std::string("\xFF\xFF\x0A\x00\x09\x00", 6) + "MGridLine";
    // A rectangle after it still reads: the old record really held nothing.
    MRect rect(CPoint(1, 2), CPoint(30, 40));
    const std::string rectFile = write(rect);
    const std::string arrayHead =
        std::string("\xFF\xFF\x00\x00\x08\x00", 6) + "CObArray" + std::string("\x01\x00", 2);
    // The header is checked before it is cut off by length; if the format changed, substr would
    // silently cut in the wrong place.
    ASSERT_EQ(rectFile.rfind(arrayHead, 0), 0u);
    // The rectangle's class and object indices move by the grid's class and object.
    std::string rectRecord = rectFile.substr(arrayHead.size());
    bytes += rectRecord;
    ObjectList list = readList(bytes);
    ASSERT_EQ(list.size(), 2u);
    auto* grid = dynamic_cast<MGridLine*>(list[0].get());
    ASSERT_NE(grid, nullptr);
    EXPECT_TRUE(grid->cells().empty());
    EXPECT_EQ(box(*list[1]), CRect(1, 2, 30, 40));
}

TEST(RegularGrid, RecordsThatCannotBeMadeAreRefused)
{
    struct Case {
        const char* what;
        int columns;
        int rows;
        const char* frameClass;
    };
    const Case cases[] = {
        {"no columns", 0, 3, nullptr},
        {"no rows", 3, 0, nullptr},
        {"negative rows", 3, -2, nullptr},
        {"more columns than can be made", 1000, 3, nullptr},
        {"a frame of another class", 3, 3, "MEllipse"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Built with valid divisions, because the bad counts are meant for the reader: the setters
        // put them into the record without the constructor seeing them.
        MGridLine grid(CPoint(0, 0), CPoint(90, 90), 3, 3);
        grid.setColumns(c.columns);
        grid.setRows(c.rows);
        std::string bytes = write(grid);
        if (c.frameClass) {
            // The search includes the two length bytes, so the 7 bytes replaced are the length and
            // the name together, and the new length 8 fits MEllipse.
            const auto at = bytes.find(std::string("\x05\x00", 2) + "MRect");
            ASSERT_NE(at, std::string::npos);
            // Same length is not needed: the class record carries its length.
            bytes.replace(at, 7, std::string("\x08\x00", 2) + c.frameClass);
        }
        EXPECT_THROW(readList(bytes), drawobj::ObjectFileError);
    }
    // A null frame.
    MGridLine grid(CPoint(0, 0), CPoint(90, 90), 3, 3);
    std::string bytes = write(grid);
    const auto at = bytes.find(std::string("\xFF\xFF\x0A\x00\x05\x00", 6) + "MRect");
    ASSERT_NE(at, std::string::npos);
    // Everything from the frame's class record to the end goes, as the frame is the last part of
    // the record; two zero bytes stand for a null object.
    bytes.replace(at, bytes.size() - at, std::string("\x00\x00", 2));
    EXPECT_THROW(readList(bytes), drawobj::ObjectFileError);
}

TEST(RegularGrid, DrawsEveryCellWithItsPenAndOnlyTheFrameAsOutline)
{
    // Each cell is 60 / 3 = 20 by 40 / 2 = 20, which gives the first cell's corners looked for
    // below.
    MGridLine grid(CPoint(0, 0), CPoint(60, 40), 3, 2);
    grid.setPenSize(3);
    grid.setPenColor(RGB(0, 0, 255));
    CRecordingDC dc;
    grid.draw(&dc, 1, 0);
    const std::size_t shapes = dc.records().size();
    // Only a lower bound, since a selected grid may record more than its six cells.
    EXPECT_GE(shapes, 6u);
    // A cell may be recorded under either verb, so the two counts are added; a sum of 1 also shows
    // that the cell is not drawn twice.
    EXPECT_EQ(countStarting(dc, "polygon 0,0 20,0 20,20 0,20") +
                  countStarting(dc, "polyline 0,0 20,0 20,20 0,20"),
              1u);
    for (const std::string& r : dc.records())
        if (r.rfind("poly", 0) == 0) {
            // The pen is written as style, width and colour, so the cells must have taken over
            // both the size and the colour set on the grid.
            EXPECT_NE(r.find("pen=0/3/#0000ff"), std::string::npos) << r;
        }

    // Records accumulate from one draw to the next, so each count needs an emptied context.
    dc.clear();
    grid.draw(&dc, 0, 1);
    EXPECT_EQ(countStarting(dc, "poly"), 1u) << "the outline is the frame alone";

    dc.clear();
    // Hiding the grid reaches its cells too, and the box turns empty, so it can be neither drawn
    // nor hit until it is shown again.
    grid.setVisible(0);
    EXPECT_EQ(box(grid), CRect());
    grid.draw(&dc, 0, 0);
    EXPECT_TRUE(dc.records().empty());
    for (const auto& cell : grid.cells())
        EXPECT_FALSE(cell->isVisible());
    EXPECT_EQ(grid.hitTest(CPoint(10, 10)), 0);
    grid.setVisible(1);
    EXPECT_EQ(grid.hitTest(CPoint(10, 10)), 1);
    EXPECT_EQ(grid.hitTest(CPoint(60, 10)), 0) << "the right edge is outside";
}

TEST(RegularGrid, ExportRecordCountsLinesAndHoldsTheFrame)
{
    MGridLine grid(CPoint(0, 0), CPoint(60, 40), 3, 2);
    // 240 bytes of fixed fields, then 8 bytes for each of the frame's four points.
    std::vector<std::byte> record(240 + 8 * 4);
    ASSERT_TRUE(grid.exportRecord(record));
    // Puts together four bytes with the lowest first, whatever the byte order of the machine: 3C
    // 00 00 00 reads as 60.
    auto i32 = [&](std::size_t at) {
        std::uint32_t v = 0;
        for (int k = 3; k >= 0; --k)
            v = (v << 8) | static_cast<std::uint32_t>(record[at + static_cast<std::size_t>(k)]);
        return static_cast<std::int32_t>(v);
    };
    // Lines are counted, not cells: 3 columns have 4 lines and 2 rows have 3.
    EXPECT_EQ(i32(68), 4);
    EXPECT_EQ(i32(72), 3);
    EXPECT_EQ(i32(176), 1009);
    EXPECT_EQ(i32(184), 4);
    // Offset 16 past the header is the third point, with x and then y: the corner (60, 40)
    // opposite the origin.
    EXPECT_EQ(i32(240 + 16), 60);
    EXPECT_EQ(i32(244 + 16), 40);
    EXPECT_EQ(grid.getColumns(), 3) << "the counts are the grid's again";
}

TEST(GridDrawing, LinesWithTheGridsPenAndTheOutlineOfThePickedLine)
{
    // Cells of 30 x 30 give a lattice of 4 by 3 points, so a column line has three points and a
    // row line four.
    MGrid grid(CPoint(0, 0), CPoint(90, 60), 3, 2, nullptr);
    grid.setPenSize(2);
    grid.setPenColor(RGB(255, 0, 0));
    CRecordingDC dc;
    grid.draw(&dc, 0, 0);
    // Four column lines and three row lines through the lattice.
    EXPECT_EQ(countStarting(dc, "polyline 0,0 0,30 0,60"), 1u);
    EXPECT_EQ(countStarting(dc, "polyline 90,0 90,30 90,60"), 1u);
    EXPECT_EQ(countStarting(dc, "polyline 0,30 30,30 60,30 90,30"), 1u);
    // The total of 4 + 3 rules out lines beyond those expected, which the single checks above
    // would miss.
    EXPECT_EQ(countStarting(dc, "polyline"), 7u);
    for (const std::string& r : dc.records())
        if (r.rfind("polyline", 0) == 0) {
            EXPECT_NE(r.find("pen=0/2/#ff0000"), std::string::npos) << r;
        }

    // Selected: four handles at the corners of the box.
    dc.clear();
    grid.draw(&dc, 1, 0);
    // The prefix also matches records that begin with rectangle.
    EXPECT_EQ(countStarting(dc, "rect"), 4u);

    // Dragging a picked column line outlines it and every row line.
    ASSERT_EQ(grid.hitTest(CPoint(30, 15)), 1);
    ASSERT_EQ(grid.pickedColumn(), 1);
    ASSERT_EQ(grid.pickedRow(), -1);
    dc.clear();
    grid.draw(&dc, 0, 1);
    // The picked column line, plus the three row lines that cross it and bend with it.
    EXPECT_EQ(countStarting(dc, "polyline"), 1u + 3u);

    dc.clear();
    grid.setVisible(0);
    grid.draw(&dc, 0, 0);
    EXPECT_TRUE(dc.records().empty());
}

} // namespace
