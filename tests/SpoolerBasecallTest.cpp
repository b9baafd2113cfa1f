// SpoolerBasecallTest.cpp -- the base-calling spooler started on demand runs the batch caller with
// the shipped plug-in on a capillary's sample file; an independent SCF reader reads what it wrote.
#include <spooler/Spooler.h>

#include <com/LocalServer.h>
#include <os/Registry.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <thread>

TEST(SpoolerBasecallTest, SpoolerRunsTheBatchCallerAndTheSCFFileReads)
{
    if (!testkit::haveTool("scf_info"))
        GTEST_SKIP() << "scf_info (io_lib) is not installed";
    testkit::TempRoot root;
    ASSERT_EQ(testkit::runTool(std::string(SIMTRACES) + " --out '" + (root / "plate").string() +
                                   "' --count 1 >/dev/null",
                               nullptr),
              0);
    const auto settings = root / "basecall";
    std::filesystem::create_directories(settings);
    std::filesystem::copy_file(CALLPLUG_MODULE, settings / "callplug.so");
    testkit::writeFile(settings / "basecall.ini",
                       "[Base Callers]\nCallplug\tcallplug.so\n[Default]\nCallplug\n");
    const std::string options = "HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling";
    ASSERT_TRUE(os::Registry::setString(options, "Path", settings.string()));
    ASSERT_TRUE(os::Registry::setString(options, "AnalyzedDataPath", (root / "calls").string()));

    // The registered program is a script that keeps the spooler's standard error for the test.
    const auto err = root / "spooler.err";
    testkit::writeFile(root / "server", "#!/bin/sh\nexec '" + std::string(ZVMSPOOLER_PATH) +
                                            "' --once \"$@\" 2> '" + err.string() + "'\n");
    std::filesystem::permissions(root / "server", std::filesystem::perms::owner_all);
    ASSERT_TRUE(spooler::registerSpoolerServer((root / "server").string(), nullptr));

    IZvmSpooler* spooler = nullptr;
    ASSERT_EQ(spooler::createSpooler(&spooler), S_OK);
    // The command line as the end of a run builds it: the options' line with the base caller in
    // place of %1 and the sample file after "-if".
    SAFEARRAY* files = SafeArrayCreateVector(VT_BSTR, 0, 1);
    SAFEARRAY* commands = SafeArrayCreateVector(VT_BSTR, 0, 1);
    LONG first = 0;
    com::Bstr file((root / "plate" / "A01.rsd").string());
    com::Bstr command("\"" + std::string(BATCHCALL_PATH) + "\" -SCF -e -bc callplug.so -if");
    SafeArrayPutElement(files, &first, file.get());
    SafeArrayPutElement(commands, &first, command.get());
    EXPECT_EQ(spooler->SubmitJobs(1, files, commands, 0, nullptr), S_OK);
    SafeArrayDestroy(files);
    SafeArrayDestroy(commands);
    spooler->Release();

    std::string report;
    // The line may be read while it is being written: wait for its end too.
    for (int i = 0; i < 1500 && (report.find("job 1 of 1:") == std::string::npos || report.back() != '\n');
         ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        report = testkit::readFile(err);
    }
    EXPECT_EQ(report, "zvmspooler: job 1 of 1: exit status 0\n");
    const auto scf = root / "calls" / "plate_M_ZQ1" / "SCF" / "A01.scf";
    ASSERT_TRUE(std::filesystem::exists(scf)) << report;
    std::string info;
    ASSERT_EQ(testkit::runTool("scf_info '" + scf.string() + "'", &info), 0);
    EXPECT_NE(info.find("Version_number       3.00"), std::string::npos) << info;
    EXPECT_EQ(info.find("Number_of_bases      0\n"), std::string::npos) << info;
}
