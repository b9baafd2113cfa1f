// TaskViewCoreTest.cpp -- starting a workflow task: the step menu, the laser check before any plate
// file is written, a plate set's marker and plate ID stored with its run, the number of injections
// and the index position kept over a refused start.
#include "../../platewise/tests/PlateTestKit.h"
#include "FakeViews.h"

#include <tavikcore/LastRunRecord.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TaskList.h>
#include <tavikcore/TaskViewCore.h>
#include <tavikcore/TavikDoc.h>

#include <os/Profile.h>
#include <platewise/ChemistryBox.h>
#include <platewise/PlateCatalogBox.h>
#include <platewise/PlateFile.h>
#include <platewise/PlateSettings.h>
#include <sampleio/CapNaming.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Reads the whole file in binary mode, so a later comparison is byte for byte with no newline
// translation. A file that cannot be opened gives an empty vector, and two of those compare equal,
// so the caller first asserts that the bytes are not empty.
std::vector<char> fileBytes(const std::filesystem::path& file)
{
    std::ifstream in(file, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Lets the tests run the real CTaskViewCore::StartTask without windows or an instrument. The
// overrides count their calls, return a field the test has set or give a fixed answer, so the
// counters show how far a start got before it was refused.
class FakeTaskView : public CTaskViewCore {
public:
    CTaskList list;
    CPlateCatalogBoxTavik* box = nullptr;
    CPlateChoice choice;
    // TRUE makes the step menu take over the start: StartTask then returns before anything is
    // updated, listed or started.
    BOOL stepMenu = FALSE;
    BOOL automation = FALSE;
    int updates = 0, reloads = 0, listings = 0, starts = 0, logged = 0, overwriteCount = 0;
    std::vector<std::string> messages;
    std::vector<int> answers; // message answers in order, IDOK when they run out
    // -1 is neither TRUE nor FALSE, so a comparison with either value fails as long as ShowButtons
    // has not been called.
    BOOL shownStart = -1, shownStop = -1;
    std::string markerAnswer, plateIDAnswer;

protected:
    CTaskList& TaskList() override { return list; }
    BOOL ShowStepMenu(int) override { return stepMenu; }
    // The comma expression counts the call and still yields TRUE, so page validation cannot be
    // what refuses a start in these tests.
    BOOL UpdateAllData(BOOL) override { return ++updates, TRUE; }
    void ReloadParameters() override { ++reloads; }
    int RunSelectPlateDialog(CPlateCatalogBoxTavik&, CPlateChoice& out) override
    {
        // The choice is handed out even for a cancel. Leaving its plate ID empty is how a test
        // plays the Cancel button.
        out = choice;
        return choice.plateID.empty() ? IDCANCEL : IDOK;
    }
    BOOL ListProtocolCommands(int, int) override { return ++listings, TRUE; }
    BOOL CanStart(BOOL) override { return TRUE; }
    BOOL StartProtocolEvent(int, int) override { return ++starts, TRUE; }
    BOOL RunEventExists() override { return TRUE; }
    BOOL IsRunEventLogged() override { return FALSE; }
    void SetRunEventLogged() override { }
    BOOL LogProtocolSent(int) override { return ++logged, TRUE; }
    BOOL IsAutomationMode() override { return automation; }
    void ShowButtons(BOOL start, BOOL stop, BOOL) override
    {
        shownStart = start;
        shownStop = stop;
    }
    int ShowMessage(const std::string& text, unsigned) override
    {
        messages.push_back(text);
        if (answers.empty())
            return IDOK;
        const int answer = answers.front();
        answers.erase(answers.begin());
        return answer;
    }
    // The operator's answers to the marker dialog: the marker name and plate ID the plate lacks.
    int RunMarkerDialog(std::string& markerName, std::string& plateID) override
    {
        if (markerName.empty())
            markerName = markerAnswer;
        if (plateID.empty())
            plateID = plateIDAnswer;
        // The dialog is accepted whatever the two answers hold; cancelling it is not played here.
        return IDOK;
    }
    // The number comes from the test, so no RSD files have to exist on disk to bring up the
    // overwrite question.
    int CountFilesToOverwrite(const std::string&) override { return overwriteCount; }
    CPlateCatalogBoxTavik* GetCatalogBox() override { return box; }

public:
    using CTaskViewCore::LimitInjections;
};

// A 4x96 instrument with plate P7 in the catalog, a sequencing and a genotyping application.
class TaskViewCoreTest : public ::testing::Test {
protected:
    TaskViewCoreTest() : m_catalog(kInstrument96On384)
    {
        doc.m_csDataSystemPath = folder;
        // The options are one shared object behind Get(), so assigning a default-constructed one
        // drops whatever an earlier test left there.
        CProtocolOptions::Get() = CProtocolOptions();
        // The order of these lines gives the index that useApplication takes: 0 is Sequencing, 1
        // is Genotyping and 2 is SNP Genotyping.
        std::string protocols = "[Applications]\nSequencing\tS\nGenotyping\tG\nSNP Genotyping\tSNP\n";
        for (const char* app : {"Sequencing", "Genotyping", "SNP Genotyping"}) {
            protocols += "[" + std::string(app) + " Protocols]\nN/A\t111111\n";
            for (const char* p : {"Inject Samples and Run", "Matrix Fill and Prerun", "Prerun Only",
                                  "Store Capillaries", "Replace Capillaries", "Focus Capillaries"})
                protocols += std::string(p) + "\t111111\n";
        }
        // The unnamed stream is destroyed at the end of this statement, which flushes and closes
        // the file before LoadProtocols reads it on the next line.
        std::ofstream(folder + "Protocols.ini") << protocols;
        EXPECT_TRUE(tables.LoadProtocols());
        doc.CreateLastRunRecords({"Sequencing", "Genotyping", "SNP Genotyping"});
        // A maximum of -1 means no limit. The setting is static, so it is put back both here and
        // in the destructor to keep one test's limit out of the next.
        CPlateParamSettings::m_static_IniAttributes.m_nMaxInjections = -1;
    }
    ~TaskViewCoreTest() override
    {
        // The filter is static as well: a test that left "Green" behind would have later
        // genotyping starts refused.
        CChemistryBox::SetLaserModeFilter("");
        CPlateParamSettings::m_static_IniAttributes.m_nMaxInjections = -1;
    }
    void useApplication(int app)
    {
        // The application is switched before the tasks are filled, so that the rows belong to the
        // new application and not to the previous one.
        tables.SetCurrentApplication(app);
        view.list.FillTasks();
    }

    // Members are built in the order they are declared, and this order matters: folder is taken
    // from the root of m_catalog, and tables is constructed from folder. Moving either one up
    // would use a member that is not yet built.
    platetest::CatalogRoot m_catalog;
    std::string folder = m_catalog.root.path().string() + "/";
    CTavikDoc doc;
    CMacrosAndApps tables{folder};
    FakeTaskView view;
};

TEST_F(TaskViewCoreTest, AProtocolOfSeveralStepsOpensTheStepMenuAndStartsNothing)
{
    useApplication(0);
    view.stepMenu = TRUE;
    // The call returns TRUE although nothing was started, so the result alone does not tell a
    // caller that a task is running; IsIdle does.
    EXPECT_TRUE(view.StartTask(view.list.GetStoreRow(), 0, 0, FALSE));
    // None of the counters can go below zero, so one sum of 0 proves that all four are 0.
    EXPECT_EQ(view.updates + view.listings + view.starts + view.logged, 0);
    EXPECT_TRUE(view.IsIdle());

    // The step picked from the menu (mode -1) starts without a second menu.
    EXPECT_TRUE(view.StartTask(view.list.GetStoreRow(), 1, -1, FALSE));
    // stepMenu is still TRUE at this second call, so a single start shows that mode -1 went past
    // the menu.
    EXPECT_EQ(view.starts, 1);
    EXPECT_EQ(view.logged, 1);
    EXPECT_FALSE(view.IsIdle());
    EXPECT_EQ(view.list.GetRunningRow(), view.list.GetStoreRow());
    EXPECT_FALSE(view.GetStartState());
    EXPECT_TRUE(view.GetStopState());
}

TEST_F(TaskViewCoreTest, GenotypingOnOneLaserIsRefusedBeforeAnyPlateFileIsWritten)
{
    const std::filesystem::path plateFile = m_catalog.folder / "P7.plt";
    ASSERT_TRUE(platetest::writePlate(plateFile, platetest::plateRecord("P7", "Genotyping"), 1));
    CPlateCatalogBoxTavik catalog(nullptr, nullptr);
    catalog.SetCurrentApp("Genotyping", CPlateCatalogBoxTavik::kAppGenotyping);
    catalog.Initialize();
    // The bytes are taken after Initialize, so a write made while the catalog loads would not be
    // blamed on the refused start.
    const std::vector<char> before = fileBytes(plateFile);
    ASSERT_FALSE(before.empty());
    useApplication(1);
    // With only "Green" allowed the instrument counts as a single laser one, which is what makes
    // application 1 refuse the start.
    ASSERT_TRUE(CChemistryBox::SetLaserModeFilter("Green"));

    CLastRunRecord* record = CTavikDoc::GetLastRunRecord();
    ASSERT_NE(record, nullptr);
    // The old run and the index position 2 are planted so that a value overwritten by the refused
    // start, or not put back after it, shows up in the checks at the end.
    record->SetPlateRun("OLD", "R9", "BC");
    record->m_nIndexPosition = 2;
    CSampleioNaming::SetIndexPosition(2);

    ASSERT_NE(catalog.GetAttributes("P7", nullptr), nullptr)
        << (m_catalog.boxes.empty() ? "" : m_catalog.boxes[0]);
    std::string newRun;
    // Shows that a new run ID can be had for P7, so the refusal below cannot come from a lack of
    // one.
    ASSERT_TRUE(catalog.FindNewRunID("P7", &newRun));
    view.box = &catalog;
    view.choice.plateID = "P7";
    EXPECT_FALSE(view.StartTask(view.list.GetInjectRow(), 0, 0, FALSE));
    ASSERT_FALSE(view.messages.empty()) << (m_catalog.boxes.empty() ? "" : m_catalog.boxes[0]);
    EXPECT_EQ(view.messages.back(), "Genotyping application can only run on a dual laser Instrument");
    // The refusal has to come before the protocol is listed, started or logged, so all three
    // counts stay at 0.
    EXPECT_EQ(view.listings + view.starts + view.logged, 0);
    EXPECT_EQ(view.reloads, 1) << "the parameter pages come back from their backup";
    EXPECT_EQ(fileBytes(plateFile), before);
    std::string plate, run;
    record->GetPlateRun(&plate, &run, nullptr);
    EXPECT_EQ(plate, "OLD");
    EXPECT_EQ(run, "R9");
    EXPECT_EQ(record->m_nIndexPosition, 2);
    EXPECT_EQ(CSampleioNaming::GetIndexPosition(), 2);
    EXPECT_TRUE(view.IsIdle());
}

TEST_F(TaskViewCoreTest, APlateSetsMarkerAndPlateIDGivenAtItsStartAreStoredWithItsRun)
{
    // A plate set without a plate ID or a marker name: the operator gives both when it starts.
    CAttributes set = platetest::plateRecord("", "SNP Genotyping");
    set.csPlateSetID = "S1";
    ASSERT_TRUE(platetest::writePlate(m_catalog.folder / "S1.plt", set, CPlateCatalogBoxTavik::kAppPlateSet));
    CPlateCatalogBoxTavik catalog(nullptr, nullptr);
    // A plate set is shown through its own catalog kind, kAppPlateSet, while the application name
    // stays "SNP Genotyping".
    catalog.SetCurrentApp("SNP Genotyping", CPlateCatalogBoxTavik::kAppPlateSet);
    catalog.Initialize();
    useApplication(2);
    view.box = &catalog;
    // The set has no plate ID of its own, so the choice carries its set ID. The name of the run's
    // file below is built from the same "S1".
    view.choice.plateID = "S1";
    view.markerAnswer = "M9";
    view.plateIDAnswer = "PX";
    ASSERT_TRUE(view.StartTask(view.list.GetInjectRow(), 0, 0, FALSE))
        << (view.messages.empty() ? "" : view.messages.back());
    EXPECT_EQ(view.starts, 1);

    // The run's plate file, read by the plate file reader, names both.
    const std::filesystem::path run = m_catalog.folder / ("S1" + view.GetNewRunID() + ".plt");
    ASSERT_TRUE(std::filesystem::exists(run)) << run;
    // Loading the file from disk checks what was really written, not what the view or the catalog
    // still holds in memory.
    CPlateFile file;
    ASSERT_TRUE(file.Load(run.c_str(), nullptr));
    const auto& values = file.KeyValues();
    // The key is asserted first because at() throws on a missing key, which would end the test
    // without a clear message.
    ASSERT_TRUE(values.count("PLATE ID"));
    EXPECT_EQ(values.at("PLATE ID"), "PX");
    ASSERT_TRUE(values.count("MARKER NAME"));
    EXPECT_EQ(values.at("MARKER NAME"), "M9");
}

TEST_F(TaskViewCoreTest, AnOverwriteRefusedLeavesTheIndexPositionAndLastRunAsTheyWere)
{
    const std::filesystem::path plateFile = m_catalog.folder / "P7.plt";
    ASSERT_TRUE(platetest::writePlate(plateFile, platetest::plateRecord("P7")));
    CPlateCatalogBoxTavik catalog(nullptr, nullptr);
    catalog.SetCurrentApp("Sequencing", CPlateCatalogBoxTavik::kAppSequencing);
    catalog.Initialize();
    useApplication(0);
    // The question below names the first of these paths, with the application at index 0 in use.
    doc.m_csaStoragePaths = {"C:\\Data", "C:\\Gen"};
    CLastRunRecord* record = CTavikDoc::GetLastRunRecord();
    ASSERT_NE(record, nullptr);
    record->SetPlateRun("OLD", "R9", "BC");
    // The record gets 1 and the naming gets 3 on purpose. With equal numbers, a restore that
    // copied one into the other would go unnoticed.
    record->m_nIndexPosition = 1;
    CSampleioNaming::SetIndexPosition(3);

    view.box = &catalog;
    view.choice.plateID = "P7";
    view.overwriteCount = 3;
    view.answers = {IDNO};
    EXPECT_FALSE(view.StartTask(view.list.GetInjectRow(), 0, 0, FALSE));
    ASSERT_EQ(view.messages.size(), 1u) << (m_catalog.boxes.empty() ? "" : m_catalog.boxes[0]);
    EXPECT_EQ(view.messages[0],
              "The RSD files to be created will overwrite 3 existing file(s) in the folder\n"
              "\"C:\\Data\\P7" +
                  view.GetNewRunID() + "\"\nDo you want to continue?");
    // Without this check the folder in the expected text could be plain "P7" on both sides and
    // still match. It also shows that the new run ID can still be read after the refusal.
    EXPECT_FALSE(view.GetNewRunID().empty());
    EXPECT_EQ(view.listings + view.starts, 0);
    std::string plate, run;
    record->GetPlateRun(&plate, &run, nullptr);
    EXPECT_EQ(plate + "/" + run, "OLD/R9");
    EXPECT_EQ(record->m_nIndexPosition, 1);
    EXPECT_EQ(CSampleioNaming::GetIndexPosition(), 3);

    // Yes goes on to list the protocol and start it.
    view.messages.clear();
    // overwriteCount is still 3, so the same question comes up again and takes this answer.
    view.answers = {IDYES};
    EXPECT_TRUE(view.StartTask(view.list.GetInjectRow(), 0, 0, FALSE));
    EXPECT_EQ(view.starts, 1);
    EXPECT_EQ(view.list.GetRunningRow(), view.list.GetInjectRow());
}

TEST_F(TaskViewCoreTest, BaseCallersOfThePlateAndTheirMessages)
{
    ASSERT_TRUE(platetest::writePlate(m_catalog.folder / "P7.plt", platetest::plateRecord("P7")));
    CPlateCatalogBoxTavik catalog(nullptr, nullptr);
    catalog.SetCurrentApp("Sequencing", CPlateCatalogBoxTavik::kAppSequencing);
    catalog.Initialize();
    ASSERT_NE(catalog.GetAttributes("P7", nullptr), nullptr);
    auto& settings = CPlateParamSettings::m_static_IniAttributes;
    // This is a copy, not a reference, so the shared settings can be changed below and put back
    // whole at the end.
    const auto saved = settings;
    // The two lists run in parallel: "Phred" at index 1 belongs to "phred.so" at index 1, and it
    // is the file name that CheckBaseCallers returns.
    settings.m_csBaseCallerNames = {"", "Phred"};
    settings.m_csBaseCallerFiles = {"", "phred.so"};
    auto withCaller = [&](const char* caller) {
        catalog.GetAttributesForUpdate()->csBaseCaller = caller;
        catalog.CopyAttributes(TRUE);
    };

    // The list is split at the comma. "Phred" is known and gives "phred.so" as the first name;
    // "Bogus" is not in the list, so it costs one box but does not make the check fail.
    withCaller("Phred, Bogus");
    std::vector<std::string> names;
    // Starts at a value the check does not leave behind, so the 0 found afterwards must have been
    // written by the call.
    int empty = -1;
    m_catalog.boxes.clear();
    EXPECT_TRUE(CTaskViewCore::CheckBaseCallers(catalog, 0, &names, &empty));
    EXPECT_EQ(m_catalog.boxes,
              std::vector<std::string>{"'Bogus' is not a valid base caller. It will be ignored"});
    ASSERT_FALSE(names.empty());
    EXPECT_EQ(names[0], "phred.so");
    EXPECT_EQ(empty, 0);

    withCaller("");
    // With the default cleared as well there is no caller to fall back on, which is the state the
    // cases below need.
    settings.m_csDefaultBaseCaller.clear();
    const std::string none =
        "No Base Caller specified in the definition of this plate and\nno Default Base Caller "
        "available.";
    // With no caller at all the mode decides. Mode 0 warns and follows the answer, so Cancel gives
    // FALSE and OK gives TRUE; mode 1 refuses even after OK; mode 2 accepts without a box.
    struct Case {
        int mode, answer;
        BOOL result;
        std::vector<std::string> boxes;
    } cases[] = {
        {0, IDCANCEL, FALSE, {none + "\n\nAutomatic Base Calling will be skipped."}},
        {0, IDOK, TRUE, {none + "\n\nAutomatic Base Calling will be skipped."}},
        {1, IDOK, FALSE, {none}},
        {2, IDOK, TRUE, {}},
    };
    for (const Case& c : cases) {
        m_catalog.boxes.clear();
        m_catalog.answer = c.answer;
        EXPECT_EQ(CTaskViewCore::CheckBaseCallers(catalog, c.mode, nullptr, &empty), c.result) << c.mode;
        EXPECT_EQ(m_catalog.boxes, c.boxes) << c.mode;
    }
    m_catalog.answer = IDOK;

    // Under remote control no box waits: the client is told, and the box's default answer (OK)
    // is taken.
    struct RemoteViews : FakeViews {
        std::vector<std::string> told;
        BOOL IsRemoteControl() override { return TRUE; }
        int ShowMessage(const std::string& text, unsigned, int severity) override
        {
            told.push_back(text + "|" + std::to_string(severity));
            return 1;
        }
    } remote;
    CTavikDoc::SetViews(&remote);
    m_catalog.boxes.clear();
    // A box answered with Cancel would turn mode 0 into FALSE, so the TRUE below proves that this
    // answer was not used.
    m_catalog.answer = IDCANCEL;
    EXPECT_TRUE(CTaskViewCore::CheckBaseCallers(catalog, 0, nullptr, &empty));
    EXPECT_FALSE(CTaskViewCore::CheckBaseCallers(catalog, 1, nullptr, &empty));
    // remote is a local object and the document holds a pointer to it, so the pointer has to be
    // cleared before the test returns.
    CTavikDoc::SetViews(nullptr);
    EXPECT_TRUE(m_catalog.boxes.empty());
    EXPECT_EQ(remote.told, (std::vector<std::string>{none + "\n\nAutomatic Base Calling will be skipped.|1",
                                                     none + "|1"}));
    m_catalog.answer = IDOK;
    settings = saved;
}

TEST_F(TaskViewCoreTest, LaserModeTexts)
{
    CAttributes plate(96);
    plate.csLaserMode = "Blue";
    ASSERT_TRUE(CChemistryBox::SetLaserModeFilter("Green"));
    EXPECT_EQ(CTaskViewCore::CheckLaserMode(plate, 0),
              "Laser Mode \"Blue\" is incompatible with the type of this Instrument");
    // The filter is "Green" and the plate says "green": the comparison ignores case.
    plate.csLaserMode = "green";
    EXPECT_EQ(CTaskViewCore::CheckLaserMode(plate, 0), "");
    // The plate's own mode fits the instrument, yet application 1 is refused because it needs both
    // lasers.
    EXPECT_EQ(CTaskViewCore::CheckLaserMode(plate, 1),
              "Genotyping application can only run on a dual laser Instrument");
    ASSERT_TRUE(CChemistryBox::SetLaserModeFilter("Green And Blue"));
    EXPECT_EQ(CTaskViewCore::CheckLaserMode(plate, 1), "");
}

TEST_F(TaskViewCoreTest, TooManyInjectionsAreCutToTheMaximum)
{
    // With a maximum of 4, asking for 6 brings a question: OK cuts it to 4, Cancel returns FALSE
    // and leaves 6. Asking for 0 becomes 4 without a question, and 3 stays. A maximum of -1 or 0
    // sets no limit, so 9 and 0 pass unchanged.
    struct Case {
        int maximum, asked, answer;
        BOOL result;
        int after;
        bool question;
    } cases[] = {
        {4, 6, IDOK, TRUE, 4, true},  {4, 6, IDCANCEL, FALSE, 6, true}, {4, 0, IDOK, TRUE, 4, false},
        {4, 3, IDOK, TRUE, 3, false}, {-1, 9, IDOK, TRUE, 9, false},    {0, 0, IDOK, TRUE, 0, false},
    };
    for (const Case& c : cases) {
        CPlateParamSettings::m_static_IniAttributes.m_nMaxInjections = c.maximum;
        CAttributes plate(96);
        plate.nNumInjections = c.asked;
        view.messages.clear();
        // Assigned anew for each case, because a case that asks nothing leaves its answer unused
        // and it would otherwise answer the next case's question.
        view.answers = {c.answer};
        EXPECT_EQ(view.LimitInjections(plate), c.result) << c.maximum << " " << c.asked;
        EXPECT_EQ(plate.nNumInjections, c.after) << c.maximum << " " << c.asked;
        ASSERT_EQ(view.messages.size(), c.question ? 1u : 0u) << c.maximum << " " << c.asked;
        if (c.question) {
            EXPECT_EQ(view.messages[0],
                      "Number of injections specified in the plate setup (6) \nexceeds the maximum "
                      "number currently allowed (4).\n4 will be used.");
        }
    }
}

TEST_F(TaskViewCoreTest, AutomationKeepsBothButtonsOffButTracksTheirStates)
{
    view.automation = TRUE;
    view.EnableButtons(FALSE);
    view.SetIdle(FALSE);
    // The states follow SetIdle even under automation: a running task has Start off and Stop on,
    // although neither button is shown enabled.
    EXPECT_FALSE(view.GetStartState());
    EXPECT_TRUE(view.GetStopState());
    view.EnableButton(1, FALSE);
    view.EnableButtons(FALSE);
    EXPECT_EQ(view.shownStart, FALSE);
    EXPECT_EQ(view.shownStop, FALSE);
    view.automation = FALSE;
    // Clearing the fake's flag redraws nothing by itself; the call to SetIdle is what passes the
    // tracked states on to ShowButtons again.
    view.SetIdle(TRUE);
    EXPECT_EQ(view.shownStart, TRUE);
    EXPECT_EQ(view.shownStop, FALSE);
    view.EnableStart(FALSE);
    EXPECT_EQ(view.shownStart, FALSE);
}

} // namespace
