// HistogramDocTest.cpp -- the histogram document's save through the save dialog (a graph file,
// written whole or not at all) and its save prompt, with a scripted program around it.
#include "HistogramFixture.h"
#include "ScriptedHost.h"

#include <graphs/CBlotaraHistogramDoc.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using graphstest::CBrokenData;
using graphstest::ScriptedHost;

std::unique_ptr<CBlotaraHistogramDoc> newHistogram(const std::string& title)
{
    auto doc = std::make_unique<CBlotaraHistogramDoc>();
    EXPECT_EQ(doc->OnNewDocument(), 1);
    doc->SetTitle(title.c_str());
    doc->Add(graphstest::histogram({{10, 2}, {11, 5}}).release());
    return doc;
}

} // namespace

TEST(HistogramDoc, DocumentStrings)
{
    EXPECT_STREQ(kHistogramDocString, "\nUntitled\nHISOTGRAM Format File\nHistogram Files(*.hst)\n.hst\n"
                                      "HistogramFileType\nHISTOGRAM File Type\nQGPH\nHistogram Files");
}

TEST(HistogramDoc, SaveOfAnUntitledHistogramWritesTheGraphFileTheDialogNames)
{
    testkit::TempRoot root;
    ScriptedHost host;
    host.folder = root.path().string();
    auto doc = newHistogram("Histogram 1");

    // Cancelled: nothing written, nothing asked.
    EXPECT_EQ(doc->DoFileSave(), 0);
    EXPECT_TRUE(fs::is_empty(root.path()));

    host.dialogAnswer = "counts"; // no folder, no extension
    EXPECT_EQ(doc->DoFileSave(), 1);
    const std::string path = (root / "counts.gph").string();
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_FALSE(doc->IsModified());
    EXPECT_TRUE(host.boxes.empty());
    CBlotaraHistogramDoc back;
    ASSERT_EQ(back.OnOpenDocument(path.c_str()), 1);
    EXPECT_EQ(back.GetSize(), 1);

    // Without replace the document keeps its path; a name it was opened from is used as it is.
    const std::string hst = (root / "kept.hst").string();
    EXPECT_EQ(doc->DoSave(hst.c_str(), 0), 1);
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_TRUE(fs::exists(hst));
}

TEST(HistogramDoc, AFailedSaveLeavesTheChosenFileAsItWas)
{
    testkit::TempRoot root;
    ScriptedHost host;
    const std::string path = (root / "chosen.gph").string();
    testkit::writeFile(path, "the histograms of yesterday");
    auto doc = newHistogram("Histogram 2");
    doc->Add(new CBrokenData);
    host.dialogAnswer = path;
    EXPECT_EQ(doc->DoSave(nullptr), 0);
    EXPECT_EQ(testkit::readFile(path), "the histograms of yesterday");
    EXPECT_EQ(doc->GetPathName(), "");
    EXPECT_TRUE(doc->IsModified());
    // Nothing is left beside it either.
    EXPECT_EQ(std::distance(fs::directory_iterator(root.path()), fs::directory_iterator()), 1);

    if (::geteuid() == 0)
        return; // permissions do not bind root
    std::unique_ptr<C2DData>(doc->GetAt(1)).reset(); // a series leaves its document as it goes
    fs::permissions(path, fs::perms::owner_read);
    EXPECT_EQ(doc->DoSave(path.c_str()), 0);
    EXPECT_EQ(testkit::readFile(path), "the histograms of yesterday");
    EXPECT_EQ(host.boxes,
              std::vector<std::string>{"Save failed.  Please make sure " + path + " is not Read-Only"});
}

TEST(HistogramDoc, SavePrompt)
{
    testkit::TempRoot root;
    ScriptedHost host;
    // The question holds the whole title, however long.
    const std::string title = "Histogram 3 " + std::string(5000, 'h');
    auto doc = newHistogram(title);
    const std::string question = "Save Changes to the Blotara document \"" + title + "\"?";
    struct Case {
        const char* name;
        int answer;
        BOOL result;
        std::vector<std::string> closes;
        bool modifiedAfter;
    } cases[] = {
        {"cancel keeps it open", IDCANCEL, 0, {}, true},
        {"no closes it unsaved and changes no flag", IDNO, 1, {}, true},
        {"yes with a cancelled dialog", IDYES, 0, {"yes"}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        host.boxes.clear();
        host.closes.clear();
        host.answers = {c.answer};
        EXPECT_EQ(doc->SaveModified(), c.result);
        EXPECT_EQ(host.boxes, std::vector<std::string>{question});
        EXPECT_EQ(host.closes, c.closes);
        EXPECT_EQ(doc->IsModified() != 0, c.modifiedAfter);
    }

    // Yes saves; the title names the document even when it has a path.
    host.dialogAnswer = (root / "saved.gph").string();
    host.boxes.clear();
    host.answers = {IDYES};
    EXPECT_EQ(doc->SaveModified(), 1);
    EXPECT_EQ(host.boxes, std::vector<std::string>{question});
    EXPECT_TRUE(fs::exists(*host.dialogAnswer));
    EXPECT_FALSE(doc->IsModified());
    host.boxes.clear();
    EXPECT_EQ(doc->SaveModified(), 1); // nothing to ask
    EXPECT_TRUE(host.boxes.empty());
}
