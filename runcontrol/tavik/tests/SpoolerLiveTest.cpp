// SpoolerLiveTest.cpp -- the end of a run hands a plate's 96 sample files to the registered
// spooler through the program's own factory; the spooler, started on demand, runs the installed
// batch caller with the shipped plug-in once per capillary, and an independent reader (io_lib's
// scf_info) reads every SCF file it wrote.
#include "FakeViews.h"

#include <tavikcore/BaseCallSpooler.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikcore/TavikDoc.h>

#include <os/Registry.h>
#include <remotelink/Remotelink.h>
#include <sampleio/CapNaming.h>
#include <spooler/Spooler.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <thread>

namespace {

class PlateViews : public FakeViews {
public:
    BOOL CheckBaseCallers(std::vector<std::string>& out) override
    {
        out.assign(out.size(), "callplug.so");
        return TRUE;
    }
    // Eight wells hold samples (one batch caller run takes seconds under the sanitizers); the
    // rest are marked unused and get no job.
    std::string GetSampleName(int well) override
    {
        return well < 8 ? "S" + std::to_string(well) : "NOT USED";
    }
};

std::vector<std::filesystem::path> filesIn(const std::filesystem::path& folder, const std::string& extension)
{
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(folder, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec))
        if (it->is_regular_file() && it->path().extension() == extension)
            found.push_back(it->path());
    std::sort(found.begin(), found.end());
    return found;
}

TEST(SpoolerLive, TheRunsSampleFilesAreBaseCalledPerCapillary)
{
    if (!testkit::haveTool("scf_info"))
        GTEST_SKIP() << "scf_info (io_lib) is not installed";
    testkit::TempRoot root;
    std::vector<std::string> messages;
    const auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        messages.emplace_back(text);
        return IDOK;
    });
    CSampleioNaming::SetInstrumentType(kInstrument96);
    ASSERT_EQ(testkit::runTool(std::string(SIMTRACES) + " --out '" + (root / "P1Run01").string() +
                                   "' --count 96 >/dev/null",
                               nullptr),
              0);
    const auto samples = filesIn(root / "P1Run01", ".rsd");
    ASSERT_EQ(samples.size(), 96u);

    // The base-calling installation: the program (named bare in the options, so found in the
    // installation's folder), the plug-in and its table.
    const auto installed = root / "basecall";
    std::filesystem::create_directories(installed);
    std::filesystem::create_symlink(BATCHCALL_PATH, installed / "batchcall");
    std::filesystem::copy_file(CALLPLUG_MODULE, installed / "callplug.so");
    testkit::writeFile(installed / "basecall.ini",
                       "[Base Callers]\nCallplug\tcallplug.so\n[Default]\nCallplug\n");
    const std::string key = "HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling";
    ASSERT_TRUE(os::Registry::setString(key, "Path", installed.string()));
    ASSERT_TRUE(os::Registry::setString(key, "AnalyzedDataPath", (root / "calls").string()));

    // The registered server is a script that keeps the spooler's standard error for the test.
    const auto err = root / "spooler.err";
    testkit::writeFile(root / "server", "#!/bin/sh\nexec '" + std::string(ZVMSPOOLER_PATH) +
                                            "' --once \"$@\" 2> '" + err.string() + "'\n");
    std::filesystem::permissions(root / "server", std::filesystem::perms::owner_all);

    PlateViews views;
    views.plate.csPlateID = "P1";
    CTavikDoc::SetViews(&views);
    CTavikDoc doc;
    doc.m_nCapillaries = 96;
    doc.m_csRunFolder = (root / "P1Run01").string();
    CProtocolOptions& options = CProtocolOptions::Get();
    const CBaseCallOptions kept = options.m_BaseCallOptions;
    options.m_naDisabledCapillaries.assign(96, 0);
    options.m_csaCleanupCommand.assign(3, "");
    options.m_BaseCallOptions.m_bAutomaticBaseCalling = 1;
    options.m_BaseCallOptions.m_bScfExport = 1;
    options.m_BaseCallOptions.m_bExportIfBaseCallingFailed = 1;
    options.m_BaseCallOptions.m_csBaseCallCommand = "batchcall";
    std::vector<std::string> paths;
    for (const auto& sample : samples)
        paths.push_back(sample.string());

    tavik::SetSpoolerFactory(tavik::CreateZvmSpooler);
    // Not registered: the server's own failure reaches the box, and nothing runs.
    spooler::unregisterSpoolerServer();
    tavik::SubmitToSpooler(doc, paths);
    EXPECT_EQ(messages, std::vector<std::string>{CRemotelink::GetErrorString(
                            "Failed connecting to ZvmSpooler.\n", REGDB_E_CLASSNOTREG)});
    messages.clear();

    ASSERT_TRUE(spooler::registerSpoolerServer((root / "server").string(), nullptr));
    tavik::SubmitToSpooler(doc, paths);
    tavik::SetSpoolerFactory(nullptr);
    options.m_BaseCallOptions = kept;
    CTavikDoc::SetViews(nullptr);
    ui::setMessageBoxHandler(previous);
    EXPECT_TRUE(messages.empty()) << messages.front();

    // The spooler runs the jobs one at a time; wait for the last one's line (the programs may be
    // sanitized and the machine loaded).
    std::string report;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (report.find("job 8 of 8:") == std::string::npos && std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        report = testkit::readFile(err);
    }
    std::string expected;
    for (int job = 1; job <= 8; ++job)
        expected += "zvmspooler: job " + std::to_string(job) + " of 8: exit status 0\n";
    EXPECT_EQ(report, expected);

    const auto scf = filesIn(root / "calls", ".scf");
    EXPECT_EQ(scf.size(), 8u);
    for (const auto& file : scf) {
        std::string info;
        ASSERT_EQ(testkit::runTool("scf_info '" + file.string() + "'", &info), 0) << file;
        EXPECT_NE(info.find("Version_number       3.00"), std::string::npos) << file << "\n" << info;
    }
}

} // namespace
