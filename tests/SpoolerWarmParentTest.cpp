// SpoolerWarmParentTest.cpp -- the spooler's batch-caller jobs run as children of one warm parent:
// the same files as a plain start of each job, a crashing sample's own status with the plate going
// on, and a plug-in file replaced between samples taking effect.
#include <spooler/JobRunner.h>
#include <spooler/WarmCaller.h>

#include <os/Registry.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <regex>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;

const char* const kSettingsKey = "HKLM\\SOFTWARE\\Vantorel\\Corvex\\Base Calling";

// A private installation: the batch caller and a plug-in in the base-calling folder.
struct Installation {
    testkit::TempRoot root;
    fs::path settings = root / "basecall";
    std::string batchcall = (settings / "batchcall").string();

    explicit Installation(const char* plugin)
    {
        fs::create_directories(settings);
        fs::copy_file(BATCHCALL_PATH, settings / "batchcall");
        fs::copy_file(plugin, settings / "plug.so");
        testkit::writeFile(settings / "basecall.ini",
                           "[Base Callers]\nCallplug\tplug.so\n[Default]\nCallplug\n");
        EXPECT_TRUE(os::Registry::setString(kSettingsKey, "Path", settings.string()));
    }

    // A plate of `count` sample files in `folder`/plate.
    std::vector<std::string> plate(const fs::path& folder, int count) const
    {
        fs::create_directories(folder / "plate");
        EXPECT_EQ(testkit::runTool(std::string(SIMTRACES) + " --out '" + (folder / "plate").string() +
                                       "' --count " + std::to_string(count) + " >/dev/null",
                                   nullptr),
                  0);
        std::vector<std::string> files;
        for (const auto& e : fs::directory_iterator(folder / "plate"))
            if (e.path().extension() == ".rsd")
                files.push_back(e.path().string());
        std::sort(files.begin(), files.end());
        return files;
    }

    spooler::Job job(const std::string& file) const
    {
        return {"job", "\"" + batchcall + "\" -fap -e -bc plug.so -if", file};
    }
};

// Every file under `folder`, by its path inside it.
std::map<std::string, std::string> filesUnder(const fs::path& folder)
{
    std::map<std::string, std::string> files;
    for (const auto& e : fs::recursive_directory_iterator(folder))
        if (e.is_regular_file())
            files[fs::relative(e.path(), folder).string()] = testkit::readFile(e.path());
    return files;
}

// A file's text with the run's folder taken out, and for a log its times, dates and process ids.
std::string comparable(std::string text, const std::string& folder, bool log)
{
    for (std::size_t at; (at = text.find(folder)) != std::string::npos;)
        text.replace(at, folder.size(), "<run>");
    return log ? std::regex_replace(text, std::regex("[0-9]+"), "#") : text;
}

} // namespace

TEST(SpoolerWarmParentTest, APlateThroughTheWarmParentGivesTheFilesOfPlainStarts)
{
    Installation in(CALLPLUG_MODULE);
    std::map<std::string, std::map<std::string, std::string>> outputs;
    std::set<pid_t> parents, children;
    for (const char* way : {"exec", "warm"}) {
        SCOPED_TRACE(way);
        const fs::path folder = in.root / way;
        // Read afresh by every sample: the warm parent's children take the new output folder.
        ASSERT_TRUE(os::Registry::setString(kSettingsKey, "AnalyzedDataPath", (folder / "calls").string()));
        const std::vector<std::string> files = in.plate(folder, 4);
        ASSERT_EQ(files.size(), 4u);
        spooler::WarmCaller warm;
        for (const std::string& f : files) {
            if (std::string(way) == "exec") {
                EXPECT_EQ(spooler::runJob(in.job(f)), "job: exit status 0");
                continue;
            }
            EXPECT_EQ(spooler::runJob(in.job(f), warm), "job: exit status 0");
            EXPECT_TRUE(warm.lastRun().taken);
            parents.insert(warm.parentPid());
            children.insert(warm.lastRun().pid);
        }
        outputs[way] = filesUnder(folder);
    }
    // One parent, a process of its own for every sample.
    EXPECT_EQ(parents.size(), 1u);
    EXPECT_EQ(children.size(), 4u);
    EXPECT_FALSE(parents.contains(::getpid()));

    const auto& exec = outputs["exec"];
    const auto& warm = outputs["warm"];
    ASSERT_EQ(exec.size(), warm.size());
    int processed = 0;
    for (const auto& [name, text] : exec) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(warm.contains(name));
        // The processed files byte for byte; the exports name the run's folder, the logs also
        // their times.
        if (name.ends_with(".esd")) {
            EXPECT_TRUE(text == warm.at(name)) << "differs byte for byte";
        } else {
            const bool log = name.find("log") != std::string::npos;
            EXPECT_EQ(comparable(text, (in.root / "exec").string(), log),
                      comparable(warm.at(name), (in.root / "warm").string(), log));
        }
        processed += name.ends_with(".esd") ? 1 : 0;
    }
    // Every sample's processed file, besides the exports and the logs.
    EXPECT_EQ(processed, 4);
    EXPECT_GT(exec.size(), 8u);
}

TEST(SpoolerWarmParentTest, ACrashIsItsSamplesAReplacedPlugInTakesEffectAndALostParentIsReplaced)
{
    Installation in(CALLPLUG_MODULE);
    ASSERT_TRUE(os::Registry::setString(kSettingsKey, "AnalyzedDataPath", (in.root / "calls").string()));
    const std::vector<std::string> files = in.plate(in.root / "run", 7);
    ASSERT_EQ(files.size(), 7u);
    const fs::path samples = in.root / "samples.txt";
    const fs::path calls = in.root / "calls.txt";
    // Set before the parent starts: its children see the environment it started with.
    ::setenv("FAKEPLUG_SAMPLES", samples.c_str(), 1);
    ::setenv("FAKEPLUG_LOG", calls.c_str(), 1);
    ::setenv("FAKEPLUG_CRASH_AT", "2", 1);
    spooler::WarmCaller warm;
    std::vector<std::string> lines;
    for (std::size_t k = 0; k < 5; ++k) {
        if (k == 1) {
            // Installed as installers do, the new file renamed over the one the parent keeps.
            fs::copy_file(FAKEPLUG_MODULE, in.settings / "plug.so.new");
            fs::rename(in.settings / "plug.so.new", in.settings / "plug.so");
        }
        lines.push_back(spooler::runJob(in.job(files[k]), warm));
    }
    const pid_t parent = warm.parentPid();
    // A parent gone before it takes a job: that job is started afresh, the next gets a new parent.
    ASSERT_EQ(::kill(parent, SIGKILL), 0);
    for (int i = 0; i < 500 && testkit::readFile("/proc/" + std::to_string(parent) + "/stat").find(") Z") ==
                                   std::string::npos;
         ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    lines.push_back(spooler::runJob(in.job(files[5]), warm));
    EXPECT_EQ(warm.parentPid(), -1);
    lines.push_back(spooler::runJob(in.job(files[6]), warm));
    const pid_t fresh = warm.parentPid();
    for (const char* name : {"FAKEPLUG_SAMPLES", "FAKEPLUG_LOG", "FAKEPLUG_CRASH_AT"})
        ::unsetenv(name);
    EXPECT_EQ(lines,
              (std::vector<std::string>{"job: exit status 0", "job: exit status 0",
                                        "job: killed by signal 11", "job: exit status 0",
                                        "job: exit status 0", "job: exit status 0", "job: exit status 0"}));
    // The shipped plug-in called the first sample, the replacement the four after it, each in a
    // child of the one parent; then one sample in a process of the spooler's own, one in a child
    // of the new parent.
    EXPECT_GT(fresh, 0);
    EXPECT_NE(fresh, parent);
    const std::string p = std::to_string(parent) + "\n";
    EXPECT_EQ(testkit::readFile(samples),
              p + p + p + p + std::to_string(::getpid()) + "\n" + std::to_string(fresh) + "\n");
    EXPECT_NE(testkit::readFile(calls).find("ExecuteProcedure"), std::string::npos);
}
