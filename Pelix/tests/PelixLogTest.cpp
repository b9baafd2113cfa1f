// PelixLogTest.cpp -- the communication log's ring and file, traces, the debug log, once-only boxes.
#include <pelix/PelixLog.h>

#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <mutex>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The marker "Comm.log.create" ends differently and is not counted. Directory order is
// unspecified, so callers rely only on the number of files or on sums over them.
std::vector<fs::path> commLogFiles(const fs::path& folder)
{
    std::vector<fs::path> files;
    for (const auto& entry : fs::directory_iterator(folder))
        if (entry.path().filename().string().ends_with("-Comm.log"))
            files.push_back(entry.path());
    return files;
}

// A file that cannot be opened gives no lines, so it shows up as a wrong count in the caller.
std::vector<std::string> linesOf(const fs::path& file)
{
    std::ifstream in(file);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

} // namespace

TEST(CommLog, WithoutTheMarkerFileNothingIsEverWritten)
{
    testkit::TempRoot root;
    fs::path folder = root / "logs";
    fs::create_directories(folder);
    CommLog log(15000, folder);
    EXPECT_FALSE(log.Enabled());
    // Recording is asked for, so the -1 below comes from the log being disabled and not from a
    // missing start.
    log.StartRecording();
    EXPECT_EQ(log.AddLine("wait for SCSI read"), -1);
    log.Flush();
    EXPECT_TRUE(commLogFiles(folder).empty());
}

TEST(CommLog, The15001stLineReplacesTheOldestAndTheFileListsOldestFirst)
{
    testkit::TempRoot root;
    fs::path folder = root / "logs";
    fs::create_directories(folder);
    std::ofstream(folder / "Comm.log.create").put('\n');
    CommLog log(15000, folder);
    ASSERT_TRUE(log.Enabled());
    // The refused line must not use up a slot: the loop below still expects its first line in slot
    // 0.
    EXPECT_EQ(log.AddLine("not recording"), -1);
    log.StartRecording();
    for (int i = 0; i < 15000; ++i)
        ASSERT_EQ(log.AddLine("line " + std::to_string(i)), i);
    EXPECT_EQ(log.AddLine("line 15000"), 0) << "the oldest slot is reused";
    EXPECT_EQ(log.AddLine("line 15001"), 1);
    log.Flush();
    EXPECT_FALSE(log.Recording());
    EXPECT_EQ(log.Count(), 0u);

    auto files = commLogFiles(folder);
    ASSERT_EQ(files.size(), 1u);
    // sscanf does not count %n, and returns 4 even if the text after the minute differs. consumed
    // then stays 0, and the comparison with the name's length fails.
    int month, day, hour, minute, consumed = 0;
    std::string name = files[0].filename().string();
    ASSERT_EQ(std::sscanf(name.c_str(), "%d-%d-%d-%d-Comm.log%n", &month, &day, &hour, &minute, &consumed),
              4);
    EXPECT_EQ(static_cast<std::size_t>(consumed), name.size());
    auto lines = linesOf(files[0]);
    ASSERT_EQ(lines.size(), 15000u);
    auto textOf = [](const std::string& line) {
        int second, millisecond, n = 0;
        int mo, d, h, mi;
        if (std::sscanf(line.c_str(), "%d/%d\t%d:%d:%d:%d\t%n", &mo, &d, &h, &mi, &second, &millisecond,
                        &n) != 6)
            return std::string("(no stamp) ") + line;
        return line.substr(static_cast<std::size_t>(n));
    };
    EXPECT_EQ(textOf(lines.front()), "line 2");
    EXPECT_EQ(textOf(lines.back()), "line 15001");
}

TEST(CommLog, ASecondFlushInTheSameMinuteKeepsTheFirst)
{
    testkit::TempRoot root;
    fs::path folder = root / "logs";
    fs::create_directories(folder);
    std::ofstream(folder / "Comm.log.create").put('\n');
    CommLog log(10, folder);
    log.StartRecording();
    log.AddLine("first");
    log.Flush();
    // Flush ended the recording, so it must be started again or the second line would be refused.
    log.StartRecording();
    log.AddLine("second");
    log.Flush();
    // File names go down to the minute only, so both flushes can want the same one. Summing over
    // all files accepts an appended file as well as a second one, and a minute that turns in
    // between.
    std::size_t lines = 0;
    for (const auto& file : commLogFiles(folder))
        lines += linesOf(file).size();
    EXPECT_EQ(lines, 2u);
}

TEST(Trace, LinesGetANewlineTextsDoNotAndBothReachTheDebugLog)
{
    testkit::TempRoot root;
    // Takes no path: the log is read back beneath root, which therefore has to exist first.
    OpenDebugLog();
    ASSERT_TRUE(DebugLogOpen());
    testing::internal::CaptureStdout();
    TraceLine("ZQProc():  %s", "Init.");
    TraceText("ZQProc():  Start.\n");
    ConsoleOut("console only\n");
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "ZQProc():  Init.\nZQProc():  Start.\nconsole only\n");
    // Closed before the file is read back; the long text below then goes to the console alone.
    CloseDebugLog();
    std::string logged = testkit::readFile(root / "install/Instrument Control/LogFiles/PelixSrvc.txt");
    EXPECT_EQ(logged, "ZQProc():  Init.\nZQProc():  Start.\n");

    testing::internal::CaptureStdout();
    TraceText("%s", std::string(5000, 'x').c_str());
    EXPECT_EQ(testing::internal::GetCapturedStdout().size(), kTraceTextMax);
}

TEST(MessageBoxOnce, OneTextTwiceInAScanShowsOneBoxAndTheCallerNeverWaits)
{
    // Static, so the handler can reach them without captures.
    static std::mutex lock;
    static std::vector<std::string> shown;
    static bool released = false;
    auto previous = ui::setMessageBoxHandler([](std::string_view text, unsigned) {
        // Hold the box open until the test has seen that MessageBoxOnce returned: a loaded machine
        // may hold the test's thread back for seconds, so the deadline is generous.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        while (std::chrono::steady_clock::now() < deadline) {
            {
                // The guard ends before the sleep; held across it, it would keep the test from
                // setting released. Leaving by break frees it too, so the second lock below cannot
                // deadlock.
                std::lock_guard<std::mutex> guard(lock);
                if (released)
                    break;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        }
        std::lock_guard<std::mutex> guard(lock);
        shown.push_back(std::string(ui::messageBoxCaption()) + ": " + std::string(text));
        return IDOK;
    });
    MessageBoxOnce("not enabled", "Corvex Error", MB_OK);
    EnableMessageBoxes(true);
    MessageBoxOnce("SCSI IO: bad returned SCSI status", "Corvex Error", MB_OK | MB_ICONERROR);
    MessageBoxOnce("SCSI IO: bad returned SCSI status", "Corvex Error", MB_OK | MB_ICONERROR);
    // The first box is still held open by the handler, so one showing means that the repeat was
    // dropped and that the call came back without waiting.
    EXPECT_EQ(MessageBoxesShowing(), 1);
    EnableMessageBoxes(true); // on while on: the shown texts are kept
    // Other flags do not make it a new box: the text counts.
    MessageBoxOnce("SCSI IO: bad returned SCSI status", "Corvex Error", MB_OK);
    {
        // Stays true, so the box of the next scan closes at once.
        std::lock_guard<std::mutex> guard(lock);
        released = true;
    }
    EnableMessageBoxes(false);
    EnableMessageBoxes(true); // a new scan: the same text may show again
    MessageBoxOnce("SCSI IO: bad returned SCSI status", "Corvex Error", MB_OK);
    // Both boxes must have finished before the handler is put back and shown is compared.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (MessageBoxesShowing() > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    EnableMessageBoxes(false);
    ui::setMessageBoxHandler(previous);
    std::lock_guard<std::mutex> guard(lock);
    // The 2 is a repeat count: one box from each scan. The call before enabling and the two
    // repeats left nothing.
    EXPECT_EQ(shown, (std::vector<std::string>{2, "Corvex Error: SCSI IO: bad returned SCSI status"}));
}
