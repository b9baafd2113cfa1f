// DocumentTest.cpp -- the image document over gel files and data sets, and the status-line
// progress reports with a scripted window host.
#include "GelFixture.h"

#include <imag/DataSet.h>
#include <imag/ImgDoc.h>
#include <imag/TiffImg.h>
#include <imag/ZQStatus.h>

#include <core/Progress.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

// While it lives, message boxes go to this handler, which notes the text and returns the answer at
// once, so no test waits for a user. The lambda holds this, so the object has to stay where it was
// built until the destructor puts the old handler back.
struct Boxes {
    std::vector<std::string> texts;
    int answer = IDOK;
    ui::MessageBoxHandler previous;
    Boxes()
    {
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            texts.emplace_back(text);
            // The answer is read when a box is shown, so a test can change it between two calls.
            return answer;
        });
    }
    ~Boxes() { ui::setMessageBoxHandler(previous); }
};

// Boxes are recorded for the whole of each test; a test that checks exact texts more than once
// clears the list in between.
class Document : public ::testing::Test {
protected:
    std::string at(const std::string& rel) const { return (root / rel).string(); }
    testkit::TempRoot root;
    Boxes boxes;
};

TEST_F(Document, GelFileGivesOneChannelWithItsCachesAndStoredRange)
{
    // The stored range (entries 1 and N-2) is taken over on loading and shown: from entries 2 and
    // N-3 of a table of 17, from entries 1 and N-2 of a table of 6.
    struct Case {
        std::size_t n;
    } cases[] = {{17}, {6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        geltest::Gel g;
        g.width = 21;
        g.height = 9;
        std::vector<std::uint16_t> table(c.n);
        for (std::size_t k = 0; k < c.n; ++k)
            table[k] = static_cast<std::uint16_t>(100 * k);
        // The last entry breaks the even steps of 100, so it can no longer agree with entry N-2.
        // The range stored in the file is then 100 in entry 1 and, in entry N-2, 1500 for 17
        // entries or 400 for 6.
        table[c.n - 1] = 1; // a stored range: entry N-2 differs from the reference
        g.colorTable = table;
        geltest::write(at("one.gel"), g);
        ImgDoc doc;
        ASSERT_EQ(doc.OnOpenDocument(at("one.gel").c_str()), 1);
        EXPECT_EQ(doc.GetSize(), 1);
        EXPECT_EQ(doc.bGetSeparated(), 0);
        EXPECT_EQ(doc.nGetSepCount() + doc.nGetUnSepCount(), 0);
        ASSERT_EQ(doc.pGetImageArray()->size(), 1u);
        ASSERT_EQ(doc.pGetDiscImage()->size(), 1u);
        EXPECT_EQ(doc.GetActiveImage(), doc.GetAt(0));
        std::int32_t high = 0, low = 0;
        (*doc.pGetDiscImage())[0]->GetHighLowValue(high, low);
        // With 17 entries, entry 2 held 200 in the file. Reading 100 here shows that loading put
        // entry 1 over it before the range was asked for.
        EXPECT_EQ(low, 100);
        EXPECT_EQ(high, 100 * static_cast<int>(c.n - 2));
        std::int32_t v = 0;
        doc.getPixel(3, 2, v, 0);
        // The fixture's default sample is x + 10 * y, so (3, 2) holds 3 + 20 = 23.
        EXPECT_EQ(v, 23);
        // The last row and its last column, 20 + 10 * 8 = 100, show that the cache covers the
        // image to its far corner.
        const auto* line = static_cast<const std::uint16_t*>((*doc.pGetImageArray())[0]->pvGetLinePtr(8, 0));
        EXPECT_EQ(line[20], 20 + 80);
    }
}

TEST_F(Document, DataSetsOpenTheirChannels)
{
    geltest::Gel g;
    const std::string ds = at("Gel.DS");
    ASSERT_EQ(CreateDSFile(ds.c_str(), 7), 1);
    const std::string dir = at("Gel.DIR");
    // Lower case on disk against SEP1.GEL in the data set: the channel has to be found all the
    // same. SEP2.GEL is deliberately not written.
    geltest::write(dir + "/sep1.gel", g);
    geltest::write(dir + "/UNSEP2.GEL", g);
    setSepChannelCount(ds.c_str(), 2);
    setSepChannelName(ds.c_str(), 1);
    setSepChannelName(ds.c_str(), 2);
    setUnSepChannelName(ds.c_str(), 2);
    {
        ImgDoc doc;
        ASSERT_EQ(doc.OnOpenDocument(ds.c_str()), 1);
        EXPECT_EQ(doc.GetSize(), 2) << "SEP2.GEL missing: UNSEP2.GEL stands in";
        EXPECT_EQ(doc.bGetSeparated(), 1);
        EXPECT_EQ(doc.nGetSepCount(), 2);
        EXPECT_EQ(doc.pGetDiscImage()->size(), 2u);
        // Images are counted from 0 and channels from 1, so GetAt(1) is the image for channel 2.
        EXPECT_NE(doc.GetAt(1)->GetPathName().find("UNSEP2.GEL"), std::string::npos);
    }
    // Six channels: the document serves four.
    setSepChannelCount(ds.c_str(), 6);
    // All six files exist, so the limit of four below comes from the document and not from missing
    // channels.
    for (int i = 1; i <= 6; ++i) {
        setSepChannelName(ds.c_str(), i);
        geltest::write(dir + "/SEP" + std::to_string(i) + ".GEL", g);
    }
    {
        ImgDoc doc;
        ASSERT_EQ(doc.OnOpenDocument(ds.c_str()), 1);
        EXPECT_EQ(doc.GetSize(), 4);
    }
    // The channel files stay on disk; with both counts at 0 the document does not go looking for
    // them.
    setSepChannelCount(ds.c_str(), 0);
    setUnSepChannelCount(ds.c_str(), 0);
    ImgDoc none;
    EXPECT_EQ(none.OnOpenDocument(ds.c_str()), 0);
    EXPECT_EQ(none.OnOpenDocument(at("nothing.gel").c_str()), 0);
    // One box for each failed open: a data set without channels cannot be loaded, whereas a path
    // with no file gets its own text.
    ASSERT_EQ(boxes.texts.size(), 2u);
    EXPECT_EQ(boxes.texts[0], "Can not load file!");
    EXPECT_EQ(boxes.texts[1], "File does not exist!");
    EXPECT_EQ(none.GetSize(), 0);

    // A data set whose channel directory is gone: both messages.
    boxes.texts.clear();
    // The .DS file is still there, so the directory is the one thing missing and the message can
    // name it.
    std::filesystem::remove_all(dir);
    EXPECT_EQ(none.OnOpenDocument(ds.c_str()), 0);
    EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Dataset Gel.DS is missing the Gel.DIR directory",
                                                     "Can not load file!"}));
}

TEST_F(Document, MultiSampleFilesAreRefusedWithoutOverrunningTheCaches)
{
    struct Case {
        const char* name;
        std::uint32_t width, height;
        std::uint16_t bits, samples;
    };
    // Sizes on both sides of small, two depths and two or three samples per pixel, so that the
    // refusal is not tied to one size or one colour layout.
    const Case cases[] = {
        {"rgb16.tif", 400, 300, 16, 3},
        {"rgb8.tif", 400, 300, 8, 3},
        {"grey_alpha16.tif", 120, 90, 16, 2},
        {"rgb_small.tif", 20, 20, 8, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        geltest::Gel g;
        g.width = c.width;
        g.height = c.height;
        g.bits = c.bits;
        g.samplesPerPixel = c.samples;
        // One value per pixel; the fixture writes it once for each sample, so rgb16.tif holds 400
        // * 300 * 3 sixteen-bit values.
        g.samples.assign(static_cast<std::size_t>(c.width) * c.height, 7);
        geltest::write(at(c.name), g);
        boxes.texts.clear();
        ImgDoc doc;
        EXPECT_EQ(doc.OnOpenDocument(at(c.name).c_str()), 0);
        EXPECT_EQ(boxes.texts, std::vector<std::string>{"Can not load file!"});
        EXPECT_EQ(doc.GetSize(), 0);
        // Measured directly, the range finder reads nothing rather than past its row cache.
        TiffImg image(at(c.name).c_str(), 1);
        // The image class itself accepts the file. The refusal above is therefore the document's
        // decision, not a header error.
        ASSERT_EQ(image.getError(), 0);
        std::int32_t low = -1, high = -1;
        image.lGetMinMaxDataValue(low, high);
        EXPECT_NE(high, 7);
    }
    // The same samples one to a pixel still open.
    geltest::Gel grey;
    // Same width, height and depth as rgb16.tif, so the number of samples per pixel is what
    // separates the two results.
    grey.width = 400;
    grey.height = 300;
    geltest::write(at("grey16.tif"), grey);
    boxes.texts.clear();
    ImgDoc doc;
    EXPECT_EQ(doc.OnOpenDocument(at("grey16.tif").c_str()), 1);
    EXPECT_TRUE(boxes.texts.empty());
}

TEST_F(Document, EmptyDocumentListAndDataOperations)
{
    ImgDoc doc;
    const std::uint16_t bits = 8;
    auto* image = new MemImg(4, 4, &bits, 1, 1);
    // An empty document refuses the image with -1 and does not take it over, so it is still the
    // test's to delete.
    EXPECT_EQ(doc.Add(image), -1);
    delete image;
    EXPECT_EQ(doc.GetAt(0), nullptr);
    doc.SetActiveImage(0);
    EXPECT_EQ(doc.GetActiveImage(), nullptr);
    std::int32_t v = 5;
    EXPECT_EQ(doc.getPixel(0, 0, v, 1), 0);
    EXPECT_EQ(doc.copyData(_irect{0, 0, 1, 1}), nullptr);
    // A new document gets an image 512 wide, but none is made active, so GetActiveImage stays
    // null.
    ASSERT_EQ(doc.OnNewDocument(), 1);
    EXPECT_EQ(doc.GetSize(), 1);
    EXPECT_EQ(doc.GetAt(0)->getWidth(), 512);
    EXPECT_EQ(doc.GetActiveImage(), nullptr);
}

/// A window host whose keys and pending messages a test sets.
class ScriptedHost : public CoreUiHost {
public:
    // ZQStatus passes 1 when the outermost report opens, 0 at a step and -1 when it closes. The
    // sum is therefore 1 while reports are open and 0 again afterwards.
    void WaitCursor(int op) override { cursor += op; }
    bool HasMainWindow() const override { return true; }
    bool IsMainWindowEnabled() const override { return enabled; }
    void EnableMainWindow(bool e) override { enabled = e; }
    bool MessagePending() override { return pending > 0; }
    void PumpMessage() override
    {
        if (pending > 0)
            --pending;
        ++pumped;
    }
    // Reading does not clear the key: it stays down until the test changes the flag. The read in
    // the ZQStatus constructor therefore leaves it set for the next bReport.
    bool IsEscapeDown() override { return escape; }
    void SetPumpTimer(bool) override { }
    int cursor = 0;
    bool enabled = true;
    bool escape = false;
    int pending = 0;
    int pumped = 0;
};

class Pane : public CoreStatusSink {
public:
    // Pane 0 is the one vSetStatus writes; other panes are ignored so that they cannot upset the
    // counts. The text must be copied, because the view may point into bReport's local line
    // buffer.
    void SetPaneText(int pane, std::string_view text) override
    {
        if (pane == 0)
            texts.emplace_back(text);
    }
    void Invalidate() override { }
    std::vector<std::string> texts;
};

TEST_F(Document, StatusReportsPercentagesNestAndAbort)
{
    ScriptedHost host;
    Pane pane;
    CORE_SetUiHost(&host);
    CORE_SetStatusSink(&pane);
    {
        // The first report finds the open count at 0, so it disables the main window and raises
        // the wait cursor.
        ZQStatus report(200, "Loading");
        EXPECT_FALSE(host.enabled);
        EXPECT_EQ(host.cursor, 1);
        for (int n = 0; n < 200; ++n)
            EXPECT_EQ(report.bReport(n), 0);
    }
    EXPECT_TRUE(host.enabled);
    EXPECT_EQ(host.cursor, 0);
    // The percentage is rounded and written only when it changes. Step 1 of 200 is 0.5, shown as
    // 1, and step 199 is 99.5, shown as 100. That gives the 101 values from 0 to 100, and the
    // destructor adds "Ready".
    ASSERT_EQ(pane.texts.size(), 102u);
    EXPECT_EQ(pane.texts[0], "Loading...   0% done.");
    EXPECT_EQ(pane.texts[1], "Loading...   1% done.");
    EXPECT_EQ(pane.texts[100], "Loading... 100% done.");
    EXPECT_EQ(pane.texts[101], "Ready");

    // Nesting: counts 1, 2, 1, 0; a quiet inner report touches no pane.
    pane.texts.clear();
    std::vector<int> counts;
    {
        ZQStatus outer(10, "Outer");
        counts.push_back(ZQStatus::OpenCount());
        {
            // Opened second, so its 0 for showPercent stands; the constructor forces the flag to 1
            // in the outermost report alone. Its destructor then writes no "Ready" and leaves the
            // window disabled, as the outer report is still running.
            ZQStatus inner(10, "Inner", 0);
            counts.push_back(ZQStatus::OpenCount());
            inner.bReport(5);
        }
        counts.push_back(ZQStatus::OpenCount());
        EXPECT_EQ(outer.bReport(1), 0);
    }
    counts.push_back(ZQStatus::OpenCount());
    EXPECT_EQ(counts, (std::vector<int>{1, 2, 1, 0}));
    EXPECT_EQ(pane.texts, (std::vector<std::string>{"Outer...  10% done.", "Ready"}));

    // Escape answered No goes on and asks again; Yes stops every open report; NoCancel ignores it.
    host.escape = true;
    {
        ZQStatus report(10, "Work");
        boxes.answer = IDNO;
        EXPECT_EQ(report.bReport(1), 0);
        EXPECT_EQ(report.bReport(2), 0);
        EXPECT_EQ(boxes.texts, (std::vector<std::string>{"Abort?", "Abort?"}));
        boxes.answer = IDYES;
        // Yes sets the shared abort flag. The next bReport returns 1 on that flag before it looks
        // at the key, so the number of boxes stays at 3.
        EXPECT_EQ(report.bReport(3), 1);
        EXPECT_EQ(report.bReport(4), 1);
        EXPECT_EQ(boxes.texts.size(), 3u);
    }
    {
        // Building a report clears the abort flag left by the block above.
        ZQStatus report(10, "Work");
        // Has to follow the constructor, because the outermost report sets the no-cancel flag back
        // to 0 when it opens.
        ZQStatus::NoCancel();
        EXPECT_EQ(report.bReport(1), 0);
        EXPECT_EQ(boxes.texts.size(), 3u);
    }
    host.escape = false;
    // Two messages wait but there is one step, so one of them must still be waiting at the end.
    host.pending = 2;
    {
        ZQStatus report(0, "Empty");
        EXPECT_EQ(report.bReport(0), 0) << "a total of 0 divides nothing";
    }
    EXPECT_EQ(host.pumped, 1) << "one message per step";
    // Host and pane are locals of this test. They are unregistered before they go out of scope, or
    // a later report would call through dangling pointers.
    CORE_SetStatusSink(nullptr);
    CORE_SetUiHost(nullptr);
}

} // namespace
