// TabTextTest.cpp -- fields typed as a spreadsheet types them, lines and tabs placed into cells, the
// limits of a sheet, and a report read into a workbook and read back by openpyxl.
#include <sheet/TabText.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <clocale>

namespace sheet {
namespace {

// Each case compares the whole Cell, so both the kind and the value must match. Blanks around a
// number are dropped, while a field that stays text keeps its blanks, as " B V" and the field of
// two spaces show.
TEST(TabText, AFieldIsANumberOnlyWhenItIsWhollyOne)
{
    // The decimal point never follows the locale.
    const char* const before = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string that the returned pointer
    // refers to.
    const std::string saved = before ? before : "C";
    // Under a decimal comma, a parser that followed the locale would take "1,5" as 1.5 and stop at
    // the point in "  12.500".
    std::setlocale(LC_NUMERIC, "de_DE.UTF-8");
    const struct {
        const char* field;
        Cell cell;
    } cases[] = {
        {"", Cell{}},
        {"12", 12.0},
        {"  12.500", 12.5},
        {"3.0  ", 3.0},
        {"-4e2", -400.0},
        {"+7", 7.0},
        {".5", 0.5},
        {"1,5", std::string("1,5")},
        {"12 3", std::string("12 3")},
        {"12abc", std::string("12abc")},
        {"  ", std::string("  ")},
        {"+-3", std::string("+-3")},
        {"--3", std::string("--3")},
        {"nan", std::string("nan")},
        {"inf", std::string("inf")},
        {"1e999", std::string("1e999")},
        {"0x10", std::string("0x10")},
        {" B V", std::string(" B V")},
    };
    for (const auto& c : cases)
        EXPECT_EQ(fieldCell(c.field), c.cell) << '"' << c.field << '"';
    // The locale belongs to the whole process, so it is put back for the tests that run after this
    // one.
    std::setlocale(LC_NUMERIC, saved.c_str());
}

TEST(TabText, LinesAndTabsPlaceTheCells)
{
    Worksheet sheet("Sheet1");
    // A cell far outside the new text, which would survive if reading merged into the sheet
    // instead of replacing it.
    sheet.setCell(9, 9, 1.0);
    // The empty third line still counts as a row, so "last" lands in row 4, and its leading tab
    // moves it to column 2. It needs no closing newline.
    ASSERT_TRUE(readTabText("Peak\tArea\r\n1\t\t2.5\n\n\tlast", sheet));
    // Empty fields leave no entry: (2, 2) between the two tabs and (4, 1) before "last" are
    // absent.
    const std::map<std::pair<std::uint32_t, std::uint32_t>, Cell> expected{
        {{1, 1}, std::string("Peak")}, {{1, 2}, std::string("Area")}, {{2, 1}, 1.0}, {{2, 3}, 2.5},
        {{4, 2}, std::string("last")},
    };
    EXPECT_EQ(sheet.cells(), expected) << "the sheet's older cells go";
    ASSERT_TRUE(readTabText("", sheet));
    EXPECT_TRUE(sheet.cells().empty());
}

TEST(TabText, TextLargerThanASheetIsRefusedAndChangesNothing)
{
    Worksheet sheet("Sheet1");
    sheet.setCell(1, 1, std::string("kept"));
    std::string error;
    // kMaxColumns tabs separate kMaxColumns + 1 fields, so the line is one too wide even though
    // every field is empty.
    EXPECT_FALSE(readTabText(std::string(kMaxColumns, '\t'), sheet, &error));
    EXPECT_NE(error.find("fields"), std::string::npos) << error;
    // One tab fewer puts the "x" exactly in the last column, which is still allowed.
    ASSERT_TRUE(readTabText(std::string(kMaxColumns - 1, '\t') + "x", sheet));
    EXPECT_EQ(sheet.cell(1, kMaxColumns), Cell(std::string("x")));

    // Set again because the successful read above replaced the first one.
    sheet.setCell(1, 1, std::string("kept"));
    // After kMaxRows newlines the "x" stands on row kMaxRows + 1.
    EXPECT_FALSE(readTabText(std::string(kMaxRows, '\n') + "x", sheet, &error));
    EXPECT_NE(error.find("rows"), std::string::npos) << error;
    EXPECT_EQ(sheet.cell(1, 1), Cell(std::string("kept")));
}

TEST(TabText, AReportFileReadsBackThroughAnIndependentReader)
{
    testkit::TempRoot root;
    Workbook book;
    std::string error;
    EXPECT_FALSE(readTabFile(root / "missing.XLS", book, &error));
    EXPECT_NE(error.find("missing.XLS"), std::string::npos) << error;
    EXPECT_EQ(book.worksheetCount(), 0u);

    testkit::writeFile(root / "report.XLS", "Peak\tArea\tSep\n1\t  12.500\tB V\n2\t-0.25\t\n");
    ASSERT_TRUE(readTabFile(root / "report.XLS", book, &error)) << error;
    ASSERT_TRUE(book.saveAs(root / "report.xlsx", &error)) << error;
    // Asked only here, so that reading and saving are checked even without openpyxl.
    if (testkit::runTool(std::string(testkit::kPython) + " -c 'import openpyxl' 2>/dev/null", nullptr) != 0)
        GTEST_SKIP() << "openpyxl is not installed";
    std::string out;
    ASSERT_EQ(testkit::runTool(
                  std::string(testkit::kPython) +
                      " -c 'import sys, openpyxl\n"
                      "for r in openpyxl.load_workbook(sys.argv[1]).active.iter_rows(values_only=True): "
                      "print(repr(r))' " +
                      (root / "report.xlsx").string(),
                  &out),
              0);
    // The padded "12.500" arrives as a number, and the empty last field of the third line as None.
    EXPECT_EQ(out, "('Peak', 'Area', 'Sep')\n(1, 12.5, 'B V')\n(2, -0.25, None)\n");
}

} // namespace
} // namespace sheet
