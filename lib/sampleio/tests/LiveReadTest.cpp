// LiveReadTest.cpp -- a run read by a second process while the first one writes it.
#include "RunReader.h"
#include "RunWriteReadFixture.h"

#include <os/FileIo.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

using namespace sampleio;
using namespace runfixture;

// Runs a writer and a reader as two processes joined by a pipe. The child writes the run and
// reports its line count after each batch without waiting for an answer. For a reported count the
// parent opens the unfinished run and compares three capillaries with the values the fixture's
// functions predict. A count of -1 ends that phase; the parent then collects the child's exit code
// and reads the finished files.
constexpr int kScans = 400;
// 400 lines hold 10 full batches, the last reported at 370. The remaining 30 lines are checked in
// the finished files.
constexpr int kBatch = 37;

// The writer: writes the run in batches, telling the reader after each batch how many lines
// exist, and goes straight on with the next. Ends with the count -1 once the run is closed.
[[noreturn]] void writer(const std::filesystem::path& folder, int tell)
{
    // Becomes the exit status, which tells the parent what failed: 2 opening, 3 writing a scan, 4
    // or 5 writing to the pipe.
    int code = 0;
    {
        auto headers = runHeaders();
        ZQSampleFileSet set;
        if (!set.OpenForWriting(folder, false, true, headers.data()))
            _exit(2);
        for (int n = 0; n < kScans && code == 0; ++n) {
            if (set.Write(scan(n), 1, nullptr, 0, nullptr, nullptr) != 1)
                code = 3;
            if ((n + 1) % kBatch == 0) {
                const int lines = n + 1;
                if (::write(tell, &lines, sizeof lines) != sizeof lines)
                    code = 4;
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        }
        // Closed before -1 is sent, so the files are finished when the parent leaves its loop.
        set.Close();
    }
    const int closed = -1;
    if (::write(tell, &closed, sizeof closed) != sizeof closed)
        code = 5;
    // Ends the child without the exit handlers and test framework state copied by the fork.
    _exit(code);
}

// Gives -2 when no whole count arrives. If the child dies early, the pipe ends once the parent has
// closed its own write end, and the loop stops instead of hanging.
int next(int from)
{
    int value = 0;
    const os::IoResult r = os::readAll(from, std::as_writable_bytes(std::span(&value, 1)));
    return r.ok() && r.bytes == sizeof value ? value : -2;
}

struct Lines {
    std::uint32_t* current = nullptr;
    std::uint32_t** channels = nullptr;
    int read = 0;
};

TEST(LiveRead, SecondProcessSeesEveryLineWhileTheRunIsWritten)
{
    testkit::TempRoot root;
    const auto folder = root / "Run010";
    int fds[2];
    ASSERT_EQ(::pipe(fds), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        ::close(fds[0]);
        writer(folder, fds[1]);
    }
    ::close(fds[1]);

    ZQScanDataHandler ints(ValueKind::Integer, false);
    auto paths = [folder](int i) { return capFile(folder, i); };
    int checkpoints = 0;
    for (int written = next(fds[0]); written > 0; written = next(fds[0])) {
        ZQRunReader reader;
        CErrorCode error;
        ZQCapFileInfo h;
        if (!reader.Open(folder, 0, &h, 1, paths, error)) {
            // The writer may have finished and removed its trailer meanwhile.
            ASSERT_TRUE(error.TrailerFileNotFound()) << error.ComposeText();
            continue;
        }
        // The writer has gone on since it sent the count, so more lines than reported are normal.
        ASSERT_GE(reader.LineCount(), written);
        ++checkpoints;
        for (int i : {0, 47, 95}) {
            SCOPED_TRACE("capillary " + std::to_string(i) + " after " + std::to_string(written));
            Lines l;
            if (!reader.Read(i, 1, ints, &l.current, &l.channels, 1, written, &l.read, nullptr, nullptr,
                             error)) {
                ASSERT_TRUE(error.TrailerFileNotFound()) << error.ComposeText();
                break;
            }
            ASSERT_EQ(l.read, written);
            for (int k = 0; k < written; ++k) {
                // Arrays count from 0 and lines from 1: slot k holds line k + 1.
                ASSERT_EQ(l.current[k], current(i)) << "line " << k + 1;
                ASSERT_EQ(l.channels[0][k], channel1(i, k + 1)) << "line " << k + 1;
                ASSERT_EQ(l.channels[1][k], channel2(i, k + 1)) << "line " << k + 1;
            }
            ASSERT_TRUE(reader.Read(i, 0, ints, &l.current, &l.channels, 1, written, &l.read, nullptr,
                                    nullptr, error))
                << error.ComposeText();
            for (int k = 0; k < written; ++k)
                ASSERT_EQ(l.channels[1][k], channel2(i, k + 1)) << "run scan line " << k + 1;
        }
        reader.Close();
    }
    int status = 0;
    ASSERT_EQ(::waitpid(child, &status, 0), child);
    ::close(fds[0]);
    ASSERT_TRUE(WIFEXITED(status));
    ASSERT_EQ(WEXITSTATUS(status), 0);
    // At most 10 checkpoints are possible; the margin allows for opens that find the run already
    // over.
    EXPECT_GT(checkpoints, 5);

    // The finished files, each with its own header.
    ZQRunReader reader;
    CErrorCode error;
    ASSERT_TRUE(reader.Open(folder, 1, nullptr, 0, paths, error)) << error.ComposeText();
    for (int i : {0, 47, 95}) {
        Lines l;
        ZQCapFileInfo h;
        ASSERT_TRUE(reader.Read(i, 1, ints, &l.current, &l.channels, 1, kScans, &l.read, &h, nullptr, error))
            << error.ComposeText();
        ASSERT_EQ(l.read, kScans);
        EXPECT_EQ(h.numLines, kScans);
        EXPECT_EQ(std::string(h.sampleName), std::string("S").append(std::to_string(i)));
        EXPECT_EQ(l.channels[0][kScans - 1], channel1(i, kScans));
    }
}

} // namespace
