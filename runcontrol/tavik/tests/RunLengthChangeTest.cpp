// RunLengthChangeTest.cpp -- a run-length change during the run: refused outside the run and
// before its main pause, limited to 70 s from now, and sent with tag 0 and into Tavik.scl.
#include "FakeLink.h"
#include "FakeViews.h"

#include <tavikcore/TavikDoc.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>

namespace {

// Drives CTavikDoc::ChangeRunLength and WriteSclFile against a fake link, fake views and a
// temporary folder, and checks what reached them. An accepted change goes out as two untagged
// lines, is written to the script file, updates the plate's run time and refreshes the step
// listing; a refused one returns -1 and leaves them alone. Message boxes are caught by a handler
// that records the text and answers OK. Link and views are static in the document class, so SetUp
// installs them and TearDown removes them before the fixture's members are destroyed.
class ListingViews : public FakeViews {
public:
    int listings = 0;
    void RefreshStepListing() override { ++listings; }
};

class RunLengthChange : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        // The folder has to exist beforehand: opening the script in a missing folder fails, as the
        // last test shows.
        std::filesystem::create_directories(root / "scl");
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "SclPath", (root / "scl").string());
        views.plate.nRunTime = 60;
        CTavikDoc::SetViews(&views);
        CTavikDoc::SetLink(&link);
    }
    void TearDown() override
    {
        CTavikDoc::SetLink(nullptr);
        CTavikDoc::SetViews(nullptr);
        ui::setMessageBoxHandler(m_previous);
    }
    // The whole script file as bytes, line ends included; empty when the file does not exist.
    std::string script() const
    {
        std::ifstream in(root / "scl" / "Tavik.scl", std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    testkit::TempRoot root;
    ListingViews views;
    FakeLink link;
    CTavikDoc doc;
    std::vector<std::string> messages;

private:
    ui::MessageBoxHandler m_previous;
};

TEST_F(RunLengthChange, RefusedOutsideTheRunAndBeforeItsMainPause)
{
    const struct {
        const char* name;
        int added;
        BOOL running, mainPause;
        const char* message; // null: none
    } cases[] = {
        {"no change", 0, FALSE, FALSE, nullptr},
        {"already at the longest run", 600, TRUE, TRUE, nullptr},
        {"run over", 10, FALSE, TRUE, "Run is not in progress any more."},
        {"before the main pause", 10, TRUE, FALSE,
         "The Run Time can be modified only after reaching the main 'pause' command."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // A run of 720 minutes is already the longest, so adding 600 changes nothing. Both
        // no-change cases pass without a message, the first even though no run is going: the run
        // state matters only for a real change.
        const int current = c.added == 600 ? 720 : 60;
        EXPECT_EQ(doc.ChangeRunLength(c.added, current, 600, c.running, c.mainPause), -1);
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    EXPECT_TRUE(link.sentUntagged.empty());
    EXPECT_EQ(views.plate.nRunTime, 60);
    EXPECT_EQ(views.listings, 0);
    EXPECT_FALSE(std::filesystem::exists(root / "scl" / "Tavik.scl"));
}

TEST_F(RunLengthChange, CutToSeventySecondsFromNowGoesOutWithTagZero)
{
    // 30 of 60 minutes gone; cutting 30 would end the run now, so it ends at 31 minutes:
    // 31 - (1800 x 0.016666668 - 0.25) = 1.2499976 minutes still to run.
    EXPECT_EQ(doc.ChangeRunLength(-30, 60, 1800, TRUE, TRUE), 31);
    // The first line carries the change actually made, 31 - 60 = -29, not the -30 asked for; the
    // second carries the time left, rounded to six decimals.
    const std::vector<std::string> lines = {"RunLength mins -29", "Pause=1.249998"};
    EXPECT_EQ(link.sentUntagged, lines);
    EXPECT_TRUE(link.sent.empty()) << "no script name, no step tag";
    EXPECT_EQ(script(), "RunLength mins -29\r\nPause=1.249998\r\n");
    EXPECT_EQ(views.plate.nRunTime, 31);
    EXPECT_EQ(views.listings, 1);
    EXPECT_TRUE(messages.empty());
}

TEST_F(RunLengthChange, ARefusedLineIsSaidAndTheOtherStillGoes)
{
    link.sendResult = FALSE;
    // 60 + 1000 is cut to the limit of 720, so 660 is added. With 0 seconds gone the pause is 720
    // - (0 - 0.25) = 720.25.
    EXPECT_EQ(doc.ChangeRunLength(1000, 60, 0, TRUE, TRUE), 720);
    EXPECT_EQ(link.sentUntagged.size(), 2u);
    EXPECT_EQ(messages,
              (std::vector<std::string>{"Failed to send command\n'RunLength mins 660'\n to the Pelix",
                                        "Failed to send command\n'Pause=720.250000'\n to the Pelix"}));
    EXPECT_EQ(script(), "RunLength mins 660\r\nPause=720.250000\r\n");

    // Without a link the lines still go into the script file.
    CTavikDoc::SetLink(nullptr);
    messages.clear();
    // Counts from the 60 passed in, not from the 720 of the call before, and the script is
    // replaced, not appended to.
    EXPECT_EQ(doc.ChangeRunLength(-5, 60, 0, TRUE, TRUE), 55);
    EXPECT_EQ(script(), "RunLength mins -5\r\nPause=55.250000\r\n");
    EXPECT_TRUE(messages.empty());
}

} // namespace

TEST_F(RunLengthChange, AScriptOrLogThatCannotBeWrittenIsNamedWithItsCause)
{
    namespace fs = std::filesystem;
    const fs::path ic = root / "ic";
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path", ic.string());
    const std::string log = (ic / "LogFiles" / "tavikscl.log").string();
    const std::vector<std::string> lines = {"hv 0"};

    // The script's folder is missing: nothing can be opened there.
    fs::remove_all(root / "scl");
    EXPECT_FALSE(doc.WriteSclFile(FALSE, lines));
    // The log's name is taken by a folder.
    fs::create_directories(log);
    EXPECT_FALSE(doc.WriteSclFile(TRUE, lines));
    // Removes the folder of that name but leaves LogFiles above it, where the link is made next.
    fs::remove(log);
    // The log opens but its disk is full.
    if (fs::exists("/dev/full")) {
        // Opening /dev/full succeeds and writing to it fails for lack of space, which leads to the
        // write error instead of the open error.
        fs::create_symlink("/dev/full", log);
        EXPECT_FALSE(doc.WriteSclFile(TRUE, lines));
    }
    std::vector<std::string> expected = {"Cannot open file for writing: " + (root / "scl").string() +
                                             "/Tavik.scl",
                                         "Cannot open file for writing: " + log};
    if (fs::exists("/dev/full"))
        expected.push_back("Error when writing to the file: " + log);
    EXPECT_EQ(messages, expected);
}
