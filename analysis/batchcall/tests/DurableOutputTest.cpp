// DurableOutputTest.cpp -- what a batch leaves on disk: one sync per written file and the rest once
// per plate, every file whole or absent after a kill, and every output that cannot be written
// named in basecall.log, its reason on standard error, and counted in the exit status.
#include "BatchFixture.h"

#include <batchcall/Messages.h>
#include <batchcall/TaggedLineFile.h>

#include <os/FileIo.h>
#include <ruvex/Ruvex.h>
#include <scfserver/Scfserver.h>
#include <testkit/ToolRunner.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstring>
#include <map>
#include <set>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace batchcall;
namespace fs = std::filesystem;

namespace {

class DurableOutputTest : public fixture::BatchTest {
protected:
    void SetUp() override
    {
        BatchTest::SetUp();
        // The program links the trace-file servers in; so does this test.
        scfserver::registerClassObject();
        ruvex::registerClassObject();
    }
    fs::path plateOf(const std::string& name, int samples)
    {
        const fs::path plate = root / "run" / name;
        for (int i = 0; i < samples; ++i) {
            ZQCapFileInfo h = fixture::rawHeader();
            h.numLines = 3000;
            const std::string well =
                std::string(1, static_cast<char>('A' + i % 8)) + "0" + std::to_string(1 + i / 8);
            fixture::writeSample(plate / (well + ".rsd"), h, 3000,
                                 fixture::ExtHeader().text("SAMPLE NAME", ("S" + well).c_str()).bytes());
        }
        return plate;
    }
    /// The batch run in this process, as the program runs it; its result (1 for success).
    int runBatch(const fs::path& plate, std::vector<std::string> switches = kAllOutputs)
    {
        auto c = context();
        std::vector<std::string> args = {"batchcall",   "-ip", plate.string(), "-bc",
                                         "fakeplug.so", "-OD", output.string()};
        args.insert(args.end(), switches.begin(), switches.end());
        std::vector<const char*> argv;
        for (const std::string& a : args)
            argv.push_back(a.c_str());
        return c->RunFromCommandLine(static_cast<int>(argv.size()), argv.data());
    }
    /// The files under `folder` and its subfolders, by path; AtomicFile's hidden temporary files
    /// and the log's backup copy apart.
    static std::map<fs::path, std::string> filesUnder(const fs::path& folder)
    {
        std::map<fs::path, std::string> out;
        for (const auto& e : fs::recursive_directory_iterator(folder))
            if (e.is_regular_file() && e.path().filename().string().front() != '.' &&
                e.path().extension() != ".temp")
                out[e.path()] = testkit::readFile(e.path());
        return out;
    }

    /// The command line of the program copied into the root, over `plate` with `switches`.
    std::string commandFor(const fs::path& plate, const std::vector<std::string>& switches = kAllOutputs)
    {
        const fs::path bin = root / "bin";
        if (!fs::exists(bin / "batchcall")) {
            fs::create_directories(bin);
            fs::copy_file(BATCHCALL_PATH, bin / "batchcall");
        }
        std::string command = "cd '" + root.path().string() + "' && exec env TZ=UTC LC_ALL=C '" +
                              (bin / "batchcall").string() + "' -ip " + plate.string() + " -bc fakeplug.so";
        for (const std::string& s : switches)
            command += " " + s;
        return command + " </dev/null >/dev/null 2>&1";
    }
    /// Runs `command` with a slow caller and kills it once `processed` processed files are in
    /// `out`; the killed process's id.
    pid_t killAfter(const std::string& command, const fs::path& out, std::size_t processed)
    {
        ::setenv("FAKEPLUG_DELAY_MS", "40", 1);
        const pid_t pid = ::fork();
        if (pid == 0) {
            ::execl("/bin/sh", "sh", "-c", command.c_str(), static_cast<char*>(nullptr));
            ::_exit(127);
        }
        ::unsetenv("FAKEPLUG_DELAY_MS");
        EXPECT_GE(pid, 0);
        if (pid < 0)
            return pid;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(120);
        auto processedFiles = [&] {
            std::size_t n = 0;
            std::error_code ec;
            for (fs::directory_iterator it(out, ec), end; !ec && it != end; it.increment(ec))
                n += it->path().extension() == ".esd";
            return n;
        };
        while (processedFiles() < processed && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        ::kill(pid, SIGKILL);
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFSIGNALED(status)) << "the batch ended before the kill";
        return pid;
    }
    void removeOutputs(const fs::path& plate, const fs::path& out)
    {
        fs::remove_all(out);
        for (const char* log : {"log.xml", "log.xml.temp", "basecall.log"})
            fs::remove(plate / log);
        fs::remove(callLog);
    }

    static inline const std::vector<std::string> kAllOutputs = {"-SCF", "-ABD", "-PROC_TXT", "-FAP"};
};

// The marginal cost of a sample is one sync per file written for it (processed file, SCF, ABIF,
// text); the shared FASTA file, log.xml, basecall.log and each folder that received files are
// synced once per plate.
TEST_F(DurableOutputTest, OneSyncPerWrittenFileAndTheSharedOnesOncePerPlate)
{
    std::map<int, std::uint64_t> syncs;
    for (int samples : {2, 5}) {
        const fs::path plate = plateOf("p" + std::to_string(samples), samples);
        const std::uint64_t before = os::testing::syncCount();
        ASSERT_EQ(runBatch(plate), 1);
        syncs[samples] = os::testing::syncCount() - before;

        const fs::path out = output / ("p" + std::to_string(samples) + "_M_ZQ1");
        std::size_t files = 0;
        std::set<fs::path> folders = {plate};
        for (const auto& [path, text] : filesUnder(out)) {
            ++files;
            folders.insert(path.parent_path());
        }
        EXPECT_EQ(files, 4u * samples + 1) << "four files a sample and the plate's FASTA file";
        ASSERT_TRUE(fs::exists(plate / "log.xml"));
        ASSERT_TRUE(fs::exists(plate / "basecall.log"));
        EXPECT_EQ(syncs[samples], files + 2 /* the logs */ + folders.size()) << samples << " samples";
    }
    EXPECT_EQ(syncs[5] - syncs[2], 3u * 4u);
}

// A batch killed in the middle of its plate leaves each of its outputs as a whole run writes it, or
// absent; the shared FASTA file ends after a whole record, and log.xml reads and lists only files
// that are there.
TEST_F(DurableOutputTest, AKilledBatchLeavesEveryFileWholeOrAbsent)
{
    constexpr int kSamples = 12;
    const fs::path plate = plateOf("p1", kSamples);
    const fs::path out = output / "p1_M_ZQ1";
    const std::string command = commandFor(plate);

    // The reference: the same plate run to its end.
    ASSERT_EQ(testkit::runTool(command, nullptr), 0);
    const std::map<fs::path, std::string> whole = filesUnder(out);
    ASSERT_EQ(whole.size(), 4u * kSamples + 1);
    removeOutputs(plate, out);

    // A slow caller; the kill comes once three processed files are in place.
    ASSERT_GT(killAfter(command, out, 3), 0);
    const std::map<fs::path, std::string> left = filesUnder(out);
    std::size_t processed = 0;
    for (const auto& [path, text] : left) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(whole.count(path));
        const std::string& reference = whole.at(path);
        if (path.extension() == ".seq") {
            // Appended record by record: a prefix of the whole file that ends where a record does.
            EXPECT_EQ(reference.compare(0, text.size(), text), 0);
            EXPECT_TRUE(text.size() == reference.size() || reference[text.size()] == '>');
        } else {
            EXPECT_EQ(text, reference);
        }
        processed += path.extension() == ".esd";
    }
    EXPECT_GE(processed, 3u);
    EXPECT_LT(processed, static_cast<std::size_t>(kSamples)) << "the kill came after the plate";

    // log.xml, when there is one, reads and names only files that are there.
    if (fs::exists(plate / "log.xml")) {
        CHtmlFile log((plate / "log.xml").string());
        std::size_t listed = 0;
        for (const CZQIniFile::Entry& e : log.entries())
            for (const auto& line : e.lines) {
                ASSERT_FALSE(line.empty());
                EXPECT_TRUE(fs::exists(line.front())) << line.front();
                ++listed;
            }
        EXPECT_GT(listed, 0u);
        EXPECT_EQ(testkit::readFile(plate / "log.xml").find("<log>"), 0u);
        EXPECT_NE(testkit::readFile(plate / "log.xml").find("</log>"), std::string::npos);
    }
}

// Each output, when its disk refuses a write, fails the run as an unreadable sample does: it is
// named in basecall.log with its message (the ABIF export's own, then the code's text), the reason
// goes on a line of standard error, and the other outputs are still written.
TEST_F(DurableOutputTest, AnOutputThatCannotBeWrittenFailsTheRunAndIsNamed)
{
    struct Case {
        const char* file; // the output the fault hits, under the plate's output folder
        std::uint64_t skip; // writes let through first (the processed file's copy of its source)
        const char* message; // its line in basecall.log
        bool named; // the line goes on with the path and its end
    };
    const Case cases[] = {
        {"A01.esd", 1, "failed to write file ", true},
        {"SCF/B01.scf", 0, "Unspecified error\r\n", false}, // the code's text
        {"ABD/A01.abd", 0, "failed to export to ABD file format \r\n", false},
        {"Text/B01.txt", 0, "failed to write file ", true},
        {"FASTA/p1_M_ZQ1.seq", 0, "failed to write file ", true},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.file);
        fs::remove_all(root / "run");
        fs::remove_all(output);
        const fs::path plate = plateOf("p1", 2);
        const fs::path target = output / "p1_M_ZQ1" / k.file;
        os::testing::armWriteFault(
            {.pathSuffix = target.filename().string(), .skip = k.skip, .error = ENOSPC});
        ::testing::internal::CaptureStderr();
        EXPECT_EQ(runBatch(plate), 0);
        const std::string errors = ::testing::internal::GetCapturedStderr();
        EXPECT_TRUE(os::testing::disarmWriteFault());

        const std::string log = testkit::readFile(plate / "basecall.log");
        const bool abif = target.extension() == ".abd";
        const std::string line = k.named ? k.message + target.string() + " \r\n" : std::string(k.message);
        EXPECT_NE(log.find("\n" + line), std::string::npos) << log;
        if (abif) {
            // The code's text on the next line, then a line break of its own.
            const std::size_t next = log.find("\n" + line) + 1 + line.size();
            EXPECT_NE(log.find("\r\n", next), next) << log.substr(next);
        }
        // The reason on standard error, with the path.
        const std::size_t at = errors.find("batchcall: " + target.string() + ": ");
        ASSERT_NE(at, std::string::npos) << errors;
        EXPECT_NE(errors.substr(at, errors.find('\n', at) - at).find(std::strerror(ENOSPC)),
                  std::string::npos)
            << errors;
        if (target.extension() != ".seq") {
            EXPECT_EQ(testkit::readFile(plate / "log.xml").find(target.string()), std::string::npos);
        }
        // The other sample's outputs are all there.
        const std::string other = std::string(k.file).find("A01") != std::string::npos ? "B01" : "A01";
        for (const std::string& name :
             {other + ".esd", "SCF/" + other + ".scf", "ABD/" + other + ".abd", "Text/" + other + ".txt"})
            EXPECT_TRUE(fs::exists(output / "p1_M_ZQ1" / name)) << name;
    }

    // log.xml that cannot be kept (its backup's name taken by a folder) loses its entries and says
    // so in its box; the run goes on and succeeds.
    fs::remove_all(root / "run");
    fs::remove_all(output);
    const fs::path plate = plateOf("p1", 1);
    fs::create_directories(plate / "log.xml.temp" / "taken");
    boxes.clear();
    EXPECT_EQ(runBatch(plate, {"-SCF"}), 1);
    EXPECT_NE(std::find(boxes.begin(), boxes.end(), "Cannot create a backup copy"), boxes.end());
    EXPECT_TRUE(fs::exists(output / "p1_M_ZQ1/SCF/A01.scf"));
}

} // namespace

// A batch run again over its plate, after a kill in the middle or after it finished, writes every
// file of its own byte for byte as one run does, the exports of samples whose processed files were
// already there from those files as a first run exports them; the FASTA files of many samples take
// the run's records after what they held. The temporary files the killed run left are taken away.
TEST_F(DurableOutputTest, ARunRepeatedAfterAKillOrAfterItsEndWritesWhatOneRunWrites)
{
    constexpr int kSamples = 12;
    const fs::path plate = plateOf("p1", kSamples);
    const fs::path out = output / "p1_M_ZQ1";
    const std::vector<std::string> switches = {"-SCF", "-ABD", "-PROC_TXT", "-FAP", "-FAG"};
    const std::string command = commandFor(plate, switches);
    const fs::path runFasta = output / (output.filename().string() + ".seq");
    const fs::path plateFasta = out / "FASTA/p1_M_ZQ1.seq";

    ASSERT_EQ(testkit::runTool(command, nullptr), 0);
    std::map<fs::path, std::string> clean = filesUnder(out);
    ASSERT_EQ(clean.size(), 4u * kSamples + 1);
    const std::string cleanPlateFasta = clean.at(plateFasta);
    clean.erase(plateFasta);
    const std::string cleanRunFasta = testkit::readFile(runFasta);
    ASSERT_FALSE(cleanRunFasta.empty());

    ASSERT_EQ(testkit::runTool(command, nullptr), 0);
    std::map<fs::path, std::string> twice = filesUnder(out);
    EXPECT_EQ(twice.at(plateFasta), cleanPlateFasta + cleanPlateFasta);
    twice.erase(plateFasta);
    EXPECT_TRUE(twice == clean) << "a run over a finished plate changed its outputs";
    EXPECT_EQ(testkit::readFile(runFasta), cleanRunFasta + cleanRunFasta);

    removeOutputs(plate, out);
    fs::remove(runFasta);
    const pid_t killed = killAfter(command, out, 4);
    ASSERT_GT(killed, 0);
    // What a kill in the middle of a write leaves: a temporary file named after its process.
    const std::string left = ".tmp-" + std::to_string(killed) + "-0-1";
    for (const fs::path& temp :
         {out / ("SCF/.A03.scf" + left), out / (".A04.esd" + left), plate / (".log.xml" + left)})
        testkit::writeFile(temp, "part");
    ASSERT_EQ(testkit::runTool(command, nullptr), 0);

    std::map<fs::path, std::string> again = filesUnder(out);
    EXPECT_TRUE(again.at(plateFasta).ends_with(cleanPlateFasta)) << "the whole plate's records end the file";
    again.erase(plateFasta);
    EXPECT_EQ(again.size(), clean.size());
    for (const auto& [path, text] : clean) {
        SCOPED_TRACE(path.string());
        ASSERT_TRUE(again.count(path));
        EXPECT_TRUE(again.at(path) == text) << "differs from a clean run";
    }
    EXPECT_TRUE(testkit::readFile(runFasta).ends_with(cleanRunFasta));
    for (const fs::path& folder : {out, plate})
        for (const auto& e : fs::recursive_directory_iterator(folder))
            EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
}
