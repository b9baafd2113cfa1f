// WholeRunLiveTest.cpp -- a whole injection of the run-control program without windows: the bundled
// installation, the real scan controller link to pelix and the simulated instrument, plate P1 of
// 96 samples in the plate catalog, "Inject Samples and Run" (its one step) with the brick display
// and an electropherogram fed while the run records, every sample file read back by independent
// readers, and the on-demand spooler base-calling the wells that name a base caller.
#include "PelixStepFixture.h"
#include "RunFolderChecks.h"

#include <tavikcore/BaseCallSpooler.h>
#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/TavikDoc.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <platewise/PlateCatalogBox.h>
#include <sampleio/CapNaming.h>
#include <sampleio/Sampleio.h>
#include <spooler/Spooler.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace {

using livepelix::Clock;
using livepelix::PulseWatch;

using runchecks::kCalledWells;
using runchecks::wellId;

// The task view, sample form, brick display and graph as the run document reaches them.
class RunViews : public livepelix::LiveViews {
public:
    const CPlateCatalogBoxTavik* catalog = nullptr;
    CPelixLinkState* link = nullptr;
    int runningTask = -1;
    std::string taskName;
    std::size_t rows = 0;
    std::vector<CElectropherogramTrace> traces;

    const CAttributes* GetCurrentPlate() override { return catalog->GetAttributeCopy(); }
    std::string GetTaskName(int) override { return taskName; }
    int GetRunningStep() override { return runningTask; }
    // The sample-data view takes scan packets while it waits for or shows a scan, none when idle.
    void SetDisplayState(int id) override
    {
        if (id == 53000 || id == 53002)
            static_cast<CPelixLink*>(link)->SetScanDisplay(id == 53002 ? TRUE : FALSE);
    }
    void AddBrickScanData(std::span<const std::uint32_t> values, std::span<const std::uint32_t>) override
    {
        if (values.size() == 4 * 96)
            ++rows;
    }
    void ShowElectropherogram(std::vector<CElectropherogramTrace> shown, const std::vector<int>&) override
    {
        traces = std::move(shown);
    }
    std::string GetSampleName(int well) override
    {
        return catalog->GetAttributeCopy()->csaSampleNames.at(std::size_t(well));
    }
    BOOL CheckBaseCallers(std::vector<std::string>& callers) override
    {
        for (std::size_t c = 0; c < callers.size(); ++c) {
            int well = -1, capillary = int(c);
            CSampleioNaming::MapCapIndex(well, capillary, 0);
            callers[c] = kCalledWells.count(wellId(well)) ? "callplug.so" : "";
        }
        return TRUE;
    }
};

class WholeRun : public livepelix::TavikWithPelix {
protected:
    void SetUp() override
    {
        // The instrument and pelix run fifty times faster than real time; they inherit the scale.
        ::setenv("CORVEX_TIME_SCALE", "0.02", 1);
        TavikWithPelix::SetUp();
        const std::string corvex = std::string(kRegstoreRoot) + "\\Corvex";
        const auto install = root / "install";
        std::filesystem::copy(std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/tavik/install", install,
                              std::filesystem::copy_options::recursive);
        // The default plate template belongs in the instrument-control folder's Templates.
        std::filesystem::create_directories(root / "ic");
        std::filesystem::copy(install / "Templates", root / "ic" / "Templates");
        ASSERT_TRUE(os::Registry::setString(corvex, "DataSystemPath", install.string()));
        // The storage folder of the runs is part of the installation.
        std::filesystem::create_directories(root / "data");

        // The base-calling installation: the batch caller, the shipped plug-in and the bundled
        // table of base callers.
        const auto basecall = root / "basecall";
        std::filesystem::create_directories(basecall);
        std::filesystem::create_symlink(BATCHCALL_PATH, basecall / "batchcall");
        std::filesystem::copy_file(CALLPLUG_MODULE, basecall / "callplug.so");
        std::filesystem::copy_file(install / "BaseCall.ini", basecall / "BaseCall.ini");
        ASSERT_TRUE(os::Registry::setString(corvex + "\\Base Calling", "Path", basecall.string()));
        ASSERT_TRUE(
            os::Registry::setString(corvex + "\\Base Calling", "DefaultDataPath", (root / "data").string()));
        ASSERT_TRUE(os::Registry::setString(corvex + "\\Base Calling", "AnalyzedDataPath",
                                            (root / "calls").string()));

        // The registered spooler is a script that keeps zvmspooler's standard error for the test.
        spoolerLog = root / "spooler.err";
        testkit::writeFile(root / "server", "#!/bin/sh\nexec '" + std::string(ZVMSPOOLER_PATH) +
                                                "' --once \"$@\" 2>> '" + spoolerLog.string() + "'\n");
        std::filesystem::permissions(root / "server", std::filesystem::perms::owner_all);
        ASSERT_TRUE(spooler::registerSpoolerServer((root / "server").string(), nullptr));
        tavik::SetSpoolerFactory(tavik::CreateZvmSpooler);

        // The document starts before the program's windows exist.
        CTavikDoc::SetViews(nullptr);
        doc.m_csDataSystemPath.clear();
        ASSERT_TRUE(doc.Initialize()) << (messages.empty() ? "" : messages.front());
        runViews.catalog = &catalog;
        runViews.link = &link;
        runViews.newRunID = "Run01";
        runViews.focus = 1350;
        runViews.run = {120, 30, 30, 60, 20, 10, 10, {700, 700, 650, 650}, 40, 30, 5, 15, 1, 60, 1.5f};
        runViews.sleep = {2, 25};
        runViews.injectionTask = protocolNamed("Inject Samples and Run");
        runViews.taskName = "Inject Samples and Run";
        CTavikDoc::SetViews(&runViews);
    }
    void TearDown() override
    {
        tavik::SetSpoolerFactory(nullptr);
        TavikWithPelix::TearDown();
        ::unsetenv("CORVEX_TIME_SCALE");
    }

    static int protocolNamed(const std::string& name)
    {
        for (int p = 0; p < CMacrosAndApps::GetProtocolCount(); ++p)
            if (CMacrosAndApps::GetProtocolTitle(p, TRUE) == name)
                return p;
        return -1;
    }

    // Plate P1 as the catalog holds it for the run: a sample in every well, injected for 20 s at
    // 1.5 kV and run for three minutes at 15 kV.
    void loadPlate()
    {
        catalog.SetCurrentApp("Sequencing", 0);
        CAttributes& plate = *catalog.GetAttributesForUpdate();
        plate = CAttributes(96);
        plate.csPlateID = "P1";
        plate.fInjectionVoltage = 1.5f;
        plate.nInjectionTime = 20;
        plate.fRunVoltage = 15;
        plate.nRunTime = 15;
        for (int w = 0; w < 96; ++w)
            plate.csaSampleNames[std::size_t(w)] = "S" + wellId(w);
        catalog.CopyAttributes(TRUE);
    }

    // Starts a step of the injection as the task view does (the plate chosen again from the
    // catalog, the start checks, the run's file set) and runs the frame's loop until it has ended.
    bool runStep(int step, const std::function<void()>& whileRunning = {})
    {
        loadPlate();
        if (!doc.CanStartProtocol() || !doc.BuildRunFileSet())
            return false;
        if (!CEventSendNew::Create(CEventInOut::kRunId, step, 0, runViews.injectionTask)->Start())
            return false;
        runViews.runningTask = runViews.injectionTask;
        if (whileRunning)
            whileRunning();
        // A whole injection: on a loaded machine the sanitized programs fall far behind the faster
        // clock, and only the ctest time-out bounds the test.
        const bool ended = pumpUntil([] { return CEventInOut::FindEvent(CEventInOut::kRunId) == nullptr; },
                                     std::chrono::minutes(5));
        runViews.runningTask = -1;
        return ended;
    }

    CPlateCatalogBoxTavik catalog{nullptr, nullptr};
    RunViews runViews;
    std::filesystem::path spoolerLog;
};

} // namespace

TEST_F(WholeRun, InjectionRecordsThePlateAndTheSpoolerRunsTheBaseCallerPerWell)
{
    if (!testkit::haveTool(testkit::kPython))
        GTEST_SKIP() << "no Python";
    ASSERT_GE(runViews.injectionTask, 0);
    // The instrument holds 16 strokes for a host that falls behind; on the faster clock it holds
    // the same 4 s of real time (see pelix's own tests).
    livepelix::Child instrument({ESCSIM_PATH, "--port", "0", "--boot", "--fifo", "800"});
    const auto deadline = Clock::now() + std::chrono::seconds(60);
    while (!scsi::openPort(0) && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    livepelix::Child pelix({PELIX_PATH, "-debug"}, true);

    // 0x466, the inquiry and its answers until the instrument is up mark pelix running.
    ASSERT_TRUE(pumpUntil([&] {
        int code = 31;
        session.GetCurErrorState(&code, nullptr, nullptr, nullptr, 0);
        return answers > 0 && link.IsPelixRunning() && !session.PelixDownOrReboot() && code != 31 &&
               !link.m_bFirstContact;
    })) << "connects "
        << connects << ", answers " << answers;
    EXPECT_EQ(connects, 1);
    runViews.boxes.clear();

    // The task's one step injects and records: while it records, the brick display gets rows and
    // the electropherogram of well index 0 (H12) loads its four channels.
    PulseWatch finished("Corvex Tavik Finished");
    int h12 = -1, well = 0;
    CSampleioNaming::MapCapIndex(well, h12, 1);
    ASSERT_TRUE(runStep(0, [&] {
        ASSERT_TRUE(pumpUntil([&] { return runViews.rows >= 20; })) << "rows " << runViews.rows;
        doc.m_nSelectedCapillary = h12 + 1;
        ASSERT_TRUE(doc.LoadElectropherogram()) << (messages.empty() ? "" : messages.front());
        ASSERT_EQ(runViews.traces.size(), 4u);
        for (const CElectropherogramTrace& trace : runViews.traces)
            EXPECT_GE(trace.values.size(), 20u) << trace.channel;
    })) << "the injection";
    EXPECT_EQ(finished.stop(), 1);
    EXPECT_EQ(runViews.activities, std::vector<std::string>{"Done"});
    EXPECT_TRUE(runViews.boxes.empty()) << runViews.boxes.front();
    EXPECT_TRUE(messages.empty()) << messages.front();

    // Every well's sample file carries plate P1 in its standard and its extended header.
    const std::filesystem::path runFolder = os::hostPath(doc.m_csRunFolder);
    std::string listing;
    const std::map<std::string, std::string> plates = runchecks::plateIdsOf(runFolder, listing);
    EXPECT_EQ(plates.size(), 96u) << listing;
    for (int w = 0; w < 96; ++w)
        EXPECT_EQ(plates.contains("S" + wellId(w)) ? plates.at("S" + wellId(w)) : "", "P1 P1") << wellId(w);

    // The spooler, started on demand, runs the batch caller with the shipped plug-in once per
    // called well, on the finished sample file. (The first minutes of a run hold no read that the
    // plug-in calls, so the exit status is the caller's own verdict; SpoolerLiveTest has io_lib
    // read the SCF files of called traces.)
    const std::string report = runchecks::awaitSpooledJobs(spoolerLog, kCalledWells.size());
    std::istringstream jobs(report);
    int job = 0;
    for (std::string line; std::getline(jobs, line);)
        EXPECT_EQ(line.rfind("zvmspooler: job " + std::to_string(++job) + " of 4: exit status ", 0), 0u)
            << line;
    EXPECT_EQ(job, 4) << report;
    const std::string log = testkit::readFile(runFolder / "basecall.log");
    std::set<std::string> loaded;
    std::istringstream logLines(log);
    for (std::string line; std::getline(logLines, line);)
        if (const std::size_t at = line.find("Loading "); at != std::string::npos)
            loaded.insert(line.substr(at + 8, line.find(' ', at + 8) - at - 8));
    std::string extension = CSampleioNaming::GetCapFileExtension();
    if (extension.rfind('.', 0) != 0)
        extension.insert(0, ".");
    std::set<std::string> wanted;
    for (const std::string& w : kCalledWells)
        wanted.insert("S" + w + extension);
    EXPECT_EQ(loaded, wanted) << log;
    EXPECT_EQ(log.find("skipped"), std::string::npos) << "a sample file still being written\n" << log;
}
