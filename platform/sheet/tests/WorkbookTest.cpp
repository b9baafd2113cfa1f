// WorkbookTest.cpp -- workbooks read back by an independent reader (openpyxl), and the older file
// kept when a save fails.
#include <sheet/Workbook.h>

#include <os/FileIo.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

namespace sheet {
namespace {

// Prints each cell of every sheet as sheet, coordinate, Python type and value.
constexpr const char* kDump = R"(
import sys, openpyxl
book = openpyxl.load_workbook(sys.argv[1])
for ws in book.worksheets:
    for row in ws.iter_rows():
        for c in row:
            if c.value is not None:
                print(ws.title, c.coordinate, type(c.value).__name__, repr(c.value))
)";

// Uses EXPECT because gtest's ASSERT macros need a function returning void. When the script fails,
// the failure is recorded and the caller still compares whatever output was captured.
std::string dump(const testkit::TempRoot& root, const std::filesystem::path& book)
{
    testkit::writeFile(root / "dump.py", kDump);
    std::string out;
    EXPECT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + (root / "dump.py").string() + " " +
                                   book.string(),
                               &out),
              0);
    return out;
}

// The import alone decides: exit status 0 means the module loaded. Python's traceback is thrown
// away, since a missing module leads to a skip and not to a failure.
bool haveReader()
{
    return testkit::runTool(std::string(testkit::kPython) + " -c 'import openpyxl' 2>/dev/null", nullptr) ==
           0;
}

TEST(Workbook, CellsReadBackByAnIndependentReader)
{
    if (!haveReader())
        GTEST_SKIP() << "openpyxl is not installed";
    testkit::TempRoot root;
    Workbook book;
    Worksheet& sheet = book.addWorksheet();
    EXPECT_EQ(sheet.name(), "Sheet1");
    EXPECT_TRUE(sheet.setCell(1, 1, std::string("CHEMISTRY.NAME")));
    EXPECT_TRUE(sheet.setCell(2, 1, std::string("Big Dye \xC3\xA9")));
    EXPECT_TRUE(sheet.setCell(1, 2, std::string("FLAGS")));
    // Must come back as a Python bool and not as the number 1, which is why the dump prints the
    // type too.
    EXPECT_TRUE(sheet.setCell(2, 2, true));
    EXPECT_TRUE(sheet.setCell(3, 2, 12.0));
    EXPECT_TRUE(sheet.setCell(4, 2, 0.25));
    EXPECT_TRUE(sheet.setCell(5, 2, std::string("gone")));
    EXPECT_TRUE(sheet.setCell(5, 2, Cell{})) << "an empty cell clears the place";
    EXPECT_TRUE(sheet.setCell(kMaxRows, kMaxColumns, 1.0));
    // Clearing the far corner also keeps the dump short, as iter_rows walks the full rectangle up
    // to the last used row and column.
    EXPECT_TRUE(sheet.setCell(kMaxRows, kMaxColumns, Cell{})) << "the last cell exists";
    // Rows and columns count from 1, so 0 and one past the limit are tried for each of them.
    for (auto [row, column] : {std::pair{0u, 1u}, {1u, 0u}, {kMaxRows + 1, 1u}, {1u, kMaxColumns + 1}})
        EXPECT_FALSE(sheet.setCell(row, column, 1.0)) << row << "," << column;
    // Nobody names this sheet, and the dump expects it as "Sheet2".
    book.addWorksheet().setCell(1, 1, std::string("second"));

    const auto path = root / "out.xlsx";
    std::string error;
    ASSERT_TRUE(book.saveAs(path, &error)) << error;
    // openpyxl gives an int only for a number written without a point or exponent, so 12.0 has to
    // be saved as 12. The cleared B5 must not show up.
    EXPECT_EQ(dump(root, path), "Sheet1 A1 str 'CHEMISTRY.NAME'\n"
                                "Sheet1 B1 str 'FLAGS'\n"
                                "Sheet1 A2 str 'Big Dye \xC3\xA9'\n"
                                "Sheet1 B2 bool True\n"
                                "Sheet1 B3 int 12\n"
                                "Sheet1 B4 float 0.25\n"
                                "Sheet2 A1 str 'second'\n");
}

TEST(Workbook, AFailedSaveKeepsTheOlderFile)
{
    testkit::TempRoot root;
    const auto path = root / "keep.xlsx";
    testkit::writeFile(path, "older");
    Workbook book;
    book.addWorksheet().setCell(1, 1, 3.0);

    // Armed after "older" is on disk and disarmed right after the save, so that neither the setup
    // nor the later saves run into the fault.
    os::testing::armWriteFault({"keep.xlsx", 0, 100, ENOSPC});
    std::string error;
    EXPECT_FALSE(book.saveAs(path, &error));
    os::testing::disarmWriteFault();
    // The reason has to reach the caller: the system's text for ENOSPC speaks of no space left.
    EXPECT_NE(error.find("space"), std::string::npos) << error;
    EXPECT_EQ(testkit::readFile(path), "older");

    // The folder "missing" is never made, so the save has nowhere to put its file.
    EXPECT_FALSE(book.saveAs(root / "missing" / "x.xlsx", &error));
    EXPECT_FALSE(error.empty());
    // With the fault gone, the same path can be replaced. The workbook has no sheets, yet the file
    // must begin with "PK", the mark of a ZIP archive.
    ASSERT_TRUE(Workbook().saveAs(path, &error)) << error;
    EXPECT_EQ(testkit::readFile(path).substr(0, 2), "PK") << "an empty workbook is still a workbook";
}

} // namespace
} // namespace sheet
