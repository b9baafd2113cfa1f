// RunChecksTest.cpp -- the checks before a protocol starts (scan controller state, free disk
// space) and the publication of a run: read back through the scan controller's status database,
// and gone with a killed publisher.
#include "FakeLink.h"
#include "FakeViews.h"

#include <tavikcore/BaseCallOptions.h>
#include <platewise/PlateCatalogBox.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/RunFileSet.h>
#include <tavikcore/TavikDoc.h>

#include <hoststate/ZQStatus.h>
#include <os/DiskSpace.h>
#include <os/NamedObjects.h>
#include <os/Registry.h>
#include <os/Regstore.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <deque>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

namespace {

class ElapsedViews : public FakeViews {
public:
    int elapsed = 0;
    int GetElapsedRunMinutes() override { return elapsed; }
    // Under remote control the frame hands messages to the client and answers 1.
    BOOL remote = FALSE;
    std::vector<std::pair<std::string, int>> told; // text, severity
    BOOL IsRemoteControl() override { return remote; }
    int ShowMessage(const std::string& text, unsigned flags, int severity) override
    {
        if (!remote)
            return FakeViews::ShowMessage(text, flags, severity);
        // The button flags are dropped here because a client gets no buttons. The answer 1 equals
        // IDOK, not IDYES, so it never reads as consent to a yes/no question.
        told.emplace_back(text, severity);
        return 1;
    }
};

// Fixture that replaces the process-wide links of CTavikDoc, the message box and the capillary
// map, and puts them back afterwards. A case fills answers beforehand and afterwards reads
// messages, captions and types, which grow together, one entry for each box.
class RunChecks : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The handler captures this and writes to the fixture's members, so TearDown has to put
        // the previous one back before the fixture is destroyed.
        m_previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned type) {
            messages.emplace_back(text);
            captions.emplace_back(ui::messageBoxCaption());
            types.push_back(type);
            // An empty queue answers IDOK, which is enough for a plain notice. A yes/no question
            // needs a queued IDYES or IDNO.
            if (answers.empty())
                return IDOK;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        // The capillary-to-well map is process-wide: an earlier case may have left another index
        // position, which on a 96-well plate maps most capillaries to no well at all.
        CSampleioNaming::SetInstrumentType(kInstrument96);
        CSampleioNaming::SetIndexPosition(0);
        // The installed capillary count too: a case that read a 48-capillary configuration leaves
        // it, and the disk-space estimate scales with it.
        m_previousCapillaries = CTavikDoc::ms_nCapillaries;
        CTavikDoc::ms_nCapillaries = 96;
        CTavikDoc::ms_nUsableCapillaries = -1;
        CProtocolOptions::Get().m_naDisabledCapillaries.assign(96, 0);
        CTavikDoc::SetViews(&views);
        // A plate of 96 wells with distinct sample and file names, S0 to S95 and F0 to F95. No
        // well counts as unused and no two file names clash unless a case changes them.
        views.plate = CAttributes(96);
        views.plate.csPlateID = "P7";
        views.newRunID = "Run01";
        for (int w = 0; w < 96; ++w) {
            views.plate.csaSampleNames[std::size_t(w)] = std::string("S").append(std::to_string(w));
            views.plate.csaFinalFileNames[std::size_t(w)] = std::string("F").append(std::to_string(w));
        }
    }
    void TearDown() override
    {
        // The hook, link and views are static state that would outlive this case. They are cleared
        // here because they can refer to objects of the test body or of the fixture.
        os::setDiskSpaceHook({});
        CTavikDoc::SetLink(nullptr);
        CTavikDoc::SetViews(nullptr);
        ui::setMessageBoxHandler(m_previous);
        CSampleioNaming::SetInstrumentType(kInstrument96);
        CSampleioNaming::SetIndexPosition(0);
        CTavikDoc::ms_nCapillaries = m_previousCapillaries;
    }

    testkit::TempRoot root;
    ElapsedViews views;
    std::vector<std::string> messages;
    std::vector<std::string> captions;
    std::vector<unsigned> types;
    // Replies for the coming boxes, taken from the front. A reply left over would answer the next
    // question, so a table-driven case assigns the whole queue anew for each row.
    std::deque<int> answers;

private:
    ui::MessageBoxHandler m_previous;
    int m_previousCapillaries = 96;
};

// A null link and a link that is not running give the same refusal. Acquisition is a separate
// refusal with its own text, and the idle row must start without showing a box.
TEST_F(RunChecks, ProtocolsStartOnlyWithAnIdleScanController)
{
    FakeLink link;
    const struct {
        const char* name;
        CPelixLink* link;
        BOOL running, acquiring, starts;
        const char* message;
    } cases[] = {
        {"no link", nullptr, FALSE, FALSE, FALSE, "Pelix is not running."},
        {"not running", &link, FALSE, FALSE, FALSE, "Pelix is not running."},
        {"acquiring", &link, TRUE, TRUE, FALSE,
         "You cannot start any protocol: Pelix is still acquiring data."},
        {"idle", &link, TRUE, FALSE, TRUE, nullptr},
    };
    CTavikDoc doc;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        messages.clear();
        // All rows share one link object, so both flags are set anew each time. In the "no link"
        // row they have no effect, as the document is given a null pointer.
        link.running = c.running;
        link.acquiring = c.acquiring;
        CTavikDoc::SetLink(c.link);
        EXPECT_EQ(doc.CanStartProtocol(), c.starts);
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
}

// Walks CheckDiskSpace through its thresholds with a faked drive query. The need scales with the
// minutes still to run, and exports add to it when automatic base calling is on. Where the two
// folders are on separate drives, the raw and the analysed share are compared apart.
TEST_F(RunChecks, FreeDiskSpaceForTheRestOfTheRun)
{
    constexpr std::uint64_t kMb = 1048576;
    const std::string ask = "\nAre you sure you want to continue?";
    const struct {
        const char* name;
        std::uint64_t rawFree, analysedFree;
        bool sameDrive, baseCalling;
        int runTime, elapsed;
        std::deque<int> answers;
        BOOL passes;
        std::vector<std::string> messages;
    } cases[] = {
        {"5 GiB pass whatever the run needs", 5ull << 30, 0, true, true, 100000, 0, {}, TRUE, {}},
        // 96 capillaries for 360 minutes: 150 MB raw; every export adds 900/404 of it: 484 MB.
        {"exactly enough", 484 * kMb, 0, true, true, 360, 0, {}, TRUE, {}},
        {"one MB short, declined",
         483 * kMb,
         0,
         true,
         true,
         360,
         0,
         {IDNO},
         FALSE,
         {"The available free disk space on drive /runs (483 MB) is less than 484 MB needed for this run." +
          ask}},
        {"one MB short, accepted",
         483 * kMb,
         0,
         true,
         true,
         360,
         0,
         {IDYES},
         TRUE,
         {"The available free disk space on drive /runs (483 MB) is less than 484 MB needed for this run." +
          ask}},
        {"half the run done, no base calling",
         74 * kMb,
         0,
         true,
         false,
         360,
         180,
         {IDNO},
         FALSE,
         {"The available free disk space on drive /runs (74 MB) is less than 75 MB needed for this run." +
          ask}},
        {"two drives, both short",
         100 * kMb,
         100 * kMb,
         false,
         true,
         360,
         0,
         {IDYES, IDYES},
         TRUE,
         {"The available free disk space on drive /runs (100 MB) is less than 150 MB needed for this run." +
              ask,
          "The available free disk space on drive /analysed (100 MB) is less than 334 MB needed for this "
          "run." +
              ask}},
        {"two drives, raw declined",
         100 * kMb,
         100 * kMb,
         false,
         true,
         360,
         0,
         {IDNO},
         FALSE,
         {"The available free disk space on drive /runs (100 MB) is less than 150 MB needed for this run." +
          ask}},
    };
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "AnalyzedDataPath",
                            "/analysed");
    CBaseCallOptions options;
    // All four exports are switched on for the whole table. The 334 MB of the analysed share
    // depends on this, so changing one flag changes the expected texts.
    options.m_bAbdExport = options.m_bScfExport = options.m_bRawTextExport = options.m_bProcessedTextExport =
        1;
    CTavikDoc doc;
    doc.m_csRunFolder = "/runs/P7Run01";
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        os::setDiskSpaceHook([&c](const std::string& path) {
            os::DiskSpace space;
            // The path prefix tells the folders apart, so m_csRunFolder must begin with /runs and
            // the AnalyzedDataPath value must not.
            const bool raw = path.rfind("/runs", 0) == 0;
            space.mountPoint = raw ? "/runs" : "/analysed";
            space.freeBytes = raw ? c.rawFree : c.analysedFree;
            // Equal device numbers mean one shared drive. A same-drive row answers 1 for both
            // folders, the others 1 and 2.
            space.device = raw || c.sameDrive ? 1 : 2;
            space.queried = path;
            return std::optional<os::DiskSpace>(space);
        });
        messages.clear();
        answers = c.answers;
        views.elapsed = c.elapsed;
        options.m_bAutomaticBaseCalling = c.baseCalling ? 1 : 0;
        EXPECT_EQ(doc.CheckDiskSpace(&options, &c.runTime), c.passes);
        EXPECT_EQ(messages, c.messages);
        // Each shortage must come as a yes/no box with No as the default button, so that a
        // careless Enter does not start the run.
        for (unsigned type : types)
            EXPECT_EQ(type, MB_YESNO | MB_ICONEXCLAMATION | MB_DEFBUTTON2);
        types.clear();
    }

    // A drive that cannot be asked refuses the start with the path and the system's reason.
    os::setDiskSpaceHook([](const std::string&) {
        // The expected second message is the text for this errno, so it has to be set right before
        // the empty result is returned.
        errno = EACCES;
        return std::optional<os::DiskSpace>();
    });
    messages.clear();
    const int minutes = 10;
    EXPECT_FALSE(doc.CheckDiskSpace(&options, &minutes));
    EXPECT_EQ(messages,
              (std::vector<std::string>{
                  "Could not get the information about the free disk space for the path:\n/runs/P7Run01",
                  std::strerror(EACCES)}));
    // The system's reason in a box of its own, titled as the window API's error query.
    EXPECT_EQ(captions.back(), "GetLastError");
    // Captions are not cleared between rows, so the two boxes of this call are found by counting
    // back from the end: the path message without a caption, then the system's reason.
    EXPECT_EQ(captions[captions.size() - 2], "");
}

// The same shortage without an operator. The text goes to the client with severity 1 and without
// the closing question, and the start is refused although ShowMessage answers 1.
TEST_F(RunChecks, UnderRemoteControlAShortageIsTheClientsErrorAndRefusesTheStart)
{
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "AnalyzedDataPath",
                            "/runs");
    CTavikDoc doc;
    doc.m_csRunFolder = "/runs/P7Run01";
    views.remote = TRUE;
    os::setDiskSpaceHook([](const std::string&) {
        os::DiskSpace space;
        space.mountPoint = "/runs";
        space.freeBytes = 74ull * 1048576;
        space.device = 1;
        return std::optional<os::DiskSpace>(space);
    });
    // The options stay at their defaults and both folders are on device 1. The expected need is
    // therefore the raw share alone, 150 MB for 360 minutes, against 74 MB free.
    CBaseCallOptions options;
    const int minutes = 360;
    EXPECT_FALSE(doc.CheckDiskSpace(&options, &minutes));
    EXPECT_TRUE(messages.empty()) << "no question waits for an operator";
    using Told = std::vector<std::pair<std::string, int>>;
    EXPECT_EQ(
        views.told,
        (Told{
            {"The available free disk space on drive /runs (74 MB) is less than 150 MB needed for this run.",
             1}}));

    views.told.clear();
    // A failed query sends two messages to the client in the same order as the boxes: the path
    // first, then the system's reason.
    os::setDiskSpaceHook([](const std::string&) {
        errno = EACCES;
        return std::optional<os::DiskSpace>();
    });
    EXPECT_FALSE(doc.CheckDiskSpace(&options, &minutes));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(
        views.told,
        (Told{{"Could not get the information about the free disk space for the path:\n/runs/P7Run01", 1},
              {std::strerror(EACCES), 1}}));
}

// Neither the run folder nor the analysed folder is created, so the check has to find their drive
// from a path that does not exist. Null options are accepted too.
TEST_F(RunChecks, ARunFolderNotMadeYetIsCheckedOnItsDrive)
{
    // No hook: the real file system, whose free space is far above this run's need.
    os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Base Calling", "AnalyzedDataPath",
                            (root / "analysed").string());
    CTavikDoc doc;
    doc.m_csRunFolder = (root / "runs" / "P7Run01").string();
    const int minutes = 1;
    EXPECT_TRUE(doc.CheckDiskSpace(nullptr, &minutes));
    EXPECT_TRUE(messages.empty());
}

// Publishes a run and compares what the database returns with the document's own file set, byte
// for byte. The database must be created before PublishRun, as the last part shows by closing it.
TEST_F(RunChecks, PublishedRecordsReadBackThroughTheStatusDatabase)
{
    ZQStatus pelix;
    ASSERT_NE(pelix.Create(), 0);
    // The index is a well, not a capillary. One capillary maps to this well, which is why 95 used
    // slots are expected below and not 96.
    views.plate.csaSampleNames[5] = "not used";
    CTavikDoc doc;
    doc.m_nCapillaries = 96;
    doc.InitRunHeaders();
    ASSERT_TRUE(doc.BuildRunFileSet());
    // Mapping names are visible to other processes, so the process ID keeps parallel test runs
    // from colliding.
    const std::string prefix = "pub" + std::to_string(::getpid()) + "_";
    // The stems are replaced after BuildRunFileSet, which derives them from the sample names and
    // would overwrite values set earlier.
    for (int c = 0; c < 96; ++c)
        doc.GetRunFileSet()->SetFileStem(c, prefix + std::to_string(c));
    ASSERT_TRUE(doc.PublishRun()) << (messages.empty() ? "" : messages[0]);

    std::size_t size = 0;
    const unsigned char* headers = doc.GetRunFileSet()->GetHeaders(&size);
    ASSERT_EQ(size, 96u * 632u);
    std::vector<unsigned char> back(size);
    // The last argument selects the record: 0 reads the headers, 96 times 632 bytes, and 1 reads
    // the file names, 96 slots of 256 bytes.
    ASSERT_NE(pelix.ReadOnLineDB(back.data(), back.size(), 0), 0);
    EXPECT_EQ(back, std::vector<unsigned char>(headers, headers + size));
    // Filling with 0xFF beforehand proves that the zeros found in the slots were really delivered
    // and are not left over from the buffer.
    back.assign(96 * 256, 0xFF);
    ASSERT_NE(pelix.ReadOnLineDB(back.data(), back.size(), 1), 0);
    const auto& names = doc.GetRunFileSet()->GetFileNames();
    int usedSlots = 0;
    for (std::size_t c = 0; c < 96; ++c) {
        const char* slot = reinterpret_cast<const char*>(back.data() + c * 256);
        EXPECT_EQ(std::string(slot, strnlen(slot, 256)), names[c]);
        // The last byte of a slot must stay zero, so a name has at most 255 characters and is
        // always terminated.
        EXPECT_EQ(back[c * 256 + 255], 0);
        usedSlots += names[c].empty() ? 0 : 1;
    }
    EXPECT_EQ(usedSlots, 95) << "the unused capillary's slot is all zero";
    os::NamedMapping header;
    EXPECT_TRUE(header.open(prefix + "0E HDR", false));
    // Closed again so that the later attempt to open it depends on the document's mapping alone
    // and not on this handle.
    header.close();

    // Without a scan controller to take the records, nothing stays published.
    doc.CloseRunMappings();
    pelix.Close();
    EXPECT_FALSE(doc.PublishRun());
    EXPECT_FALSE(header.open(prefix + "0E HDR", false));
}

// A child process publishes and is killed without a chance to clean up. The parent then checks
// that the names are gone and that a new document can take them.
TEST_F(RunChecks, AKilledPublisherLeavesNoMappingBehind)
{
    CSampleioNaming::SetInstrumentType(kInstrument96On384);
    // Built before the fork so that parent and child use the same names. Calling getpid in the
    // child would give another prefix, and the check for leftovers would look for the wrong
    // mapping.
    const std::string prefix = "kill" + std::to_string(::getpid()) + "_";
    auto makeDoc = [&](CTavikDoc& doc) {
        doc.m_nCapillaries = 96;
        doc.InitRunHeaders();
        for (int c = 0; c < 96; ++c)
            doc.GetRunFileSet()->SetFileStem(c, prefix + std::to_string(c));
        doc.m_extendedHeaders[0].assign(300, 0x5A);
    };
    int ready[2];
    ASSERT_EQ(::pipe(ready), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(ready[0]);
        CTavikDoc doc;
        makeDoc(doc);
        // The child leaves through _exit, so it runs neither the exit handlers nor the test
        // framework's code that it inherited from the parent.
        if (!doc.CreateRunMappings())
            ::_exit(1);
        const char byte = 'x';
        // This byte tells the parent that the mappings exist. If the child exits early the pipe
        // closes instead and the parent's read returns 0, which works because the parent has
        // closed its own write end.
        if (::write(ready[1], &byte, 1) != 1)
            ::_exit(1);
        // The child keeps its document alive until SIGKILL, so no destructor gets to remove the
        // mappings.
        for (;;)
            ::pause();
    }
    ::close(ready[1]);
    char byte = 0;
    ASSERT_EQ(::read(ready[0], &byte, 1), 1) << "the child could not publish";
    ::close(ready[0]);
    os::NamedMapping seen;
    ASSERT_TRUE(seen.open("Corvex Tavik Index Position", false)) << "published while the child lives";
    // The parent must let go of its own handle before the kill, or the check below could find the
    // mapping through it.
    seen.close();
    ::kill(child, SIGKILL);
    int status = 0;
    // Waiting for the child makes sure that the system has ended it and closed its handles before
    // the names are looked up.
    ASSERT_EQ(::waitpid(child, &status, 0), child);

    os::NamedMapping left;
    EXPECT_FALSE(left.open("Corvex Tavik Index Position", false));
    EXPECT_FALSE(left.open(prefix + "0E HDR", false));
    CTavikDoc fresh;
    makeDoc(fresh);
    EXPECT_TRUE(fresh.CreateRunMappings()) << (messages.empty() ? "" : messages[0]);
    EXPECT_TRUE(messages.empty());
    fresh.CloseRunMappings();
}

} // namespace

namespace {

// One application "Seq" with the required protocols, current while the object lives.
class OneApplication {
public:
    // Writes a minimal Protocols.ini, loads it and selects application 0. The file has to exist
    // before LoadProtocols. EXPECT is used because a constructor cannot contain the ASSERT macros,
    // which return from the function.
    explicit OneApplication(const std::filesystem::path& folder)
    {
        std::string protocols = "[Applications]\nSeq\ts\n[Seq Protocols]\nN/A\t2000000\n";
        for (const char* name : {"Inject Samples and Run", "Matrix Fill and Prerun", "Prerun Only",
                                 "Store Capillaries", "Replace Capillaries", "Focus Capillaries"})
            protocols += std::string(name) + "\t0000000\n";
        protocols += "Run\t0000001\n";
        std::filesystem::create_directories(folder);
        testkit::writeFile(folder / "Protocols.ini", protocols);
        m_tables = std::make_unique<CMacrosAndApps>(folder.string() + "/");
        EXPECT_TRUE(m_tables->LoadProtocols());
        m_tables->SetCurrentApplication(0);
    }
    // Deselects the application before the tables are freed, so nothing process-wide still points
    // at them.
    ~OneApplication() { m_tables->SetCurrentApplication(-1); }

private:
    std::unique_ptr<CMacrosAndApps> m_tables;
};

class PathViews : public ElapsedViews {
public:
    bool continuing = false;
    bool IsContinuingAtAnotherIndex() override { return continuing; }
};

TEST_F(RunChecks, TheRunFolderIsThePlateIdFollowedByTheRunId)
{
    OneApplication application(root / "ds");
    CTavikDoc doc;
    // The storage folder belongs to the current application, so application has to be declared and
    // selected before PrepareRunPath is called.
    doc.m_csaStoragePaths.assign(4, "/data/Seq");
    ASSERT_TRUE(doc.PrepareRunPath(FALSE));
    EXPECT_EQ(doc.m_csRunID, "Run01");
    EXPECT_EQ(doc.m_csRunFolder, "/data/Seq\\P7Run01");

    // A plate ID that makes a sample-file path too long refuses the run and keeps the old folder.
    views.plate.csPlateID = std::string(240, 'P');
    // Only the start of the message is compared. What matters here is that the refusal comes
    // before m_csRunFolder is changed, so the folder from the first call survives.
    EXPECT_FALSE(doc.PrepareRunPath(FALSE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(
        messages[0].rfind("The resulting path for at least one .RSD file would exceed the maximum allowed "
                          "length for Windows NT (260) by ",
                          0),
        0u);
    EXPECT_EQ(doc.m_csRunFolder, "/data/Seq\\P7Run01");
}

// PrepareRunPath(TRUE) also updates the plate record held by the box. Index position 2 counts from
// zero and is written as the digit 3: a new run replaces the list with "3", while a continued one
// removes an earlier 3 and appends it, so "132" becomes "123".
TEST_F(RunChecks, TheRecordListsEachIndexPositionOnce)
{
    PathViews pathViews;
    pathViews.newRunID = "Run03";
    // Replaces the fixture's views, so the run ID comes from pathViews and not from the "Run01"
    // set in SetUp.
    CTavikDoc::SetViews(&pathViews);
    CSampleioNaming::SetInstrumentType(kInstrument96On384);
    CSampleioNaming::SetIndexPosition(2);
    OneApplication application(root / "ds");
    CPlateCatalogBoxTavik box(nullptr, nullptr);
    // A reference, not a copy: the assignments below fill the box's own record, and the changes
    // made by PrepareRunPath are read through it.
    CAttributes& record = *box.GetAttributesForUpdate();
    record = CAttributes(96);
    record.csPlateID = "P7";
    record.csRunID = "Run02";
    CTavikDoc doc;
    doc.m_csaStoragePaths.assign(4, "/data/Seq");
    doc.m_csRunFolder = "/data/Seq\\P7Run02";

    const struct {
        const char* name;
        bool continuing;
        const char* before;
        const char* after;
        const char* runID;
        const char* folder;
    } cases[] = {
        {"a new run starts the list", false, "12", "3", "Run03", "/data/Seq\\P7Run03"},
        {"going on at a used position moves it last", true, "132", "123", "Run03", "/data/Seq\\P7Run03"},
        {"going on at a new position adds it", true, "1", "13", "Run03", "/data/Seq\\P7Run03"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        pathViews.continuing = c.continuing;
        // The previous row has changed the list, so the starting value is written anew.
        record.csIndexPositions = c.before;
        ASSERT_TRUE(doc.PrepareRunPath(TRUE));
        EXPECT_EQ(record.csIndexPositions, c.after);
        EXPECT_EQ(record.csRunID, c.runID);
        EXPECT_EQ(doc.m_csRunID, c.runID);
        EXPECT_EQ(doc.m_csRunFolder, c.folder);
        EXPECT_EQ(box.GetRunningPlateRunID(), c.runID);
    }
}

} // namespace
