// RunStateTest.cpp -- the run state restored for the current application, the installed arrays a
// protocol changes, the instruction override, the close query and the pause keywords.
#include "../../platewise/tests/PlateTestKit.h"
#include "FakeViews.h"

#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>

#include <ledgrid/BoxButton.h>
#include <os/Profile.h>
#include <platewise/ChemistryBox.h>
#include <platewise/PlateCatalogBox.h>
#include <sampleio/CapNaming.h>

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

namespace {

// Counts the hook calls a test wants to see, on top of FakeViews. overrideProtocols starts at -1
// so that a call with zero protocols would still show, and runningStep at -1 means no step runs;
// the close query test sets it to 0.
struct Views : FakeViews {
    int overrideProtocols = -1, instrumentPage = 0, splash = 0, dropped = 0, recreated = 0, captions = 0;
    int runningStep = -1;
    void RecreateOverrideDialog(int protocols) override { overrideProtocols = protocols; }
    void RefreshInstrumentParameterPage() override { ++instrumentPage; }
    void ResetSplashTimer() override { ++splash; }
    void KillSplashTimer() override { ++splashStopped; }
    int splashStopped = 0;
    void DropSampleForm() override { ++dropped; }
    void RecreateCapillaryWindows() override { ++recreated; }
    void RefreshInstructionCaption() override { ++captions; }
    int GetRunningStep() override { return runningStep; }
};

// A catalog folder with plate P7 run Run01, one application with the required protocols, and the
// document's files in the same private root.
class RunState : public ::testing::Test {
protected:
    // The catalog member comes first because folder is built from its root, and the tables are
    // built from folder. By the time this body runs, all members exist, so their paths can be used
    // here.
    RunState() : m_catalog(kInstrument96On384)
    {
        doc.m_csDataSystemPath = folder;
        // The options are shared by the whole process and some tests change them, so every test
        // starts from a default set.
        CProtocolOptions::Get() = CProtocolOptions();
        std::string protocols = "[Applications]\nSequencing\tS\n[Sequencing Protocols]\nN/A\t000000\n";
        for (const char* p : {"Inject Samples and Run", "Matrix Fill and Prerun", "Prerun Only",
                              "Store Capillaries", "Replace Capillaries", "Focus Capillaries"})
            protocols += std::string(p) + "\t000000\n";
        // The stream is a temporary that ends with this statement, which flushes and closes the
        // file before LoadProtocols reads it.
        std::ofstream(folder + "Protocols.ini") << protocols;
        EXPECT_TRUE(tables.LoadProtocols());
        tables.SetCurrentApplication(0);
        doc.CreateLastRunRecords({"Sequencing"});
        CAttributes plate = platetest::plateRecord("P7");
        // The bar code is given to the catalog alone; the first test finds it again in the
        // last-run record, which shows that the plate was looked up.
        plate.csBarCode = "BC7";
        EXPECT_TRUE(platetest::writePlate(m_catalog.folder / "P7Run01.plt", plate));
        CTavikDoc::SetViews(&views);
    }
    // Takes the hook pointer back while views still exists, since members are destroyed after this
    // body.
    ~RunState() override { CTavikDoc::SetViews(nullptr); }

    // Puts one run record into Preferences.ini and has the document read it, as at start-up. A
    // failed ASSERT returns from this helper but not from the test that called it.
    void lastRun(const char* value)
    {
        ASSERT_TRUE(WritePrivateProfileString("4x96", "Last 4x96 Run Sequencing", value,
                                              (folder + "Preferences.ini").c_str()));
        ASSERT_TRUE(CTavikDoc::ReadWriteLastRuns(TRUE, FALSE));
    }

    // Declaration order matters: folder needs m_catalog, and tables needs folder.
    platetest::CatalogRoot m_catalog;
    std::string folder = m_catalog.root.path().string() + "/";
    CTavikDoc doc;
    CMacrosAndApps tables{folder};
    Views views;
};

TEST_F(RunState, AnUnfinishedRunResumesAtItsIndexPosition)
{
    CPlateCatalogBoxTavik catalog(nullptr, nullptr);
    CChemistryBox chemistry(nullptr, nullptr);
    // The third field is the index position counted from 1: the 2 here becomes position 1 inside
    // the program and shows as [2] in the title.
    lastRun("P7 Run01 2 1 0 0 0");
    doc.RestoreRunState(TRUE);
    EXPECT_TRUE(m_catalog.boxes.empty()) << m_catalog.boxes.at(0);
    EXPECT_EQ(views.overrideProtocols, CMacrosAndApps::GetProtocolCount());
    EXPECT_EQ(catalog.GetCurrentAppType(), 0);
    EXPECT_EQ(catalog.GetTotNumItems(), 1) << "the catalog box is initialised for the application";
    EXPECT_EQ(CSampleioNaming::GetIndexPosition(), 1);
    EXPECT_EQ(doc.GetTitle(), "Corvex (Sequencing) P7Run01 [2]");
    std::string barCode;
    CTavikDoc::GetLastRunRecord()->GetPlateRun(nullptr, nullptr, &barCode);
    EXPECT_EQ(barCode, "BC7");
    EXPECT_EQ(views.instrumentPage, 0) << "only an application switch refreshes the page";

    // The second call stands for an application switch. It refreshes the instrument page and must
    // find the same unfinished run, so the title stays as it was.
    doc.RestoreRunState(FALSE);
    EXPECT_EQ(views.instrumentPage, 1);
    EXPECT_EQ(doc.GetTitle(), "Corvex (Sequencing) P7Run01 [2]");
}

TEST_F(RunState, ARemovedPlateStartsOverAtTheDefaultPosition)
{
    CPlateCatalogBoxTavik catalog(nullptr, nullptr);
    // P8 is not in the catalog, so the stored index 3 is dropped and the position becomes 0, shown
    // as [1], though the title still names the plate.
    lastRun("P8 R1 3 1 1 0 0 \"C:\\Data\\P8R1\"");
    doc.RestoreRunState(TRUE);
    ASSERT_EQ(m_catalog.boxes.size(), 1u);
    EXPECT_EQ(m_catalog.boxes[0], "The Plate/Run 'P8/R1' has been removed from the Plate Catalog.\nYou will "
                                  "need to run a new plate at Index Position 1.");
    EXPECT_EQ(views.splash, 1);
    EXPECT_EQ(CSampleioNaming::GetIndexPosition(), 0);
    EXPECT_TRUE(CTavikDoc::GetLastRunRecord()->IsComplete());
    // The buffer starts as "x" and the default is "missing", so an empty result can come only from
    // a key that is present with an empty value.
    char value[100] = "x";
    GetPrivateProfileString("4x96", "Last 4x96 Run Sequencing", "missing", value, sizeof value,
                            (folder + "Preferences.ini").c_str());
    EXPECT_STREQ(value, "") << "the record is cleared in the file";
    EXPECT_EQ(doc.GetTitle(), "Corvex (Sequencing) P8R1 [1]");
}

TEST_F(RunState, FinishedRunsAndSameModeShowNoPlate)
{
    CPlateCatalogBoxTavik catalog(nullptr, nullptr);
    // Index 4 gives position 3. The plate is in the catalog, but a complete record leaves nothing
    // to resume.
    lastRun("P7 Run01 4 1 1 1 1");
    doc.RestoreRunState(TRUE);
    EXPECT_TRUE(m_catalog.boxes.empty()) << "a complete run is not looked up";
    EXPECT_EQ(CSampleioNaming::GetIndexPosition(), 3);

    // In this mode the stored index 2 of an unfinished run is passed over: default index 3 gives
    // position 2, and the title carries no plate.
    CProtocolOptions::Get().m_nNextPositionMode = 0;
    CProtocolOptions::Get().m_nDefaultIndex = 3;
    lastRun("P7 Run01 2 1 0 0 0");
    doc.RestoreRunState(FALSE);
    EXPECT_EQ(CSampleioNaming::GetIndexPosition(), 2) << "SAME uses the default index position";
    EXPECT_EQ(doc.GetTitle(), "Corvex (Sequencing) [3]");
}

TEST_F(RunState, InstalledArraysChangeAtTheNextProtocolStart)
{
    // A change takes two calls: a count is first held as pending, and a later call with -1 applies
    // it to the file, the usable capillaries and the windows.
    const std::string corvex = folder + "Corvex.ini";
    std::ofstream(corvex) << "[General]\nX\t1\n[Arrays]\nINSTALLED ARRAYS\t6\nOLD\t1\n";
    ASSERT_EQ(CTavikDoc::ReadInstalledArrays(0, corvex), 1);
    CProtocolOptions::Get().m_naDisabledCapillaries.assign(96, 0);
    CTavikDoc::MarkUninstalledCapillaries(+1);

    EXPECT_EQ(doc.SetInstalledArrays(2), 1);
    EXPECT_EQ(CTavikDoc::ms_nUsableCapillaries, 96) << "only pending";
    EXPECT_EQ(doc.SetInstalledArrays(-1), 1);
    EXPECT_EQ(views.dropped, 1);
    EXPECT_EQ(views.recreated, 1);
    EXPECT_EQ(CTavikDoc::ms_nUsableCapillaries, 32);
    // Two arrays of 16 leave 32 usable capillaries at the high end: 96 - 32 = 64 is the first
    // index still enabled, and 63 lies just below it.
    const auto& disabled = CProtocolOptions::Get().m_naDisabledCapillaries;
    EXPECT_EQ(disabled[63], 1);
    EXPECT_EQ(disabled[64], 0);
    EXPECT_EQ(CTavikDoc::ms_nPendingInstalledArrays, -1);
    // The file keeps the one line; start-up reads the same count back.
    ASSERT_EQ(CTavikDoc::ReadInstalledArrays(0, corvex), 1);
    EXPECT_EQ(CTavikDoc::ms_nUsableCapillaries, 32);
    // The section comes back as strings that each end in a zero, with one more zero after the
    // last. A zero right after the first string therefore proves that the OLD line is gone.
    char lines[200] = {};
    GetPrivateProfileSection("Arrays", lines, sizeof lines, corvex.c_str());
    EXPECT_EQ(std::string(lines), "INSTALLED ARRAYS\t2");
    EXPECT_EQ(lines[std::strlen(lines) + 1], '\0');

    // A count the next start-up would refuse leaves the file alone.
    EXPECT_EQ(doc.SetInstalledArrays(7), 1);
    EXPECT_EQ(doc.SetInstalledArrays(-1), 0);
    EXPECT_NE(m_catalog.boxes.at(0).find("Number Of Arrays must be between 1 and 6"), std::string::npos);
    ASSERT_EQ(CTavikDoc::ReadInstalledArrays(0, corvex), 1);
    EXPECT_EQ(CTavikDoc::ms_nUsableCapillaries, 32);

    // With the file gone, the request itself is refused with a message, before there is anything
    // to apply.
    std::filesystem::remove(corvex);
    EXPECT_EQ(doc.SetInstalledArrays(3), 0);
    EXPECT_EQ(m_catalog.boxes.at(1),
              "Cannot open the file for writing:\n" + corvex +
                  "\nPlease make sure it can be written before you start this protocol");
    // These two are static and would carry over into the next test, so they go back to -1.
    CTavikDoc::ms_nUsableCapillaries = -1;
    CTavikDoc::ms_nPendingInstalledArrays = -1;
}

TEST_F(RunState, ArraysChangedByAProtocolGiveTheCatalogItsButtonsBack)
{
    const std::string corvex = folder + "Corvex.ini";
    std::ofstream(corvex) << "[Arrays]\nINSTALLED ARRAYS\t6\n";
    ASSERT_EQ(CTavikDoc::ReadInstalledArrays(0, corvex), 1);
    CProtocolOptions::Get().m_naDisabledCapillaries.assign(96, 0);
    CPlateCatalogBoxTavik catalog(nullptr, nullptr);
    // Counts how many of the six button kinds are held disabled. A kind without a button adds
    // nothing, so the 6 expected below also proves that all six exist.
    auto heldDisabled = [&] {
        const CLedgrid& box = catalog;
        int n = 0;
        for (int kind = 0; kind < 6; ++kind)
            n += box.GetButton(kind) && box.GetButton(kind)->IsDisabledForAll();
        return n;
    };
    // As a protocol start that asks for another count leaves the box.
    catalog.DisableAllButtons(TRUE);
    CEventInOut::SetArraysChanged(TRUE);
    ASSERT_EQ(heldDisabled(), 6);

    // A refused count keeps the box locked and the flag for the step's end.
    EXPECT_EQ(doc.SetInstalledArrays(7), 1);
    EXPECT_EQ(doc.SetInstalledArrays(-1), 0);
    EXPECT_EQ(heldDisabled(), 6);
    EXPECT_TRUE(CEventInOut::IsArraysChanged());

    EXPECT_EQ(doc.SetInstalledArrays(4), 1);
    EXPECT_EQ(heldDisabled(), 6) << "only pending";
    EXPECT_EQ(doc.SetInstalledArrays(-1), 1);
    EXPECT_EQ(heldDisabled(), 0);
    EXPECT_FALSE(CEventInOut::IsArraysChanged());

    // Without the flag the box's buttons are left as they are.
    catalog.DisableAllButtons(TRUE);
    EXPECT_EQ(doc.SetInstalledArrays(5), 1);
    EXPECT_EQ(doc.SetInstalledArrays(-1), 1);
    EXPECT_EQ(heldDisabled(), 6);
    // Undoes the second DisableAllButtons, since without the flag nothing else gave the buttons
    // back.
    catalog.RestoreAllButtons(TRUE);
    CTavikDoc::ms_nUsableCapillaries = -1;
}

TEST_F(RunState, InstructionOverrideAndCloseQuery)
{
    std::ofstream(folder + "instructions.ini") << "[Sequencing]\nPrerun Only\tPut the buffer in.\n";
    // While an override is set it replaces the protocol's own text; clearing it refreshes the
    // caption once and brings the instructions from the tables back.
    doc.m_csInstructionOverride = "Use the other tray.";
    EXPECT_EQ(doc.GetInstructionText(2), "Use the other tray.");
    doc.ClearInstructionOverride();
    EXPECT_EQ(views.captions, 1);
    EXPECT_EQ(doc.GetInstructionText(2), CMacrosAndApps::GetInstructions(2));

    EXPECT_TRUE(doc.SaveModified()) << "nothing runs: no question";
    EXPECT_TRUE(m_catalog.boxes.empty());
    // Step 0 already counts as running. Both answers are tried, so the question must come up
    // twice, and only OK lets the document close.
    views.runningStep = 0;
    m_catalog.answer = IDCANCEL;
    EXPECT_FALSE(doc.SaveModified());
    m_catalog.answer = IDOK;
    EXPECT_TRUE(doc.SaveModified());
    ASSERT_EQ(m_catalog.boxes.size(), 2u);
    EXPECT_EQ(m_catalog.boxes[0], "If you exit now, the currently running workflow will not be "
                                  "completed.\nAre you sure you want to exit the Tavik?");
}

TEST_F(RunState, MessagesStopTheStartUpPictureFirst)
{
    // The prefix goes in front of the text, and the two strings fill its quoted places in order.
    // Every message stops the splash timer, hence two stops for two messages.
    EXPECT_EQ(CTavikDoc::ShowFormattedMessage("Start-up: ", 53148, "Arrays", "Corvex.ini", nullptr), 0);
    EXPECT_EQ(CTavikDoc::ShowMessageId(53079, MB_ICONSTOP), 0);
    EXPECT_EQ(m_catalog.boxes,
              (std::vector<std::string>{
                  "Start-up: Could not find the section:\n'Arrays'\nin the file:\n'Corvex.ini'",
                  "Out of Memory."}));
    EXPECT_EQ(views.splashStopped, 2);
}

TEST(PauseKeywords, UnitsComeFromTheLetterBeforeTheParenthesis)
{
    CTavikDoc doc;
    // A backslash parts the keywords. The letter s gives factor 1, m or M gives 60 and an unknown
    // letter 0. The doubled backslash leaves an empty keyword with factor 0, which still takes up
    // a slot.
    doc.SplitPauseKeywords("HIPRES_FILL(s)\\PAUSE_PRERUN(m)\\WAIT(M)\\ODD(x)\\\\AFTER_EMPTY(s)");
    const char* names[] = {"HIPRES_FILL", "PAUSE_PRERUN", "WAIT", "ODD", ""};
    const int factors[] = {1, 60, 60, 0, 0};
    for (int i = 0; i < 5; ++i) {
        EXPECT_EQ(doc.m_csPauseKeywords[i], names[i]) << i;
        EXPECT_EQ(doc.m_nPauseUnitFactors[i], factors[i]) << i;
    }
}

} // namespace
