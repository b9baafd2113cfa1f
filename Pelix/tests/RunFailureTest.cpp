// RunFailureTest.cpp -- a run on the simulated instrument, served by the program pelix and followed
// by simclient, when a program dies under it.
#include "RunFailureScenario.h"

#include <sampleio/Sampleio.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(RunFailure, ClientFailsAndSaysWhyWhenTheInstrumentDiesMidScan)
{
    testkit::TempRoot root;
    std::string out = runfailure::runScenario(
        {runfailure::kStartRun, "wait_for sc.log 'File(s) Opened'", "kill -9 $E", "client_ends"});
    EXPECT_NE(out.find("simclient ended 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("simclient: the instrument went down during the run"), std::string::npos) << out;
    EXPECT_NE(out.find("Instrument Down ..."), std::string::npos) << out;
}

TEST(RunFailure, ClientSeesAtOnceThatPelixDied)
{
    testkit::TempRoot root;
    // The client's own time-out lies far beyond the wait for its end: only the closed pipe ends it.
    std::string out = runfailure::runScenario(
        {runfailure::kStartRun, "wait_for sc.log 'File(s) Opened'", "kill -9 $P; wait $P", "client_ends"});
    EXPECT_NE(out.find("simclient ended 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("simclient: pelix went down\n"), std::string::npos) << out;
}

TEST(RunFailure, ClientSaysSoWhenPelixStopsAnswering)
{
    testkit::TempRoot root;
    // A stopped service keeps its pipe open and its status record as it was: only a request left
    // unanswered shows it, well before the client's own time-out.
    std::string out = runfailure::runScenario({runfailure::kStartRun, "wait_for sc.log 'File(s) Opened'",
                                               "kill -STOP $P", "client_ends", "kill -CONT $P"});
    EXPECT_NE(out.find("simclient ended 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("simclient: pelix does not answer\n"), std::string::npos) << out;
}

TEST(RunFailure, ADataSetInAMissingFolderGoesToTheDefaultFolderAndABinaryNameIsRefused)
{
    testkit::TempRoot root;
    // escsim --setup makes the default data folder install/Data.
    std::string out = runfailure::runScenario(
        {"mkdir -p \"$DATA\"", "printf 'dataset \"%s/bad\\001name\" esd scans 40\\n' \"$DATA\" > bad.scl",
         "\"$SIMCLIENT\" --script bad.scl --name BADRUN --timeout 1000000 > sc.log 2>&1 & C=$!",
         "client_ends", "cat sc.log; echo '==== data'; ls \"$DATA\"; echo '==== end'",
         "printf 'DACPARM RAW, CURON, CHAN 4\\ndataset \"%s/missing/Run9\" esd scans 40\\nstartscan\\n' "
         "\"$DATA\" > "
         "fall.scl",
         "\"$SIMCLIENT\" --script fall.scl --name FALLRUN --timeout 1000000 > sc.log 2>&1 & C=$!",
         "client_ends", "echo \"Run9 holds $(ls install/Data/Run9 | grep -c '[.]rsd$') sample files\""});
    const std::string bad = out.substr(0, out.find("==== end"));
    EXPECT_NE(bad.find("simclient ended 1\n"), std::string::npos) << out;
    EXPECT_NE(bad.find("simclient: the data set's files could not be made"), std::string::npos) << out;
    EXPECT_NE(out.find("==== data\n==== end"), std::string::npos) << "no folder made of the name\n" << out;
    EXPECT_EQ(bad.find("the disk is full"), std::string::npos) << out;
    const std::string fallback = out.substr(out.find("==== end"));
    EXPECT_NE(fallback.find("simclient ended 0\n"), std::string::npos) << out;
    EXPECT_NE(fallback.find("Run9 holds 96 sample files\n"), std::string::npos) << out;
    // The second client shows its own run's lines only, not the first run's last one.
    const std::size_t log = out.find("==== simclient\n");
    ASSERT_NE(log, std::string::npos) << out;
    const std::string second = out.substr(log, out.find("==== pelix", log) - log);
    EXPECT_NE(second.find("host: "), std::string::npos) << out;
    EXPECT_EQ(second.find("Failed Creating Data Files"), std::string::npos) << out;
}

TEST(RunFailure, AFullDiskEndsEveryCapillaryAtTheSameLine)
{
    testkit::TempRoot root;
    const std::filesystem::path disk = root / "disk";
    std::filesystem::create_directories(disk);
    if (testkit::runTool("mount -t tmpfs -o size=24m tmpfs \"" + disk.string() + "\" 2>&1", nullptr) != 0)
        GTEST_SKIP() << "cannot mount a 24 MiB tmpfs here (needs root); the full disk is not tried";
    // The disk fills once every file holds lines (the last file is first written after 96).
    std::string out = runfailure::runScenario(
        {"DATA=\"$CORVEX_ROOT/disk\"", runfailure::kStartRun, "wait_file \"$DATA/Run001/H12.rsd\"",
         "dd if=/dev/zero of=\"$DATA/fill\" bs=64k > /dev/null 2>&1; echo disk filled", "client_ends",
         "lines_of \"$DATA/Run001\""});
    testkit::runTool("umount -l \"" + disk.string() + "\"", nullptr);
    EXPECT_NE(out.find("disk filled\n"), std::string::npos) << out;
    EXPECT_NE(out.find("simclient ended 1\n"), std::string::npos) << out;
    const std::size_t at = out.find("files 96, bad 0, line counts: ");
    ASSERT_NE(at, std::string::npos) << out;
    const std::string counts = out.substr(at + 30, out.find('\n', at) - at - 30);
    EXPECT_EQ(counts.find(' '), std::string::npos) << "one line count for all files: " << counts << "\n"
                                                   << out;
    EXPECT_GT(std::atoi(counts.c_str()), 0) << out;
}

namespace {

int countOf(const std::string& text, const std::string& what)
{
    int n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++n;
    return n;
}

int numberAfter(const std::string& text, const std::string& label)
{
    const std::size_t at = text.find(label);
    return at == std::string::npos ? -1 : std::atoi(text.c_str() + at + label.size());
}

} // namespace

TEST(RunFailure, ARunInterruptedByAKilledServiceIsFinishedWhenItStartsAgain)
{
    testkit::TempRoot root;
    const std::string trailerLines =
        "python3 -c 'import struct,sys; d=open(sys.argv[1],\"rb\").read(); "
        "print(\"counted\", struct.unpack_from(\"<i\", d, 616)[0])' \"$DATA/Run001/~.t\"";
    // Killed 150 lines in, when every file holds lines on disk and more in its shared buffer; started
    // again twice: the run is finished once, and the second start finds nothing to do.
    std::string out = runfailure::runScenario(
        {runfailure::kStartRun, "wait_file \"$DATA/Run001/H12.rsd\"",
         "wait_for pelix.log 'WriteLineData. 3700'", "kill -9 $P; wait $P", trailerLines, "client_ends",
         "echo \"left mappings $(ls run/named | grep -c '^map[.]run001')\"", "start_pelix",
         "wait_for pelix.log 'Recovered run '",
         "echo \"mappings after $(ls run/named | grep -c '^map[.]run001')\"",
         "echo \"mutexes after $(ls run/named | grep -c '^mutex[.]run001')\"", "lines_of \"$DATA/Run001\"",
         "N=$(lines_of \"$DATA/Run001\" | sed -n 's/^files 96, bad 0, line counts: \\([0-9]*\\)$/\\1/p')",
         "python3 \"" PELIX_TESTS_DIR
         "/../../sim/client/tests/check_run.py\" \"$DATA/Run001\" truth \"${N:-0}\" "
         "| tail -3",
         "md5sum \"$DATA\"/Run001/*.rsd > sums", "kill $P; wait $P", "start_pelix",
         "wait_count pelix.log 'MultiCast():  Init.' 2", "md5sum -c --quiet sums && echo 'files unchanged'"},
        "--truth truth");
    const int counted = numberAfter(out, "counted ");
    EXPECT_GT(counted, 0) << out;
    EXPECT_GT(numberAfter(out, "left mappings "), 0) << "the kill left the buffers behind\n" << out;
    EXPECT_EQ(numberAfter(out, "mappings after "), 0) << out;
    EXPECT_EQ(numberAfter(out, "mutexes after "), 0) << out;
    const int lines = numberAfter(out, "files 96, bad 0, line counts: ");
    EXPECT_GE(lines, counted) << out;
    EXPECT_NE(out.find("\nok\n"), std::string::npos) << "the independent check of the run\n" << out;
    EXPECT_EQ(countOf(out, "Recovered run "), 1) << out;
    EXPECT_NE(out.find("Recovered run " + (root / "data/Run001").string() + ": " + std::to_string(lines) +
                       " lines"),
              std::string::npos)
        << out;
    EXPECT_NE(out.find("files unchanged\n"), std::string::npos) << out;

    // Each file opens with the library's reader, every line of it.
    Sampleio reader;
    for (const auto& entry : std::filesystem::directory_iterator(root / "data/Run001")) {
        if (entry.path().extension() != ".rsd")
            continue;
        SCOPED_TRACE(entry.path().string());
        std::uint32_t* current = nullptr;
        std::uint32_t** channels = nullptr;
        int read = 0;
        ZQCapFileInfo header;
        EXPECT_EQ(reader.Read(entry.path().c_str(), &current, &channels, 1, lines, &read, &header), 1)
            << reader.GetError().ComposeText();
        EXPECT_EQ(read, lines);
        reader.ClearError();
    }
}

TEST(RunFailure, AScriptPelixRefusesOrThatOpensNoDataSetEndsTheClientAtOnce)
{
    testkit::TempRoot root;
    // Each client has a time-out far beyond the wait for its end: only what it saw may end it.
    std::string out = runfailure::runScenario(
        {"printf 'scanrate 0\\n' > nodata.scl",
         "\"$SIMCLIENT\" --script nodata.scl --timeout 1000000 > sc.log 2>&1 & C=$!", "client_ends",
         "cat sc.log; echo '==== refused'", "printf 'bogus words here\\n' > bogus.scl",
         "\"$SIMCLIENT\" --script bogus.scl --timeout 1000000 > sc.log 2>&1 & C=$!", "client_ends"});
    const std::string noData = out.substr(0, out.find("==== refused"));
    EXPECT_NE(noData.find("simclient ended 1\n"), std::string::npos) << out;
    EXPECT_NE(noData.find("simclient: the script ended without opening a data set\n"), std::string::npos)
        << out;
    const std::string refused = out.substr(out.find("==== refused"));
    EXPECT_NE(refused.find("simclient ended 1\n"), std::string::npos) << out;
    EXPECT_NE(refused.find("simclient: pelix refused the script: Invalid Scl: "), std::string::npos) << out;
}

TEST(RunFailure, TheClientsTimeOutBoundsEveryWait)
{
    testkit::TempRoot root;
    // A client of a service that has stopped: its hello's own wait (5 s of real time at the least,
    // however fast the clock) is cut to what is left of its time-out, so it ends at once.
    std::string out = runfailure::runScenario(
        {"for i in $(seq 1 6000); do [ -S run/pipe/KestanePelix ] && break; sleep 0.02; done; kill -STOP $P",
         "printf 'scanrate 0\\n' > t.scl",
         "S=$(date +%s%3N); \"$SIMCLIENT\" --script t.scl --timeout 0.2 > sc.log 2>&1 & C=$!", "client_ends",
         "echo \"took $(( $(date +%s%3N) - S )) ms\"", "kill -CONT $P"});
    EXPECT_NE(out.find("simclient ended 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("simclient: timed out\n"), std::string::npos) << out;
    const std::size_t took = out.find("took ");
    ASSERT_NE(took, std::string::npos) << out;
    EXPECT_LT(std::atoi(out.c_str() + took + 5), 3000) << out;
}
