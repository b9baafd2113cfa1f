// SpreadsheetReportTest.cpp -- the volume and area reports as spreadsheet documents: their cells
// read back by openpyxl against the report text, the temporary files that never outlive a report,
// the failure messages, and the close question of a report document.
#include <reports/AreaReportOutput.h>
#include <reports/CVolumeReport.h>
#include <reports/ReportTempFile.h>
#include <reports/SpreadsheetReport.h>
#include <reports/WorkbookOpener.h>

#include "ProfileFixture.h"

#include <ui/MessageBox.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <variant>
#include <vector>

namespace {

namespace fs = std::filesystem;

/// The program's report documents, without windows.
class Documents : public reports::ReportDocuments {
public:
    // Each document is held through a unique_ptr, so the raw pointers handed out stay valid when
    // the vector grows.
    CExcelDoc* CreateNewDocument() override { return docs.emplace_back(std::make_unique<CExcelDoc>()).get(); }
    // Counts the document just created too, because makeSpreadsheetReport asks for the count after
    // CreateNewDocument.
    int GetDocumentCount() const override { return static_cast<int>(docs.size()); }
    void ShowDocument(CExcelDoc* doc) override { shown.push_back(doc); }

    std::vector<std::unique_ptr<CExcelDoc>> docs;
    std::vector<CExcelDoc*> shown;
};

/// A private temporary folder, the test's report documents and message boxes.
class Reports : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* old = std::getenv("TMPDIR");
        // Copied before setenv is called, as that may invalidate the pointer from getenv. m_hadTmp
        // keeps an unset TMPDIR apart from an empty one, so that TearDown can restore either.
        m_oldTmp = old ? old : "";
        m_hadTmp = old != nullptr;
        // The folder must exist before a report is made; the tests that want a failure point
        // TMPDIR at "not-there" instead.
        fs::create_directories(tmp);
        ::setenv("TMPDIR", tmp.c_str(), 1);
        reports::setReportDocuments(&documents);
        // Records the text and type of each box and replies with the current `answer`, so no test
        // waits for a user.
        m_oldBox = ui::setMessageBoxHandler([this](std::string_view text, unsigned type) {
            boxes.emplace_back(text);
            types.push_back(type);
            return answer;
        });
    }
    void TearDown() override
    {
        ui::setMessageBoxHandler(m_oldBox);
        reports::setReportDocuments(nullptr);
        if (m_hadTmp)
            ::setenv("TMPDIR", m_oldTmp.c_str(), 1);
        else
            ::unsetenv("TMPDIR");
        CImageLineData::m_GraphParam = CGrParam();
    }
    // The names still in the private temporary folder; empty once each ReportTempFile made there
    // is gone.
    std::vector<std::string> leftovers() const
    {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(tmp))
            out.push_back(e.path().filename().string());
        return out;
    }
    /// Whether the workbook's cells equal the fields of `text`: openpyxl reads the saved book, a
    /// field that is a number after trimming must come back as that number, any other as itself.
    void expectCellsAreTheText(const sheet::Workbook& book, const std::string& text)
    {
        // The skip returns from this helper only, and the test then goes on in its caller, so the
        // tests call it as their last step.
        if (testkit::runTool(std::string(testkit::kPython) + " -c 'import openpyxl' 2>/dev/null", nullptr) !=
            0)
            GTEST_SKIP() << "openpyxl is not installed";
        std::string error;
        ASSERT_TRUE(book.saveAs(root / "book.xlsx", &error)) << error;
        testkit::writeFile(root / "report.txt", text);
        // The script walks the text and looks up each cell by row and column, counted from 1. The
        // field "12.5" must be read as the number 12.5, "lane 1" as that string, and an empty
        // field as no cell value.
        testkit::writeFile(root / "check.py", R"(
import sys, openpyxl
ws = openpyxl.load_workbook(sys.argv[1]).active
lines = open(sys.argv[2]).read().split("\n")
if lines[-1] == "": lines.pop()
bad = 0
for r, line in enumerate(lines, 1):
    for c, field in enumerate(line.split("\t"), 1):
        cell = ws.cell(r, c).value
        try:
            want = float(field.strip())
            ok = isinstance(cell, (int, float)) and not isinstance(cell, bool) and cell == want
        except ValueError:
            ok = cell == (field if field else None)
        if not ok:
            bad += 1
            print("row", r, "column", c, repr(field), "read", repr(cell))
print("rows", ws.max_row, "checked", len(lines), "bad", bad)
)");
        std::string out;
        // Exit status 0 only says that the script ran to its end, since wrong cells do not change
        // it.
        ASSERT_EQ(testkit::runTool(std::string(testkit::kPython) + " " + (root / "check.py").string() + " " +
                                       (root / "book.xlsx").string() + " " + (root / "report.txt").string(),
                                   &out),
                  0);
        // The verdict is the count in the last printed line; on failure `out` lists each wrong
        // cell with its row and column.
        EXPECT_NE(out.find(" bad 0\n"), std::string::npos) << out;
    }

    testkit::TempRoot root;
    // Built from `root`, so it must stay declared after it: members are initialised in the order
    // of their declaration.
    fs::path tmp = root / "tmp";
    Documents documents;
    std::vector<std::string> boxes;
    std::vector<unsigned> types;
    int answer = IDOK;

private:
    std::string m_oldTmp;
    bool m_hadTmp = false;
    ui::MessageBoxHandler m_oldBox;
};

// Runs a report writer against memory instead of a file, which gives the expected text from the
// same kind of callback that makeSpreadsheetReport takes.
std::string captured(const std::function<void(std::FILE*)>& write)
{
    char* buffer = nullptr;
    std::size_t size = 0;
    std::FILE* out = open_memstream(&buffer, &size);
    write(out);
    // Closing flushes the stream and settles `buffer` and `size`; reading them earlier could miss
    // text. The buffer outlives the stream and is freed by hand.
    std::fclose(out);
    std::string text(buffer, size);
    std::free(buffer);
    return text;
}

// Mixes text with whole and fractional numbers, so that the cell check can meet both of its cases,
// strings and numbers.
VBlob* blob(const std::string& name, double volume)
{
    auto* b = new VBlob(nullptr);
    b->name = name;
    b->volume = volume;
    b->sum = volume + 100;
    b->area = 12;
    b->background = 2.5;
    b->backgroundType = "LocalMedian";
    b->average = 9.25;
    b->maxValue = 20;
    b->minValue = 1;
    b->right = 5;
    b->bottom = 5;
    return b;
}

TEST(ReportTempFile, TheExtensionBecomesXLS)
{
    // Only the last extension of the file name is replaced: "x.y.z" gives "x.y.XLS". The dot in
    // the folder "a.b" doesn't count, so "~VR1" there just gains ".XLS", and a bare trailing dot
    // is taken as an empty extension.
    const struct {
        const char* name;
        const char* report;
    } cases[] = {
        {"/tmp/~GRab12cd.TMP", "/tmp/~GRab12cd.XLS"},
        {"/tmp/~GRab12cd", "/tmp/~GRab12cd.XLS"},
        {"/tmp/a.b/~VR1", "/tmp/a.b/~VR1.XLS"},
        {"x.y.z", "x.y.XLS"},
        {"x.", "x.XLS"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(reports::ReportTempFile::reportName(c.name), fs::path(c.report)) << c.name;
}

TEST_F(Reports, TheTemporaryFilesGoWithTheirOwner)
{
    {
        // The inner scope matters: both files must exist while `file` lives and be gone when it is
        // destroyed at the closing brace.
        reports::ReportTempFile file("~GR");
        ASSERT_NE(file.stream(), nullptr) << file.error();
        EXPECT_EQ(file.path().parent_path(), tmp);
        EXPECT_EQ(file.path().extension(), ".XLS");
        EXPECT_EQ(file.path().filename().string().substr(0, 3), "~GR");
        EXPECT_EQ(leftovers().size(), 2u) << "the report file and the placeholder holding its name";
        std::fputs("a\tb\n", file.stream());
        // The text is read back only after close, since until then part of it may still sit in the
        // stream's buffer.
        EXPECT_TRUE(file.close());
        EXPECT_EQ(testkit::readFile(file.path()), "a\tb\n");
    }
    EXPECT_TRUE(leftovers().empty());
    ::setenv("TMPDIR", (root / "not-there").c_str(), 1);
    // A folder that does not exist makes the constructor fail without throwing: the stream is null
    // and error() holds the reason. makeSpreadsheetReport tests the stream for this.
    reports::ReportTempFile none("~VR");
    EXPECT_EQ(none.stream(), nullptr);
    EXPECT_FALSE(none.error().empty());
}

TEST_F(Reports, VolumeReportCellsAreTheExportedTable)
{
    VBlobList list;
    list.add(blob("lane 1", 1234.5));
    list.add(blob("lane 2", 0.25));
    // Two documents that are created but never shown push the count up, so the report is the third
    // and its title must end in "#3".
    documents.CreateNewDocument();
    documents.CreateNewDocument();
    CVolumeReport report(&list);
    EXPECT_TRUE(report.Export());
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(documents.shown.size(), 1u);
    CExcelDoc* doc = documents.shown[0];
    EXPECT_EQ(doc->GetTitle(), "Volume Report #3");
    // A shown report counts as modified from the start, which is what makes SaveModified ask about
    // it on closing.
    EXPECT_TRUE(doc->IsModified());
    ASSERT_NE(doc->GetItem(), nullptr);
    EXPECT_TRUE(leftovers().empty());
    // The list is exported a second time, into memory, and the cells in the document must match
    // that text field by field.
    expectCellsAreTheText(doc->GetItem()->GetWorkbook(), captured([&](std::FILE* f) { list.exportText(f); }));
}

TEST_F(Reports, AreaReportCellsAreThePeakTables)
{
    using namespace plotkit::test;
    std::unique_ptr<CImageLineData> a(profile(peakValues(101, 20, {{30, 80, 2}, {70, 50, 3}}), "lane 1"));
    std::unique_ptr<CImageLineData> b(profile(peakValues(81, 5, {{40, 60, 4}}), "lane 2"));
    // The peaks have to be integrated first, as the report consists of them; bHasPeaks guards
    // against comparing tables without peaks.
    for (CImageLineData* p : {a.get(), b.get()}) {
        CSlopeInteg params;
        p->bIntegrate(params);
        ASSERT_TRUE(p->bHasPeaks());
    }
    // These column switches are static and shared by both profiles, so the spreadsheet and the
    // text captured below are made with the same columns. TearDown sets them back.
    CImageLineData::m_GraphParam.startColumn = 1;
    CImageLineData::m_GraphParam.endColumn = 1;
    const CImageLineData* series[] = {a.get(), b.get()};
    EXPECT_TRUE(reports::areaReportToSpreadsheet(series));
    EXPECT_TRUE(boxes.empty());
    ASSERT_EQ(documents.shown.size(), 1u);
    EXPECT_EQ(documents.shown[0]->GetTitle(), "Area Report");
    EXPECT_TRUE(leftovers().empty());
    // Both profiles go to one sheet in the order of `series`, so the expected text is a's report
    // followed directly by b's.
    expectCellsAreTheText(documents.shown[0]->GetItem()->GetWorkbook(), captured([&](std::FILE* f) {
                              a->bReport(f);
                              b->bReport(f);
                          }));
}

TEST_F(Reports, FailuresAreToldAndLeaveNothing)
{
    VBlobList list;
    list.add(blob("lane 1", 1));
    CVolumeReport report(&list);

    ::setenv("TMPDIR", (root / "not-there").c_str(), 1);
    // Export is false when the text file can't be created. makeSpreadsheetReport returns before it
    // asks for a document, so `docs` stays empty.
    EXPECT_FALSE(report.Export());
    EXPECT_EQ(boxes, std::vector<std::string>{reports::kNoOutputFile});
    EXPECT_EQ(types.back(), MB_OK | MB_ICONEXCLAMATION);
    EXPECT_TRUE(documents.docs.empty()) << "no document without the text";

    ::setenv("TMPDIR", tmp.c_str(), 1);
    boxes.clear();
    reports::setReportDocuments(nullptr);
    // Without report documents the text is still written, so the result is NotMade rather than
    // NoFile: Export returns true although a message appeared.
    EXPECT_TRUE(report.Export());
    EXPECT_EQ(boxes, std::vector<std::string>{reports::kNoSpreadsheet});
    EXPECT_TRUE(leftovers().empty());

    // A text that does not fit a sheet: the document stays empty, unmodified and unshown.
    reports::setReportDocuments(&documents);
    boxes.clear();
    bool told = false;
    // kMaxColumns tabs separate kMaxColumns + 1 fields, one more than a row of the sheet can take,
    // so CreateFromFile fails after the document has been created.
    EXPECT_EQ(reports::makeSpreadsheetReport(
                  "~VR", [](std::FILE* f) { std::fputs(std::string(sheet::kMaxColumns, '\t').c_str(), f); },
                  [](int) { return std::string("Volume Report #1"); }, [&] { told = true; }),
              reports::SheetReport::NotMade);
    EXPECT_TRUE(told);
    EXPECT_TRUE(boxes.empty()) << "the caller's own message replaces the plain one";
    // The document stays in the list after the failure; DeleteContents only took its item away,
    // and ShowDocument was never reached.
    ASSERT_EQ(documents.docs.size(), 1u);
    EXPECT_EQ(documents.docs[0]->GetItem(), nullptr);
    EXPECT_FALSE(documents.docs[0]->IsModified());
    EXPECT_TRUE(documents.shown.empty());
    EXPECT_TRUE(leftovers().empty());
}

TEST_F(Reports, ClosingAReportAsksWhereItsDataIsSaved)
{
    std::vector<fs::path> opened;
    bool openerWorks = true;
    // The opener refers to the two locals above, so setting openerWorks later makes the same
    // opener fail.
    const auto oldOpener = reports::setWorkbookOpener([&](const fs::path& xlsx) {
        opened.push_back(xlsx);
        return openerWorks;
    });
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    // Cancel keeps the report open and opens nothing. Yes opens the workbook but also keeps the
    // report, as the data is yet to be saved there. No closes and drops the item. An unmodified
    // report closes unasked, so its IDYES is never used.
    const struct {
        bool modified;
        int answer;
        BOOL closes;
        bool asked, opens, keepsItem;
    } cases[] = {
        {true, IDCANCEL, FALSE, true, false, true},
        {true, IDYES, FALSE, true, true, true},
        {true, IDNO, TRUE, true, false, false},
        {false, IDYES, TRUE, false, false, false},
    };
    for (const auto& c : cases) {
        CExcelDoc doc;
        doc.SetTitle("Volume Report #1");
        // A new item starts with an empty sheet; the cells come only with CreateFromFile.
        EXPECT_TRUE(doc.CreateItem().GetSheet().cells().empty());
        testkit::writeFile(root / "r.XLS", "Name\tVolume\nlane\t12.5\n");
        ASSERT_TRUE(doc.GetItem()->CreateFromFile(root / "r.XLS"));
        // Set after the item is filled, so that each case starts from exactly the modified state
        // it names.
        doc.SetModifiedFlag(c.modified);
        boxes.clear();
        opened.clear();
        answer = c.answer;
        EXPECT_EQ(doc.SaveModified(), c.closes) << c.answer;
        EXPECT_EQ(boxes.size(), c.asked ? 1u : 0u);
        if (c.asked) {
            EXPECT_EQ(boxes[0], "Data must be saved from Excel\n Activate Excel?");
        }
        EXPECT_EQ(opened.size(), c.opens ? 1u : 0u);
        // Closing removes the item, a refused close keeps it: the item's presence follows the
        // opposite of `closes` in all four rows.
        EXPECT_EQ(doc.GetItem() != nullptr, c.keepsItem);
    }
    // Yes when no program takes the data: the report stays and the user is told.
    CExcelDoc doc;
    // A title of its own gives this document a file apart from the "#1" workbook that the Yes case
    // wrote.
    doc.SetTitle("Volume Report #2");
    testkit::writeFile(root / "r.XLS", "Name\n");
    ASSERT_TRUE(doc.CreateItem().CreateFromFile(root / "r.XLS"));
    doc.SetModifiedFlag(TRUE);
    openerWorks = false;
    answer = IDYES;
    boxes.clear();
    // Yes normally hands the data over, but here the opener reports failure; closing is refused so
    // that the report isn't lost.
    EXPECT_EQ(doc.SaveModified(), FALSE);
    // The workbook was written: the message names it on a second line.
    const fs::path written = root / "cache" / "blotara" / "reports" / "Volume Report #2.xlsx";
    EXPECT_TRUE(fs::is_regular_file(written));
    // Two boxes in this order: the question, then the failure text with the path, which
    // notShownMessage adds only because the file exists.
    EXPECT_EQ(boxes, (std::vector<std::string>{kSaveFromSpreadsheet, std::string(reports::kNoSpreadsheet) +
                                                                         "\nThe report's workbook is " +
                                                                         written.string()}));
    EXPECT_EQ(reports::notShownMessage({}), reports::kNoSpreadsheet) << "no file written: the text alone";
    EXPECT_NE(doc.GetItem(), nullptr);

    // The workbook from the Yes case is still there although its document was destroyed at the end
    // of its loop pass.
    const fs::path expected = root / "cache" / "blotara" / "reports" / "Volume Report #1.xlsx";
    EXPECT_TRUE(fs::exists(expected));
    ::unsetenv("XDG_CACHE_HOME");
    // The former opener goes back while `opened` and `openerWorks`, to which the test's own
    // refers, still exist.
    reports::setWorkbookOpener(oldOpener);
}

TEST_F(Reports, EachReportKeepsItsOwnWorkbookAndTheEditsSavedThere)
{
    std::vector<fs::path> opened;
    const auto oldOpener = reports::setWorkbookOpener([&](const fs::path& xlsx) {
        opened.push_back(xlsx);
        return true;
    });
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    const fs::path folder = reports::reportWorkbookFolder();
    // A workbook an earlier run left, edited since by the user.
    fs::create_directories(folder);
    // This takes the plain name, so claimWorkbookFile has to move on to "(2)" for the first report
    // and "(3)" for the second.
    testkit::writeFile(folder / "Area Report.xlsx", "kept from yesterday");

    testkit::writeFile(root / "r.XLS", "Peak #\tArea\n1\t12.5\n");
    CExcelDoc first, second;
    // Both documents carry the same title, so only the claimed file name keeps their workbooks
    // apart.
    for (CExcelDoc* doc : {&first, &second}) {
        doc->SetTitle("Area Report");
        ASSERT_TRUE(doc->CreateItem().CreateFromFile(root / "r.XLS"));
        std::string error;
        ASSERT_TRUE(doc->GetItem()->OpenInServer(&error)) << error;
    }
    ASSERT_EQ(opened.size(), 2u);
    EXPECT_EQ(opened[0], folder / "Area Report (2).xlsx");
    EXPECT_EQ(opened[1], folder / "Area Report (3).xlsx");
    EXPECT_EQ(testkit::readFile(folder / "Area Report.xlsx"), "kept from yesterday");

    // The user changes a cell and saves in the spreadsheet program; opening the report again shows
    // that file as it was saved, and the other report's file is not touched.
    sheet::Workbook edited;
    // Row 2, column 2 is where the report has 12.5, so the file now differs from what the item
    // would write.
    edited.addWorksheet().setCell(2, 2, 99.0);
    ASSERT_TRUE(edited.saveAs(opened[0]));
    // The bytes of both files are kept to show below that opening a report again rewrites neither.
    const std::string editedBytes = testkit::readFile(opened[0]);
    const std::string secondBytes = testkit::readFile(opened[1]);
    opened.clear();
    ASSERT_TRUE(first.GetItem()->OpenInServer());
    answer = IDYES;
    // Opening from SaveModified must lead to the same file as opening the item directly, hence the
    // name "(2)" twice in `opened`.
    first.SetModifiedFlag(TRUE);
    EXPECT_EQ(first.SaveModified(), FALSE);
    EXPECT_EQ(opened,
              (std::vector<fs::path>{folder / "Area Report (2).xlsx", folder / "Area Report (2).xlsx"}));
    EXPECT_EQ(testkit::readFile(folder / "Area Report (2).xlsx"), editedBytes);
    EXPECT_EQ(testkit::readFile(folder / "Area Report (3).xlsx"), secondBytes);

    // A file the user removed is written again from the report.
    fs::remove(opened[0]);
    ASSERT_TRUE(first.GetItem()->OpenInServer());
    // The file is back under its old name but holds the report's own cells, so its bytes differ
    // from the user's edited copy.
    EXPECT_NE(testkit::readFile(folder / "Area Report (2).xlsx"), editedBytes);

    ::unsetenv("XDG_CACHE_HOME");
    reports::setWorkbookOpener(oldOpener);
    // The 99 was saved in the file alone; the item must still hold the 12.5 it was made from.
    expectCellsAreTheText(first.GetItem()->GetWorkbook(), "Peak #\tArea\n1\t12.5\n");
}

TEST_F(Reports, EditsSavedInTheSpreadsheetComeBackAsTheReportsCells)
{
    const auto oldOpener = reports::setWorkbookOpener([](const fs::path&) { return true; });
    ::setenv("XDG_CACHE_HOME", (root / "cache").c_str(), 1);
    testkit::writeFile(root / "r.XLS", "Peak #\tArea\n1\t12.5\n");
    CExcelDoc doc;
    doc.SetTitle("Area Report");
    CContainerItem& item = doc.CreateItem();
    ASSERT_TRUE(item.CreateFromFile(root / "r.XLS"));
    // The item has no workbook file until OpenInServer writes one, so there is nothing to compare
    // or read.
    EXPECT_FALSE(item.ReadBackEdits()) << "no workbook file before the first opening";
    ASSERT_TRUE(item.OpenInServer());
    // Cleared so that the checks of IsModified below show whether ReadBackEdits itself set the
    // flag.
    doc.SetModifiedFlag(FALSE);
    EXPECT_FALSE(item.ReadBackEdits()) << "the file as the report wrote it";
    EXPECT_FALSE(doc.IsModified());

    // The spreadsheet program still writing: the cells stay, the file is tried again once it changes.
    const fs::path file = item.GetWorkbookFile();
    // Moves the file's time forward by hand: two writes in quick succession may carry the same
    // time, and the change could then go unnoticed.
    const auto later = [&](int seconds) {
        fs::last_write_time(file, fs::last_write_time(file) + std::chrono::seconds(seconds));
    };
    // Begins with the letters of a zip file, as an xlsx does, but cannot be read as one.
    testkit::writeFile(file, "PK half written");
    later(1);
    std::string error;
    EXPECT_FALSE(item.ReadBackEdits(&error));
    EXPECT_NE(error.find("workbook"), std::string::npos) << error;
    // A failed reading leaves the old cells and the version number alone, so a view that compares
    // versions has nothing to redraw.
    EXPECT_EQ(std::get<double>(item.GetSheet().cell(2, 2)), 12.5);
    EXPECT_EQ(item.GetCellsVersion(), 0U);

    sheet::Workbook saved;
    saved.addWorksheet().setCell(2, 2, 99.0);
    ASSERT_TRUE(saved.saveAs(file));
    later(2);
    EXPECT_TRUE(item.ReadBackEdits());
    // The cells are replaced, not merged: the saved book has a single cell, so the headings and
    // the peak number of the report are gone.
    EXPECT_EQ(item.GetSheet().cells().size(), 1U);
    EXPECT_EQ(std::get<double>(item.GetSheet().cell(2, 2)), 99.0);
    // Each successful reading raises the version by one; the failed attempt before it did not
    // count.
    EXPECT_EQ(item.GetCellsVersion(), 1U);
    EXPECT_TRUE(doc.IsModified());
    // The file has not changed since it was read, so a view that asks every second doesn't load it
    // again.
    EXPECT_FALSE(item.ReadBackEdits()) << "read once";

    // A file the user removed is written again from the cells that came back.
    fs::remove(file);
    ASSERT_TRUE(item.OpenInServer());
    // The item keeps the 99 after its file was removed, so the user's edit survives in the report
    // itself and the original 12.5 does not return.
    EXPECT_EQ(std::get<double>(item.GetSheet().cell(2, 2)), 99.0);
    ::unsetenv("XDG_CACHE_HOME");
    reports::setWorkbookOpener(oldOpener);
}

} // namespace
