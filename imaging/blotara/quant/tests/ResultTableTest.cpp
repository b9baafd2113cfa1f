// ResultTableTest.cpp -- result lists, the tab-separated export and the printed results table.
#include "quant/VBlobList.h"

#include <ui/DC.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {
/// A blob with every figure set; the last release deletes it.
VBlob* makeBlob(const std::string& name, double volume)
{
    // `fraction` is not set here; a test that needs a certain percent assigns it or has it
    // computed. The tests keep using the raw pointer after handing it to a list, which is valid
    // only while some list still holds the blob.
    auto* b = new VBlob(nullptr);
    b->name = name;
    b->volume = volume;
    b->sum = volume + 100;
    b->area = 12;
    b->perimeter = 14;
    b->background = 2.5;
    b->backgroundType = "LocalMedian";
    b->average = 9.25;
    b->stdDev = 1.5;
    b->median = 9;
    b->maxValue = 20;
    b->minValue = 1;
    b->maxPosition = {3, 4};
    b->minPosition = {5, 6};
    b->imageCentroidX = 12.6;
    b->imageCentroidY = 7.2;
    // The right and bottom bounds are exclusive: the blob spans x 1..4 and y 2..4, which agrees
    // with the area 4 x 3 = 12 and the perimeter 2 x (4 + 3) = 14.
    b->left = 1;
    b->right = 5;
    b->top = 2;
    b->bottom = 5;
    b->sumAboveBackground = 90;
    b->pixelsAboveBackground = 11;
    b->comment = "c";
    return b;
}

std::string exported(VBlobList& list)
{
    std::FILE* file = std::tmpfile();
    list.exportText(file);
    // The stream was just written, so it must be repositioned before it can be read, and reading
    // has to start at its first byte.
    std::rewind(file);
    std::string text;
    // `c` is an int so that EOF stays distinct from a byte of value 255.
    for (int c; (c = std::fgetc(file)) != EOF;)
        text += static_cast<char>(c);
    std::fclose(file);
    return text;
}

// Starts with one empty field and opens another at each separator, so a trailing separator leaves
// an empty last field: "a\tb\t" gives three fields. The line and value counts in the export test
// include that extra one.
std::vector<std::string> split(const std::string& line, char by)
{
    std::vector<std::string> out(1);
    for (char c : line) {
        if (c == by)
            out.emplace_back();
        else
            out.back() += c;
    }
    return out;
}

// Passes page starts and ends on to the recording device, so they land in the same record list as
// the texts and their order can be checked. It keeps a reference, so the device must outlive it.
class Pages : public CReportPages {
public:
    explicit Pages(CRecordingDC& dc) : m_dc(dc) { }
    int BeginReportPage() override
    {
        m_dc.StartPage();
        return 1;
    }
    void EndReportPage() override { m_dc.EndPage(); }

private:
    CRecordingDC& m_dc;
};

// Unlike a plain list of drawn strings, this keeps the page starts and ends in sequence with the
// texts, so a test can see what was drawn before a page ended.
std::vector<std::string> texts(const CRecordingDC& dc)
{
    std::vector<std::string> out;
    for (const std::string& r : dc.records()) {
        if (r.rfind("text ", 0) == 0) {
            const auto a = r.find('\''), b = r.rfind('\'');
            out.push_back(r.substr(a + 1, b - a - 1));
        } else if (r == "startpage" || r == "endpage") {
            out.push_back(r);
        }
    }
    return out;
}

// The report options are shared by the whole process. This guard saves them when it is made and
// puts them back when it goes, also when a failed ASSERT leaves the test early. It must be
// declared before the first SetVolumeReportOptions of a test.
struct Options {
    Options() { saved = GetVolumeReportOptions(); }
    ~Options() { SetVolumeReportOptions(saved); }
    CVolumeReportOptions saved;
};
} // namespace

TEST(ResultLists, PercentsOfPositiveVolumes)
{
    VBlobList list;
    for (double v : {30.0, 70.0, -5.0})
        list.add(makeBlob("b", v));
    list.computePercents();
    std::vector<double> fractions;
    for (const VBlob* b : list.blobs())
        fractions.push_back(b->fraction);
    // Only positive volumes count towards the total: 30 + 70 = 100 gives 0.3 and 0.7, while -5 is
    // left out of the sum and is marked with -1.
    EXPECT_EQ(fractions, (std::vector<double>{0.3, 0.7, -1.0}));

    VBlobList negative;
    negative.add(makeBlob("n", -3));
    negative.add(makeBlob("z", 0));
    negative.computePercents();
    // Without a positive volume there is no total to divide by. Zero counts as not positive, so
    // both blobs are marked with -1.
    for (const VBlob* b : negative.blobs())
        EXPECT_EQ(b->fraction, -1.0);
}

TEST(ResultLists, ClicksHitTheFirstMemberWhoseBoundsHoldThePoint)
{
    QntRef<QntBlobList> grid(new QntBlobList);
    VBlob* a = makeBlob("GRID-G   A1_01", 1); // x 1..4, y 2..4
    VBlob* b = makeBlob("GRID-G   A1_02", 1);
    // b starts at x = 5, exactly where a's exclusive right bound lies, so the two cells touch
    // without overlapping.
    b->left = 5;
    b->right = 9;
    grid->addBlob(a);
    grid->addBlob(b);
    QntRef<QntBlobList> group(new QntBlobList);
    group->addBlobs(grid.get());
    // The group shares the grid's blobs instead of copying them: one reference from each list.
    EXPECT_EQ(a->refCount(), 2);

    struct Case {
        CPoint point;
        int hit;
        VBlob* blob;
        int index;
    } cases[] = {
        {{5, 3}, 1, b, 1}, // the shared edge belongs to the cell it starts
        {{4, 4}, 1, a, 0},
        {{9, 3}, 0, a, 0}, // outside: the previous selection stays
    };
    // The cases run in order on the same grid, and the last one depends on the one before. (9, 3)
    // lies on b's exclusive right bound, so nothing is hit and a, chosen by (4, 4), stays selected
    // with index 0.
    for (const Case& c : cases) {
        EXPECT_EQ(grid->lButtonDown(0, c.point), c.hit);
        EXPECT_EQ(grid->hitBlob, c.blob);
        EXPECT_EQ(grid->selectedIndex, c.index);
    }
    // Moving the grid marks every cell once and clears the selection.
    grid->onMove(Notifier::TXSTATE{}, 3, 0);
    grid->onMove(Notifier::TXSTATE{}, 3, 0);
    EXPECT_EQ(grid->selectedIndex, -1);
    EXPECT_EQ(a->name, "GRID-G   A1_01 *");
    EXPECT_EQ(b->name, "GRID-G   A1_02 *");
    grid->removeAll();
    EXPECT_EQ(a->refCount(), 1); // the group still holds it
}

TEST(ResultExport, EveryColumnAndItsFormat)
{
    Options keep;
    SetVolumeReportOptions(CVolumeReportOptions());
    VBlobList list;
    VBlob* zero = makeBlob("RECT-one", 0);
    list.add(zero);
    const std::string text = exported(list);
    const auto lines = split(text, '\n');
    ASSERT_EQ(lines.size(), 3u); // header, one row, the empty rest after the last newline
    EXPECT_EQ(lines[0],
              "Name\tVolume\tBg. Value\tBg. Type\tPercent\tAverage\tStd. Dev.\tSum\tMedian\tArea\t"
              "Max. Int.\tMax. X\tMax. Y\tMin. Int.\tMin. X\tMin. Y\tCentroidX\tCentroidY\tPerimeter\t"
              "Width\tHeight\tSumAboveBG\tPixelsAboveBG\tComment\t");
    const auto values = split(lines[1], '\t');
    ASSERT_EQ(values.size(), 25u); // 24 values, each followed by its tab
    EXPECT_EQ(values[0], "RECT-one");
    // The volume is padded to 12 characters with two decimals and the background to 10 with three,
    // so the blanks are part of the expected text. Width, height and the pixel count have no
    // padding.
    EXPECT_EQ(values[1], "        0.00");
    EXPECT_EQ(values[2], "     2.500");
    // No positive volume: the fraction stays -1 and the percent is "NA".
    EXPECT_EQ(values[4], "NA");
    EXPECT_EQ(values[16], "        13"); // centroid 12.6 rounds in the export
    // Width and height come from the bounds: 5 - 1 = 4 and 5 - 2 = 3.
    EXPECT_EQ(values[19], "4");
    EXPECT_EQ(values[20], "3");
    EXPECT_EQ(values[22], "11");
    EXPECT_EQ(values[23], "c");

    // A fraction of 0 survives on a blob without positive volume and is exported as "  0.00", not
    // "NA". The second blob holds the whole positive total, 50 of 50, hence "100.00".
    zero->fraction = 0;
    list.add(makeBlob("RECT-two", 50));
    const auto rows = split(exported(list), '\n');
    EXPECT_EQ(split(rows[1], '\t')[4], "  0.00");
    EXPECT_EQ(split(rows[2], '\t')[4], "100.00");

    CVolumeReportOptions few;
    for (int s = 0; s < CVolumeReportOptions::Count; ++s)
        few.set(static_cast<CVolumeReportOptions::Switch>(s), 0);
    few.set(CVolumeReportOptions::Area, 1);
    few.set(CVolumeReportOptions::Comment, 1);
    SetVolumeReportOptions(few);
    VBlobList empty;
    // An empty list still writes its header line. Only the switched-on columns appear, and the
    // last title is followed by a tab too.
    EXPECT_EQ(exported(empty), "Area\tComment\t\n");
}

TEST(PrintedTable, TitleHeaderRowsAndPageMarks)
{
    Options keep;
    CVolumeReportOptions options;
    // With results only, the table starts on page 1; with the default options it starts on page 2,
    // as the paging test expects.
    options.set(CVolumeReportOptions::ResultsOnly, 1);
    SetVolumeReportOptions(options);
    VBlobList list;
    VBlob* zero = makeBlob("RECT-zero", 0);
    // Set by hand because computing percents marks a blob without positive volume with -1. The
    // export writes this 0 as a number, but the printed table shows "NA".
    zero->fraction = 0;
    list.add(zero);
    // A page 4000 pixels wide holds all 20 columns.
    CRecordingDC wide(96, CSize(4000, 1000));
    Pages widePages(wide);
    list.printReport(&wide, 50, widePages);
    EXPECT_EQ(list.columnCount, 20);
    const auto drawn = texts(wide);
    ASSERT_FALSE(drawn.empty());
    // Index 0 is the title, 1 to 20 are the headings, and the row starts at 21, so column k,
    // counted from 0, is at 21 + k. The percent is column 4, at 25, and the centroid column 14, at
    // 35.
    EXPECT_EQ(drawn[0], "Analysis Results");
    EXPECT_EQ(drawn[1], "Name");
    EXPECT_EQ(drawn[20], "Comment");
    EXPECT_EQ(drawn[21], "RECT-zero");
    EXPECT_EQ(drawn[25], "NA"); // a fraction of 0 prints "NA"
    EXPECT_EQ(drawn[35], "12, 7"); // the centroid truncates when printed
    EXPECT_EQ(drawn.back(), "endpage");
    EXPECT_EQ(drawn[drawn.size() - 2], "-- Page 1 --");

    // An empty list: title and header, no footer and no page ended.
    VBlobList empty;
    CRecordingDC dc(96, CSize(4000, 1000));
    Pages pages(dc);
    empty.printReport(&dc, 0, pages);
    const auto only = texts(dc);
    // The title and 20 headings make 21. The helper also returns page marks, so this count leaves
    // no room for a page start either.
    EXPECT_EQ(only.size(), 21u);
    EXPECT_EQ(std::count(only.begin(), only.end(), "endpage"), 0);
}

TEST(PrintedTable, LongAndWideTablesPage)
{
    Options keep;
    SetVolumeReportOptions(CVolumeReportOptions()); // image and results: the table starts on page 2
    VBlobList list;
    for (int i = 0; i < 40; ++i)
        list.add(makeBlob("RECT-" + std::to_string(i), i + 1));
    struct Case {
        const char* name;
        int width;
        std::vector<std::string> marks;
    } cases[] = {
        {"fits the width", 4000, {"-- Page 2 --", "-- Page 3 --"}},
        // Each page of rows prints twice: the columns before the split, then the rest.
        {"wider than the page", 700, {"-- Page 2 --", "-- Page 3 --", "-- Page 4 --", "-- Page 5 --"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Both cases use the same page height, so the rows break at the same place. Only the width
        // differs, and splitting the columns doubles two pages to four.
        CRecordingDC dc(96, CSize(c.width, 700));
        Pages pages(dc);
        list.printReport(&dc, 100, pages);
        std::vector<std::string> marks;
        int rowsPrinted = 0;
        for (const std::string& t : texts(dc)) {
            if (t.rfind("-- Page", 0) == 0)
                marks.push_back(t);
            // The whole text is compared, so "RECT-30" to "RECT-39" do not count.
            if (t == "RECT-3")
                ++rowsPrinted;
        }
        EXPECT_EQ(marks, c.marks);
        EXPECT_EQ(rowsPrinted, 1); // the name column is in the first part only
        const auto drawn = texts(dc);
        // The table begins only the pages after its first but ends every page it prints. Two marks
        // therefore go with one page start and two page ends.
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "startpage"), static_cast<long>(c.marks.size() - 1));
        EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "endpage"), static_cast<long>(c.marks.size()));
        if (c.width < 1000) {
            // The second part shows the last column's value once per row.
            EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "Comment"), 2);
            EXPECT_EQ(std::count(drawn.begin(), drawn.end(), "c"), 40);
        }
    }
}
