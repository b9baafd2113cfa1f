// PlaceholdersTest.cpp -- protocol lines with "?" expanded from run values, per instrument type.
#include "FakeViews.h"

#include <tavikcore/Events.h>
#include <tavikcore/TavikDoc.h>

#include <sampleio/CapNaming.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

namespace {

// Expands protocol lines holding "?" through CTavikDoc, with the values coming from the run and
// plate data of FakeViews. FillPlaceholders hands back the finished text, while ExpandCommand
// returns whether it worked and writes the text to its first argument; failures arrive as message
// boxes, which the fixture collects. The placeholder map and the views are set up before a line is
// expanded. The keyword test at the end needs neither the fixture nor run values.
class Placeholders : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures the fixture, so TearDown must put the previous one back before the
        // fixture is destroyed.
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            return IDOK;
        });
        doc.BuildPlaceholderMap();
        CTavikDoc::SetViews(&views);
        views.run.nPMTVoltage[0] = 500;
        views.run.nPMTVoltage[1] = 510;
        views.run.nPMTVoltage[2] = 520;
        views.run.nPMTVoltage[3] = 530;
        views.plate.nRunTime = 60;
        views.plate.fRunVoltage = 9.5f;
    }
    void TearDown() override
    {
        CTavikDoc::SetViews(nullptr);
        ui::setMessageBoxHandler(m_previous);
        // The instrument type is static and the table test changes it per case; later tests start
        // from the 96 type again.
        CSampleioNaming::SetInstrumentType(kInstrument96);
    }

    CTavikDoc doc;
    FakeViews views;
    std::vector<std::string> messages;

private:
    ui::MessageBoxHandler m_previous;
};

TEST_F(Placeholders, LinesExpandPerInstrumentType)
{
    struct Case {
        CInstrumentType type;
        const char* command;
        const char* expanded; // "\n": the command is dropped
    };
    // With a run time of 60, "? -5" gives 55 and "? + 5" gives 65, while "? -x" has no number to
    // subtract, so 60 is kept and x follows as text. HV_RUN turns 9.5 into 9500. An empty result,
    // as for HIPRES_FLUSH1 on the 384 type, differs from the dropped command.
    const Case cases[] = {
        {kInstrument96, "PMT1 ? ? ? ?", "\n"},
        {kInstrument384, "PMT1 ? ? ? ?", "PMT1 500 510 520 530"},
        {kInstrument384, "DACPARM ? ? ? ? ?", "DACPARM 4 500 510 520 530"},
        {kInstrument96, "PAUSE_RUNTIME ? -5", "pause 55"},
        {kInstrument96, "PAUSE_RUNTIME ? + 5", "pause 65"},
        {kInstrument96, "PAUSE_RUNTIME ? -x", "pause 60 x"},
        {kInstrument96, "pause_runtime ?+0 more", "pause 60 more"},
        {kInstrument96, "HV_RUN ?", "hv 9500"},
        {kInstrument96, "hipres_flush1=?", "hipres=0"},
        {kInstrument384, "HIPRES_FLUSH1 ?", ""},
        {kInstrument96, "SETINDEXPOS_SMPL ?", "\n"},
        {kInstrument96On384, "SETINDEXPOS_SMPL ?", "setindexpos 1"},
        {kInstrument96, "TMPR ?", "TMPR 40.25"},
    };
    views.run.fRunTemperature = 40.25f;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.command);
        CSampleioNaming::SetInstrumentType(c.type);
        // Position 0 is written as 1 in the SETINDEXPOS_SMPL case.
        CSampleioNaming::SetIndexPosition(0);
        EXPECT_EQ(doc.FillPlaceholders(c.command, 0, FALSE, FALSE, FALSE), c.expanded);
    }
    // Exactly representable as a float, so times 1000 it gives 9531.25 with no rounding noise.
    views.plate.fRunVoltage = 9.53125f;
    EXPECT_EQ(doc.FillPlaceholders("HV_RUN ?", 0, FALSE, FALSE, FALSE), "hv 9531.25");
    EXPECT_GT(views.runTimeFromProtocol, 0);
}

TEST_F(Placeholders, FailuresAndKeywordsThatAreNeverExpanded)
{
    std::string out;
    // A known keyword without a handler and an unknown keyword (NOSUCH, below) fail with different
    // messages.
    EXPECT_FALSE(doc.ExpandCommand(out, "CAPUSE ?", 0, FALSE, FALSE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "No handler for the question mark #1 in the command:\nCAPUSE ?\nProtocol: ''");
    messages.clear();
    EXPECT_FALSE(doc.ExpandCommand(out, "NOSUCH ?", 0, FALSE, FALSE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "Wrong question mark detected:\nin the protocol \"\":\nNOSUCH ?");
    messages.clear();
    // The first mark takes the voltage and the second has no value left; marks are numbered from
    // 1, hence #2.
    EXPECT_FALSE(doc.ExpandCommand(out, "HV_RUN ? ?", 0, FALSE, FALSE));
    EXPECT_EQ(messages.at(0),
              "No handler for the question mark #2 in the command:\nHV_RUN ? ?\nProtocol: ''");

    messages.clear();
    // The question mark belongs to the operator's text, so the line must come through unchanged.
    EXPECT_TRUE(doc.ExpandCommand(out, "Confirm_Box: Ready?", 0, FALSE, FALSE));
    EXPECT_EQ(out, "Confirm_Box: Ready?");
    // A line without a mark is still looked at: its scan rate is stored in the document.
    EXPECT_TRUE(doc.ExpandCommand(out, "scanrate 12", 0, FALSE, FALSE));
    EXPECT_EQ(doc.m_nScanRate, 12);
    EXPECT_TRUE(messages.empty());

    // Injection-only values outside the injection task are empty: the line fails.
    views.injectionTask = 3;
    EXPECT_EQ(doc.FillPlaceholders("HV_RUN ?", 0, TRUE, FALSE, FALSE), "");
    // The same line works once the task number passed equals injectionTask, 3.
    EXPECT_EQ(doc.FillPlaceholders("HV_RUN ?", 3, TRUE, FALSE, FALSE), "hv 9500");
}

TEST_F(Placeholders, ValuesHoldingQuestionMarksAreNotExpandedAgain)
{
    doc.m_csRunFolder = "/data/run?1";
    doc.m_csRunID = "R?";
    views.plate.csPlateID = "";
    // Going back over the output would find the mark inside "/data/run?1" and put 60 there; the
    // second value has to land on the command's own second mark.
    EXPECT_EQ(doc.FillPlaceholders("DATASET ? ?", 0, FALSE, FALSE, FALSE), "DATASET /data/run?1 60");
    EXPECT_TRUE(doc.m_bRunFolderUsed);
    // An empty plate ID becomes " NULL " with its own spaces, which is why two spaces follow "R?".
    EXPECT_EQ(doc.FillPlaceholders("RUNINFO ? ?", 0, FALSE, FALSE, FALSE), "RUNINFO R?  NULL ");
}

TEST_F(Placeholders, AFirstRunsListingShowsTheRunIdTheStartWillTake)
{
    // Before any run the document holds no run ID; the listing of a step naming it (before the
    // start takes the ID) shows the task view's new one rather than failing the start.
    views.newRunID = "Run01";
    views.plate.csPlateID = "P1";
    std::string out;
    EXPECT_FALSE(doc.ExpandCommand(out, "RUNINFO RUNID ? PLATEID ?", 0, FALSE, FALSE));
    messages.clear();
    // Listing is a static mode, so it has to be ended again before the test returns.
    CEventInOut::BeginListing();
    EXPECT_TRUE(doc.ExpandCommand(out, "RUNINFO RUNID ? PLATEID ?", 0, FALSE, FALSE));
    EXPECT_EQ(out, "RUNINFO RUNID Run01 PLATEID P1");
    doc.m_csRunID = "Run07"; // once a run has its ID, that is the one shown
    EXPECT_TRUE(doc.ExpandCommand(out, "RUNINFO RUNID ? PLATEID ?", 0, FALSE, FALSE));
    EXPECT_EQ(out, "RUNINFO RUNID Run07 PLATEID P1");
    CEventInOut::EndListing();
    EXPECT_TRUE(messages.empty());
}

TEST(ScriptKeywords, FirstMatchWinsAndBeginLoopOnlyWhenAsked)
{
    // Case does not matter, and the longer Confirm_Box_Ex is not mistaken for Confirm_Box.
    EXPECT_EQ(CTavikDoc::FindScriptKeyword("confirm_box: go?", FALSE), 51811);
    EXPECT_EQ(CTavikDoc::FindScriptKeyword("Confirm_Box_Ex: go", FALSE), 51812);
    EXPECT_EQ(CTavikDoc::FindScriptKeyword("Run_Script x", FALSE), 51823);
    // The keyword must end where the word ends; a further letter makes it no match.
    EXPECT_EQ(CTavikDoc::FindScriptKeyword("Run_Scriptx", FALSE), 0);
    EXPECT_EQ(CTavikDoc::FindScriptKeyword("BeginLoop ?", FALSE), 0);
    EXPECT_EQ(CTavikDoc::FindScriptKeyword("BeginLoop ?", TRUE), 51821);
    CTavikDoc doc;
    doc.BuildPlaceholderMap();
    EXPECT_TRUE(doc.CheckPauseKeywords());
    // Keys are lower case, and the list has one number for each of the five marks of a DACPARM
    // line.
    EXPECT_EQ(doc.GetPlaceholderMap().at("dacparm"), (std::vector<int>{19, 4, 5, 38, 39}));
    EXPECT_EQ(doc.GetPlaceholderMap().at("userinput"), std::vector<int>{7});
}

} // namespace
