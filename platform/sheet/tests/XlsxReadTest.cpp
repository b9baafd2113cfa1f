// XlsxReadTest.cpp -- workbooks read back: our own files, files an independent writer made
// (openpyxl, and parts packed by Python's zipfile as other spreadsheet programs write them), and
// damaged files refused with a reason and nothing read.
#include <sheet/XlsxRead.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace sheet {
namespace {

// Guards only the part that needs openpyxl; zipfile belongs to Python's standard library and needs
// no such check.
bool haveOpenpyxl()
{
    return testkit::runTool(std::string(testkit::kPython) + " -c 'import openpyxl' 2>/dev/null", nullptr) ==
           0;
}

// Runs `script` with `out` as its sys.argv[1]. Error output is joined to the normal output so that
// a Python traceback appears in the failure message. A failed ASSERT leaves only this helper, and
// the calling test goes on to read a file that may not exist.
void runPython(const testkit::TempRoot& root, const std::string& script, const std::filesystem::path& out)
{
    testkit::writeFile(root / "make.py", script);
    std::string output;
    ASSERT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + (root / "make.py").string() + " " +
                                   out.string() + " 2>&1",
                               &output),
              0)
        << output;
}

// Reading must yield exactly one worksheet, even from a file that holds several. Any other count
// gives an empty sheet named "none", so the caller's comparison with its expected cells fails too
// instead of indexing a sheet that is not there.
Worksheet readFirst(const std::filesystem::path& path)
{
    Workbook book;
    std::string error;
    EXPECT_TRUE(readXlsxFile(path, book, &error)) << error;
    return book.worksheetCount() == 1 ? book.worksheet(0) : Worksheet("none");
}

TEST(XlsxRead, OwnWorkbookComesBackCellForCell)
{
    testkit::TempRoot root;
    Workbook book;
    Worksheet& sheet = book.addWorksheet();
    sheet.setCell(1, 1, std::string("Peak #"));
    // Markup characters and a two-byte UTF-8 letter, which must survive being written to XML and
    // read again.
    sheet.setCell(1, 2, std::string("Area \xC3\xA9 <&>"));
    sheet.setCell(2, 1, 1.0);
    sheet.setCell(2, 2, 1234.5678);
    sheet.setCell(3, 3, true);
    // A column with two letters: A is 1 and B is 2, so AB is 1 * 26 + 2 = 28. The gap after row 3
    // must come back as a gap.
    sheet.setCell(40, 28, -0.125); // AB40
    // Must not appear in the result, as only the first sheet is read.
    book.addWorksheet().setCell(1, 1, std::string("second sheet"));
    ASSERT_TRUE(book.saveAs(root / "own.xlsx"));
    EXPECT_EQ(readFirst(root / "own.xlsx").cells(), sheet.cells());
}

TEST(XlsxRead, WorkbooksOfOtherWritersAreRead)
{
    testkit::TempRoot root;
    // Parts as other programs write them: prefixed element names, the first sheet found through
    // the relations, inline and rich texts with reading aids, cells without references, cached
    // formula values and error values.
    runPython(root, R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], 'w', zipfile.ZIP_DEFLATED)
ns = 'xmlns:x="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"'
z.writestr('xl/workbook.xml', '<x:workbook %s><x:sheets><x:sheet name="Edited" sheetId="7" r:id="rId9"/><x:sheet name="Other" sheetId="1" r:id="rId1"/></x:sheets></x:workbook>' % ns)
z.writestr('xl/_rels/workbook.xml.rels', '<Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Target="worksheets/sheet1.xml"/><Relationship Id="rId9" Target="/xl/worksheets/edited.xml"/></Relationships>')
z.writestr('xl/sharedStrings.xml', '<x:sst %s><x:si><x:t>Lane</x:t></x:si><x:si><x:r><x:t>Ba</x:t></x:r><x:r><x:t>nd</x:t></x:r><x:rPh><x:t>no</x:t></x:rPh></x:si></x:sst>' % ns)
z.writestr('xl/worksheets/sheet1.xml', '<x:worksheet %s><x:sheetData><x:row r="1"><x:c r="A1"><x:v>99</x:v></x:c></x:row></x:sheetData></x:worksheet>' % ns)
z.writestr('xl/worksheets/edited.xml', '<x:worksheet %s><x:sheetData>'
  '<x:row r="2"><x:c r="B2" t="s"><x:v>1</x:v></x:c><x:c t="s"><x:v>0</x:v></x:c><x:c><x:v>2.5E3</x:v></x:c></x:row>'
  '<x:row r="3"><x:c r="A3" t="inlineStr"><x:is><x:t>typed </x:t><x:rPh><x:t>aid</x:t></x:rPh></x:is></x:c>'
  '<x:c r="B3" t="b"><x:v>0</x:v></x:c><x:c r="C3"><x:f>B2*2</x:f><x:v>5000</x:v></x:c>'
  '<x:c r="D3" t="e"><x:v>#DIV/0!</x:v></x:c><x:c r="E3" s="1"/><x:c r="F3" t="str"><x:f>A3</x:f><x:v>typed </x:v></x:c></x:row>'
  '</x:sheetData></x:worksheet>' % ns)
z.close()
)",
              root / "other.xlsx");
    const Worksheet sheet = readFirst(root / "other.xlsx");
    // The first listed sheet has rId9, which leads to edited.xml, so the 99 in sheet1.xml must not
    // appear. Shared text 1 joins the runs "Ba" and "nd" and leaves out the reading aid "no". The
    // two cells after B2 have no reference and take the next columns, C and D. C3 gives its cached
    // 5000 and not its formula, and E3, which has only a style, gives no cell.
    const std::map<std::pair<std::uint32_t, std::uint32_t>, Cell> expected{
        {{2, 2}, std::string("Band")},
        {{2, 3}, std::string("Lane")},
        {{2, 4}, 2500.0},
        {{3, 1}, std::string("typed ")},
        {{3, 2}, false},
        {{3, 3}, 5000.0},
        {{3, 4}, std::string("#DIV/0!")},
        {{3, 6}, std::string("typed ")},
    };
    EXPECT_EQ(sheet.cells(), expected);

    // The hand-packed workbook has been checked by now, so a skip loses only the openpyxl half.
    if (!haveOpenpyxl())
        GTEST_SKIP() << "openpyxl is not installed";
    runPython(root, R"(
import sys, openpyxl
book = openpyxl.Workbook()
ws = book.active
ws.title = 'Report'
ws['A1'] = 'Peak #'
ws['B1'] = 'Area'
ws['A2'] = 1
ws['B2'] = 12.75
ws['C2'] = True
ws['D5'] = 'edited \u00e9'
book.create_sheet('Later')['A1'] = 'not read'
book.save(sys.argv[1])
)",
              root / "openpyxl.xlsx");
    const std::map<std::pair<std::uint32_t, std::uint32_t>, Cell> saved{
        {{1, 1}, std::string("Peak #")},
        {{1, 2}, std::string("Area")},
        {{2, 1}, 1.0},
        {{2, 2}, 12.75},
        {{2, 3}, true},
        {{5, 4}, std::string("edited \xC3\xA9")},
    };
    EXPECT_EQ(readFirst(root / "openpyxl.xlsx").cells(), saved);
}

// The central directory entry of `name` in `bytes`, found by its signature and name.
std::size_t directoryEntry(const std::string& bytes, const std::string& name)
{
    // A central directory entry has 46 fixed bytes before its name, hence the comparison at + 46.
    // The search resumes 4 bytes on, just past the signature it has found.
    for (std::size_t at = bytes.find("PK\x01\x02"); at != std::string::npos;
         at = bytes.find("PK\x01\x02", at + 4))
        if (bytes.compare(at + 46, name.size(), name) == 0)
            return at;
    // The failure is recorded, but the caller still gets an offset and patches bytes at the start
    // of the file.
    ADD_FAILURE() << name << " is not in the archive";
    return 0;
}

TEST(XlsxRead, DamagedFilesAreRefusedWithAReasonAndNothingRead)
{
    testkit::TempRoot root;
    Workbook own;
    own.addWorksheet().setCell(1, 1, std::string("kept"));
    ASSERT_TRUE(own.saveAs(root / "good.xlsx"));
    const std::string good = testkit::readFile(root / "good.xlsx");
    const std::string sheetPart = "xl/worksheets/sheet1.xml";

    // Returns a copy of the good file with four bytes of the sheet part's directory entry
    // overwritten, lowest byte first: 0x12345678 is stored as 78 56 34 12. `good` itself stays
    // whole for the next case.
    const auto patched = [&](std::size_t offset, std::uint32_t value) {
        std::string bytes = good;
        const std::size_t at = directoryEntry(bytes, sheetPart) + offset;
        for (int i = 0; i < 4; ++i)
            bytes[at + static_cast<std::size_t>(i)] = static_cast<char>((value >> (8 * i)) & 0xff);
        return bytes;
    };
    struct Case {
        const char* what;
        std::string bytes;
        const char* reason;
    };
    // In a directory entry, offset 16 holds the CRC-32, 24 the unpacked size and 42 the position
    // of the part's local header. Each patch spoils one field, so each case reaches a different
    // check. Half a workbook has lost the directory at the end of the archive, so it is no longer
    // recognised at all.
    const Case cases[] = {
        {"tab-separated text", "Peak #\tArea\n1\t2\n", "not a workbook"},
        {"the first half of a workbook", good.substr(0, good.size() / 2), "not a workbook"},
        {"a changed checksum", patched(16, 0x12345678), "checksum"},
        {"a part claiming a huge size", patched(24, 0x7fffffff), "too large"},
        {"a part claiming a small size", patched(24, 3), "does not unpack"},
        {"a part starting past the end", patched(42, 0x7ffffff0), "damaged"},
    };
    for (const Case& c : cases) {
        testkit::writeFile(root / "bad.xlsx", c.bytes);
        // A new workbook for each case, so a count of 0 below shows that this read added nothing.
        Workbook book;
        std::string error;
        EXPECT_FALSE(readXlsxFile(root / "bad.xlsx", book, &error)) << c.what;
        EXPECT_NE(error.find(c.reason), std::string::npos) << c.what << ": " << error;
        EXPECT_EQ(book.worksheetCount(), 0U) << c.what;
    }

    // A cell naming a shared text that is not there, a reference past the sheet's last column.
    for (const char* cell : {R"(<c r="A1" t="s"><v>5</v></c>)", R"(<c r="XFE1"><v>1</v></c>)"}) {
        // The archive has no shared texts, so index 5 names nothing. XFE is 24 * 676 + 6 * 26 + 5
        // = 16385, one column past XFD.
        runPython(root,
                  std::string(R"(
import sys, zipfile
z = zipfile.ZipFile(sys.argv[1], 'w')
z.writestr('xl/workbook.xml', '<workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheets><sheet name="S" sheetId="1"/></sheets></workbook>')
z.writestr('xl/worksheets/sheet1.xml', '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData><row r="1">)") +
                      cell + R"(</row></sheetData></worksheet>')
z.close()
)",
                  root / "cell.xlsx");
        Workbook book;
        std::string error;
        EXPECT_FALSE(readXlsxFile(root / "cell.xlsx", book, &error)) << cell;
        EXPECT_NE(error.find("damaged"), std::string::npos) << error;
    }
    Workbook book;
    std::string error;
    // A file that is absent gets a reason of its own, distinct from those for files with bad
    // contents.
    EXPECT_FALSE(readXlsxFile(root / "missing.xlsx", book, &error));
    EXPECT_NE(error.find("cannot read"), std::string::npos) << error;
}

} // namespace
} // namespace sheet
