// ProgramTest.cpp -- the program itself, run as a private copy: usage, start-up log, exit status,
// and whole batches through the recording plug-in.
#include "BatchFixture.h"

#include <batchcall/CommandLine.h>
#include <batchcall/Messages.h>

#include <os/Module.h>
#include <testkit/ToolRunner.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

using namespace batchcall;

namespace {

class ProgramTest : public fixture::BatchTest {
protected:
    std::filesystem::path bin = root / "bin";
    std::string stdoutText;

    void SetUp() override
    {
        BatchTest::SetUp();
        std::filesystem::create_directories(bin);
        std::filesystem::copy_file(BATCHCALL_PATH, bin / "batchcall");
    }
    int run(const std::string& args)
    {
        const std::string command = "cd '" + root.path().string() + "' && TZ=UTC LC_ALL=C '" +
                                    (bin / "batchcall").string() + "' " + args + " </dev/null 2>/dev/null";
        return testkit::runTool(command, &stdoutText);
    }
    std::string startUpLog() { return testkit::readFile(bin / "BaseCallStartUp.log"); }
    void plate(const std::string& folder, std::vector<std::string> names)
    {
        for (const std::string& name : names) {
            ZQCapFileInfo h = fixture::rawHeader();
            h.numLines = 3000;
            fixture::writeSample(root / folder / name, h, 3000,
                                 fixture::ExtHeader().text("SAMPLE NAME", "S").bytes());
        }
    }
};

TEST_F(ProgramTest, UsagePrintsEveryHelpTextWithoutWaiting)
{
    EXPECT_EQ(run("-H"), 0);
    std::string expected = std::string(kUsageHeading) + kUsageExample;
    for (const char* help : kHelpTexts)
        expected += help;
    expected += "press any key";
    EXPECT_EQ(stdoutText.substr(0, expected.size()), expected);
    EXPECT_EQ(startUpLog().substr(0, 23), "Starting Batchcall.exe\n");
}

TEST_F(ProgramTest, UnattendedRunWithoutADllEndsWithMessageNine)
{
    EXPECT_EQ(run("-e -if x.rsd"), 1);
    const std::string nine = MessageText(kMsgNeedDll);
    EXPECT_EQ(stdoutText, nine);
    EXPECT_EQ(startUpLog(),
              "Starting Batchcall.exe\n" + (bin / "batchcall").string() + "\n-e\n-if\nx.rsd\n" + nine);
}

TEST_F(ProgramTest, ABaseCallerLineInKeyValueFormIsASyntaxError)
{
    writeIni("[Base Callers]\nCallplug=fakeplug.so\n");
    EXPECT_EQ(run("-BC fakeplug.so"), 1);
    EXPECT_NE(stdoutText.find(
                  FormatMessage(kMsgSyntaxError, {(settings / "basecall.ini").string(), "Base Callers"})),
              std::string::npos)
        << stdoutText;
}

// The run-control program's installation spells the shared settings file BaseCall.ini; a plate
// is base-called with it as with basecall.ini, and without either the program fails.
TEST_F(ProgramTest, TheSettingsFileIsFoundWhateverTheCaseOfItsName)
{
    plate("run/p1", {"A01.rsd"});
    std::filesystem::rename(settings / "basecall.ini", settings / "BaseCall.ini");
    EXPECT_EQ(run("-ip " + (root / "run/p1").string() + " -bc fakeplug.so"), 0) << stdoutText;
    EXPECT_TRUE(std::filesystem::exists(output / "p1_M_ZQ1/A01.esd"));

    std::filesystem::remove(settings / "BaseCall.ini");
    EXPECT_EQ(run("-ip " + (root / "run/p1").string() + " -bc fakeplug.so"), 1);
}

TEST_F(ProgramTest, BasecallsAPlateAndReportsUnreadableSingleFiles)
{
    plate("run/p1", {"A01.rsd", "B01.rsd"});
    testkit::writeFile(root / "run/bad.rsd", "not a sample file");
    const std::string p1 = (root / "run/p1").string();
    EXPECT_EQ(run("-ip " + p1 + " -bc fakeplug.so"), 0) << stdoutText;
    EXPECT_TRUE(std::filesystem::exists(output / "p1_M_ZQ1/A01.esd"));
    EXPECT_TRUE(std::filesystem::exists(output / "p1_M_ZQ1/B01.esd"));
    // A plate sample that cannot be read is skipped, and the run says so in its status.
    plate("run/p2", {"A01.rsd"});
    testkit::writeFile(root / "run/p2/B01.rsd", "not a sample file");
    EXPECT_EQ(run("-ip " + (root / "run/p2").string() + " -bc fakeplug.so"), 1);
    EXPECT_TRUE(std::filesystem::exists(output / "p2_M_ZQ1/A01.esd"));

    // A file that cannot be read makes the run fail, even with a good one after it.
    EXPECT_EQ(run("-E -BC fakeplug.so -IF " + (root / "run/bad.rsd").string() + " " + p1 + "/A01.rsd"), 1);
    EXPECT_NE(testkit::readFile(root / "run/basecall.log")
                  .find(FormatMessage(kMsgSkipped, {(root / "run/bad.rsd").string()})),
              std::string::npos);
    // Under -E a plug-in that does not load sets nothing up.
    EXPECT_EQ(run("-E -BC fakeplugbad.so -IF " + p1 + "/A01.rsd"), 1);
    EXPECT_NE(startUpLog().find(FormatMessage(kMsgCannotLoad, {"fakeplugbad.so"})), std::string::npos);
}

// Every way a run can do nothing says so and fails: no switch, a word that is no switch, a plate
// folder that is not there, an output folder that cannot be written.
TEST_F(ProgramTest, ARunThatDoesNothingSaysWhyAndFails)
{
    plate("run/p1", {"A01.rsd"});
    const auto runWithErrors = [&](const std::string& args, std::string& err) {
        const std::string command = "cd '" + root.path().string() + "' && '" + (bin / "batchcall").string() +
                                    "' " + args + " </dev/null 2>&1 >/dev/null";
        return testkit::runTool(command, &err);
    };
    std::string err;
    EXPECT_EQ(runWithErrors("", err), 2);
    EXPECT_NE(err.find("batchcall: nothing to do"), std::string::npos) << err;
    EXPECT_EQ(runWithErrors("-zz", err), 2);
    EXPECT_NE(err.find("batchcall: warning: -zz is not a switch: ignored\n"), std::string::npos) << err;

    const std::string missing = (root / "run/nowhere").string();
    EXPECT_EQ(run("-ip " + missing + " -bc fakeplug.so"), 1);
    EXPECT_NE(stdoutText.find(FormatMessage(kMsgPathMissing, {missing})), std::string::npos) << stdoutText;
    EXPECT_FALSE(std::filesystem::exists(output / "nowhere_M_ZQ1"));

    // An output folder whose plate folder cannot be made: the plate is skipped and the run fails.
    testkit::writeFile(root / "blocked", "a file where the output folder would be");
    EXPECT_EQ(run("-od " + (root / "blocked").string() + "/out -ip " + (root / "run/p1").string() +
                  " -bc fakeplug.so"),
              1);
    std::filesystem::create_directories(root / "full");
    testkit::writeFile(root / "full/p1_M_ZQ1", "a file where the plate output folder would be");
    EXPECT_EQ(
        run("-od " + (root / "full").string() + " -ip " + (root / "run/p1").string() + " -bc fakeplug.so"), 1)
        << stdoutText;
}

// A plug-in cut short (a copy broken off inside its code) would fault inside the loader: it is
// refused before loading, with the reason, and the run fails.
TEST_F(ProgramTest, APluginCutShortIsRefusedBeforeLoading)
{
    plate("run/p1", {"A01.rsd"});
    // The test build's plug-in carries its debug information after its code: half of it can still
    // hold every loaded byte, its first 16 KB cannot.
    const std::string whole = testkit::readFile(settings / "fakeplug.so");
    ASSERT_GT(whole.size(), 32768u);
    testkit::writeFile(settings / "cutplug.so", whole.substr(0, 16384));
    writeIni("[Base Callers]\nCut\tcutplug.so\n[Default]\nCut\n");
    const std::string p1 = (root / "run/p1").string();
    for (const std::string& switches :
         {"-ip " + p1 + " -bc cutplug.so", "-E -BC cutplug.so -IF " + p1 + "/A01.rsd"}) {
        SCOPED_TRACE(switches);
        EXPECT_EQ(run(switches), 1) << stdoutText;
        EXPECT_NE(stdoutText.find("Cannot load cutplug.so: the file is cut short\r\n"), std::string::npos)
            << stdoutText;
        EXPECT_FALSE(std::filesystem::exists(output / "p1_M_ZQ1/A01.esd"));
    }
}

// A plug-in of full length whose code past its first page is zeroed passes the layout check but
// would crash the loader; a FIFO in its place would never be read to the end. Both are refused
// with the reason and the run fails.
TEST_F(ProgramTest, ADamagedPluginOrAFifoIsRefusedWithoutStoppingTheProgram)
{
    plate("run/p1", {"A01.rsd"});
    const std::string whole = testkit::readFile(settings / "fakeplug.so");
    ASSERT_GT(whole.size(), 8192u);
    testkit::writeFile(settings / "zeroplug.so",
                       whole.substr(0, 4096) + std::string(whole.size() - 4096, '\0'));
    ASSERT_EQ(::mkfifo((settings / "fifoplug.so").c_str(), 0600), 0);
    writeIni("[Base Callers]\nZero\tzeroplug.so\nFifo\tfifoplug.so\n[Default]\nZero\n");
    const std::string p1 = (root / "run/p1").string();
    struct Case {
        const char* plugin;
        const char* reason;
    };
    for (const Case& k :
         {Case{"zeroplug.so", os::kModuleCrashesLoader}, Case{"fifoplug.so", os::kModuleNotRegular}}) {
        for (const std::string& switches : {"-ip " + p1 + " -bc " + k.plugin,
                                            "-E -BC " + std::string(k.plugin) + " -IF " + p1 + "/A01.rsd"}) {
            SCOPED_TRACE(switches);
            EXPECT_EQ(run(switches), 1) << stdoutText;
            EXPECT_NE(stdoutText.find("Cannot load " + std::string(k.plugin) + ": " + k.reason + "\r\n"),
                      std::string::npos)
                << stdoutText;
            EXPECT_FALSE(std::filesystem::exists(output / "p1_M_ZQ1/A01.esd"));
        }
    }
}

class DiskSpaceTest : public fixture::BatchTest { };

TEST_F(DiskSpaceTest, AsksOnlyWhenTheSpaceIsShort)
{
    auto c = context();
    std::optional<std::uint64_t> free;
    c->freeSpace = [&](const std::string&) { return free; };
    free = kDiskReserve + 12 * kBytesPerFile;
    EXPECT_EQ(c->CheckDiskSpace(12), 1);
    EXPECT_TRUE(boxes.empty());
    free = *free - 1;
    EXPECT_EQ(c->CheckDiskSpace(12), 0); // the recorded box answers No
    free.reset();
    EXPECT_EQ(c->CheckDiskSpace(0), 0);
    EXPECT_EQ(boxes, (std::vector<std::string>(2, MessageText(kMsgDiskSpace))));
}

TEST_F(DiskSpaceTest, AnUnwritableFolderIsSaidSoAndNotAskedAboutSpace)
{
    auto c = context();
    c->freeSpace = [](const std::string&) { return std::optional<std::uint64_t>(0); };
    c->unwritable = [](const std::string&) { return std::string(std::strerror(EROFS)); };
    EXPECT_EQ(c->CheckDiskSpace(12), 0);
    EXPECT_TRUE(c->outputUnwritten);
    const std::string line =
        FormatMessage(kMsgCannotOpenOutput, {c->outputFolder + " (" + std::strerror(EROFS) + ")"});
    EXPECT_EQ(boxes, std::vector<std::string>{line});
}

TEST_F(DiskSpaceTest, SwitchesOrderTheOperations)
{
    auto c = std::make_unique<BatchContext>(true);
    c->startUpLog = (root / "BaseCallStartUp.log").string();
    c->canWaitForKey = [] { return false; };
    const char* argv[] = {"batchcall", "-SCF", "-BC", "fakeplug.so", "-ABD",
                          "-bo",       "tgca", "-OD", output.c_str()};
    c->RunFromCommandLine(9, argv);
    ASSERT_TRUE(c->manager);
    EXPECT_EQ(c->manager->operations, (std::vector<std::string>{"-BC", "-SCF", "-ABD"}));
    EXPECT_EQ(c->manager->GetBaseOrder(), "TGCA");
    EXPECT_EQ(c->manager->overrideBaseOrder, 1);

    auto d = std::make_unique<BatchContext>(true);
    d->startUpLog = c->startUpLog;
    const char* argv2[] = {"batchcall", "-RAW_TXT", "-BO", "AACG", "-FAP", "-OD", output.c_str()};
    d->RunFromCommandLine(7, argv2);
    EXPECT_EQ(d->manager->operations, (std::vector<std::string>{"-RAW_TXT", "-BC", "-FAP"}));
    EXPECT_EQ(d->manager->GetBaseOrder(), "ACTGN0"); // not each base once: as if none was given
}

TEST_F(DiskSpaceTest, OutputFolderRules)
{
    auto c = context();
    const std::string missing = (root / "no/such").string();
    EXPECT_EQ(c->SetOutputFolder(missing), 0);
    EXPECT_EQ(boxes.back(), FormatMessage(kMsgPathMissing, {missing}));
    testkit::writeFile(root / "afile", "x");
    EXPECT_EQ(c->EnsureFolder((root / "afile").string()), 0);
    // A default output folder that cannot be made falls back to the installation's.
    os::Registry::setString(fixture::kSettingsKey, "AnalyzedDataPath", missing);
    os::Registry::setString(fixture::kSettingsKey, "CorvexDir", root.path().string());
    EXPECT_EQ(c->UseDefaultOutputFolder(), 1);
    EXPECT_EQ(c->outputFolder, root.path().string() + "/AnalyzedData");
    os::Registry::deleteValue(fixture::kSettingsKey, "Path");
    EXPECT_EQ(c->ReadSettings(), 0);
    EXPECT_EQ(
        boxes.back(),
        FormatMessage(kMsgNoSettings,
                      {"basecall.ini (no \"Path\" under HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling)"}));
}

} // namespace
