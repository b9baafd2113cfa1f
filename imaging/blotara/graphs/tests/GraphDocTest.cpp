// GraphDocTest.cpp -- the graph document's open, Save As and save prompt with a scripted program
// around it: the save dialog's answer, the other open graph windows and the message boxes.
#include "ScriptedHost.h"

#include <graphs/CBlotaraGraphDoc.h>

#include <plotkit/GraphVect.h>
#include <plotkit/ImageLineData.h>
#include <plotkit/MakeGraph.h>
#include <plotkit/SeriesKinds.h>
#include <ui/DC.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using graphstest::CBrokenData;
using graphstest::ScriptedHost;

CImageLineData* lane()
{
    const CPoint line[2] = {CPoint(0, 0), CPoint(9, 0)};
    ImgInfo info;
    info.xResolution = {100, 1};
    info.yResolution = {100, 1};
    return new CImageLineData(10, new double[10]{1, 2, 3, 4, 5, 4, 3, 2, 1, 0}, 2, line, 1, "lane", info);
}

std::unique_ptr<CBlotaraGraphDoc> newGraph()
{
    auto doc = std::make_unique<CBlotaraGraphDoc>();
    EXPECT_EQ(doc->OnNewDocument(), 1);
    doc->Add(lane());
    return doc;
}

bool runsAsRoot()
{
    return ::geteuid() == 0;
}

} // namespace

TEST(GraphDoc, SaveAsWritesDirectlyAndTakesTheNewName)
{
    testkit::TempRoot root;
    ScriptedHost host;
    host.folder = root.path().string();
    host.dialogAnswer = "lanes"; // no folder, no extension
    auto doc = newGraph();
    EXPECT_TRUE(doc->IsModified());
    EXPECT_EQ(doc->DoSaveAs(), 1);
    const std::string path = (root / "lanes.gph").string();
    EXPECT_TRUE(host.boxes.empty()); // never saved: nothing to copy, nothing to ask
    EXPECT_EQ(doc->GetPathName(), path);
    EXPECT_FALSE(doc->IsModified());
    CBlotaraGraphDoc back;
    ASSERT_EQ(back.OnOpenDocument(path.c_str()), 1);
    ASSERT_EQ(back.GetSize(), 1);
    EXPECT_EQ(back.IsReadOnly(), 0);
    // File Save of a saved document writes to its file without a question.
    host.dialogAnswer.reset();
    EXPECT_EQ(doc->OnFileSave(), 1);
    EXPECT_TRUE(host.boxes.empty());
}

TEST(GraphDoc, SaveAsQuestionsAndRefusals)
{
    testkit::TempRoot root;
    ScriptedHost host;
    const std::string own = (root / "own.gph").string();
    const std::string other = (root / "other.gph").string();
    testkit::writeFile(other, "another window's graph");
    auto doc = newGraph();
    host.dialogAnswer = own;
    ASSERT_EQ(doc->DoSaveAs(), 1);
    const std::string saved = testkit::readFile(own);

    // Its own file: one question; No leaves everything, Yes saves in place.
    host.boxes.clear();
    host.answers = {IDNO};
    doc->OnFileSaveAs();
    EXPECT_EQ(host.boxes, std::vector<std::string>{"Do you want to overwrite existing files?"});
    host.answers = {IDYES};
    EXPECT_EQ(doc->DoSaveAs(), 1);
    EXPECT_EQ(testkit::readFile(own), saved);

    // The file of another open graph window is refused before any question; letter case counts.
    host.boxes.clear();
    host.openPaths = {other};
    host.dialogAnswer = other;
    host.answers = {IDYES};
    EXPECT_EQ(doc->DoSaveAs(), 0);
    EXPECT_EQ(host.boxes,
              std::vector<std::string>{"We do not allow you to save as to a currently open file!"});
    EXPECT_EQ(testkit::readFile(other), "another window's graph");
    EXPECT_EQ(doc->GetPathName(), own);

    // An existing file that no window shows: asked once; No keeps it.
    host.boxes.clear();
    host.openPaths.clear();
    host.answers = {IDNO};
    EXPECT_EQ(doc->DoSaveAs(), 0);
    EXPECT_EQ(host.boxes.size(), 1u);
    EXPECT_EQ(testkit::readFile(other), "another window's graph");

    // A write that fails leaves the target as it was and the document on its old name.
    host.boxes.clear();
    host.answers = {IDYES};
    doc->Add(new CBrokenData);
    EXPECT_EQ(doc->DoSaveAs(), 0);
    EXPECT_EQ(host.boxes, (std::vector<std::string>{"Do you want to overwrite existing files?",
                                                    "Unable to save graph as " + other}));
    EXPECT_EQ(testkit::readFile(other), "another window's graph");
    EXPECT_EQ(doc->GetPathName(), own);
}

TEST(GraphDoc, ReadOnlyFiles)
{
    if (runsAsRoot())
        GTEST_SKIP() << "permissions do not bind root";
    testkit::TempRoot root;
    ScriptedHost host;
    const std::string own = (root / "own.gph").string();
    const std::string other = (root / "other.gph").string();
    testkit::writeFile(other, "a read-only file");
    auto doc = newGraph();
    host.dialogAnswer = own;
    ASSERT_EQ(doc->DoSaveAs(), 1);
    fs::permissions(other, fs::perms::owner_read);
    host.dialogAnswer = other;
    host.answers = {IDYES};
    doc->OnFileSaveAs();
    EXPECT_EQ(host.boxes.back(), "Save failed.  Please make sure " + other + " is not Read-Only");
    EXPECT_EQ(testkit::readFile(other), "a read-only file");
    CBlotaraGraphDoc readOnly;
    fs::permissions(own, fs::perms::owner_read);
    ASSERT_EQ(readOnly.OnOpenDocument(own.c_str()), 1);
    EXPECT_EQ(readOnly.IsReadOnly(), 1);
}

TEST(GraphDoc, SavePromptAndOpenRefusal)
{
    testkit::TempRoot root;
    ScriptedHost host;
    auto doc = newGraph();
    struct Case {
        int answer;
        BOOL result;
        const char* close;
    } cases[] = {{IDCANCEL, 0, "abandoned"}, {IDNO, 1, "no"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.close);
        doc->SetModifiedFlag(1);
        host.boxes.clear();
        host.closes.clear();
        host.answers = {c.answer};
        EXPECT_EQ(doc->SaveModified(), c.result);
        EXPECT_EQ(host.boxes, std::vector<std::string>{"Save Changes to the Untitled Graph?"});
        EXPECT_EQ(host.closes, std::vector<std::string>{c.close});
    }
    EXPECT_FALSE(doc->IsModified()); // No closes without saving
    EXPECT_EQ(doc->SaveModified(), 1);

    // Yes with a file: saved there; a Save As that is cancelled abandons the close.
    const std::string path = (root / "kept.gph").string();
    doc->SetPathName(path.c_str());
    doc->SetModifiedFlag(1);
    host.boxes.clear();
    host.closes.clear();
    host.answers = {IDYES};
    EXPECT_EQ(doc->SaveModified(), 1);
    EXPECT_EQ(host.boxes, std::vector<std::string>{"Save Changes to the Blotara document \"" + path + "\"?"});
    EXPECT_TRUE(fs::exists(path));
    auto untitled = newGraph();
    host.closes.clear();
    host.answers = {IDYES};
    EXPECT_EQ(untitled->SaveModified(), 0); // the dialog was cancelled
    EXPECT_EQ(host.closes, (std::vector<std::string>{"yes", "abandoned"}));

    // No open while the program's own message box is up.
    host.boxUp = true;
    CBlotaraGraphDoc blocked;
    EXPECT_EQ(blocked.OnOpenDocument(path.c_str()), 0);
    EXPECT_EQ(blocked.GetSize(), 0);
}

// Open, close and the write of a save run under the wait cursor; an open refused while the
// program's own message box is up shows none.
TEST(GraphDoc, OpenCloseAndSaveShowTheWaitCursor)
{
    testkit::TempRoot root;
    ScriptedHost host;
    std::vector<bool> cursor;
    ui::setWaitCursorSource([&](bool show) { cursor.push_back(show); });
    const std::vector<bool> once{true, false};
    const std::string path = (root / "busy.gph").string();
    auto doc = newGraph();
    EXPECT_EQ(doc->DoSave(path.c_str(), 1), 1);
    EXPECT_EQ(cursor, once);
    cursor.clear();
    CBlotaraGraphDoc back;
    EXPECT_EQ(back.OnOpenDocument(path.c_str()), 1);
    EXPECT_EQ(cursor, once);
    cursor.clear();
    back.OnCloseDocument();
    EXPECT_EQ(cursor, once);
    cursor.clear();
    host.boxUp = true;
    CBlotaraGraphDoc blocked;
    EXPECT_EQ(blocked.OnOpenDocument(path.c_str()), 0);
    EXPECT_TRUE(cursor.empty());
    ui::setWaitCursorSource({});
}

TEST(GraphDoc, GraphsOfferTheProgramsTwelveColoursAndDrawInThem)
{
    auto doc = newGraph();
    C2DData* series = doc->GetAt(0);
    ASSERT_NE(series, nullptr);
    auto vect = std::make_unique<C2DGraphVect>();
    std::unique_ptr<C2DGraph> made = plotkit::makeGraph(*series);
    ASSERT_NE(made, nullptr);
    C2DGraph* graph = made.release();
    vect->Add(graph);
    const COLORREF expected[] = {RGB(0, 0, 0),     RGB(0, 0, 255),     RGB(255, 0, 0),   RGB(0, 127, 127),
                                 RGB(127, 0, 127), RGB(127, 127, 0),   RGB(0, 0, 127),   RGB(127, 0, 0),
                                 RGB(0, 127, 0),   RGB(127, 127, 127), RGB(127, 0, 255), RGB(255, 0, 127)};
    ASSERT_EQ(graph->iGetNumColors(), 12);
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ(graph->GetColor(i), expected[i]) << i;
    EXPECT_EQ(graph->GetColor(12), 0u);
    EXPECT_EQ(graph->iSetColorIndex(12), 0);
    EXPECT_EQ(graph->iGetColorIndex(), 0);

    // On screen too the line takes the table's colour: entry 2 is red, where the palette is black.
    graph->iSetColorIndex(2);
    CRecordingDC dc;
    graph->vDraw(dc, 1.0, 1.0, 0);
    const auto& records = dc.records();
    ASSERT_FALSE(records.empty());
    const std::string red = ui::colourText(RGB(255, 0, 0));
    EXPECT_TRUE(std::any_of(records.begin(), records.end(),
                            [&](const std::string& r) { return r.find(red) != std::string::npos; }));
}
