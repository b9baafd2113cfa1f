// RegularFileTest.cpp -- named inputs of every kind, opened without waiting and refused unless they
// are regular files; text made printable; standard output checked at the end.
#include "os/RegularFile.h"

#include <testkit/TempRoot.h>

#include <chrono>
#include <cstdio>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

TEST(RegularFile, RefusesEveryOtherKindWithoutWaiting)
{
    testkit::TempRoot root;
    fs::create_directories(root / "folder");
    ASSERT_EQ(::mkfifo((root / "fifo").c_str(), 0600), 0);
    testkit::writeFile(root / "empty", "");
    testkit::writeFile(root / "text", "two\nlines\n");

    struct Case {
        fs::path path;
        bool opens;
        std::string why;
    };
    const Case cases[] = {
        {root / "folder", false, "is a folder"},
        {root / "fifo", false, "is not a regular file"}, // no writer: an open would wait for one
        {"/dev/null", false, "is not a regular file"},
        {"/dev/zero", false, "is not a regular file"}, // a read to its end would never end
        {root / "missing", false, "No such file or directory"},
        {root / "empty", true, ""},
        {root / "text", true, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.string());
        const auto start = std::chrono::steady_clock::now();
        const os::RegularFile f = os::openRegularFile(c.path, O_RDONLY);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
        EXPECT_EQ(static_cast<bool>(f), c.opens);
        if (!c.opens) {
            EXPECT_EQ(f.why(), c.why);
        }
    }
    // A writer's end open on the FIFO changes nothing: it is still refused.
    const int writer = ::open((root / "fifo").c_str(), O_RDWR | O_NONBLOCK);
    ASSERT_GE(writer, 0);
    EXPECT_FALSE(os::openRegularFile(root / "fifo", O_RDONLY));
    EXPECT_FALSE(os::readRegularFile(root / "fifo", 100));
    ::close(writer);

    // Created when missing, as open(2) with O_CREAT does; a refused folder says so as EISDIR.
    EXPECT_TRUE(os::openRegularFile(root / "new", O_WRONLY | O_CREAT));
    EXPECT_TRUE(fs::is_regular_file(root / "new"));
    EXPECT_EQ(os::openRegularFile(root / "folder", O_WRONLY | O_CREAT).error, EISDIR);
}

TEST(RegularFile, ReadsWholeFilesUpToTheLimit)
{
    testkit::TempRoot root;
    const std::string big(200000, 'x');
    testkit::writeFile(root / "big", big);
    testkit::writeFile(root / "empty", "");
    EXPECT_EQ(os::readRegularFile(root / "big", big.size()), big);
    std::string why;
    EXPECT_FALSE(os::readRegularFile(root / "big", big.size() - 1, &why));
    EXPECT_EQ(why, "is longer than 199999 bytes");
    EXPECT_EQ(os::readRegularFile(root / "empty", 0), "");
    EXPECT_FALSE(os::readRegularFile(root.path(), 10, &why));
    EXPECT_EQ(why, "is a folder");
}

TEST(RegularFile, ControlCharactersAreEscapedAndOtherLettersKept)
{
    EXPECT_EQ(os::printableText("c:\\run\\p1/A01.esd"), "c:\\run\\p1/A01.esd");
    EXPECT_EQ(os::printableText("a\nb\rc\td\x1b[31me\x7f\x01"), "a\\nb\\rc\\td\\e[31me\\x7f\\x01");
    EXPECT_EQ(os::printableText("Gr\xc3\xbc\xc3\x9f"
                                "e_\xce\xb1"),
              "Gr\xc3\xbc\xc3\x9f"
              "e_\xce\xb1");
    EXPECT_TRUE(os::hasControlCharacters("a\x1b"));
    EXPECT_FALSE(os::hasControlCharacters("Gr\xc3\xbc\xc3\x9f"));
}

// In a child whose standard output is /dev/full: a write that never got out fails the check.
int childWritingTo(const char* device, bool large)
{
    const pid_t pid = ::fork();
    if (pid == 0) {
        const int fd = ::open(device, O_WRONLY);
        if (fd < 0 || ::dup2(fd, STDOUT_FILENO) < 0)
            ::_exit(3);
        for (int i = 0; i < (large ? 10000 : 1); ++i)
            std::printf("a line of output\n");
        ::_exit(os::standardOutputWritten() ? 0 : 1);
    }
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(RegularFile, StandardOutputThatDidNotGetOutFailsTheCheck)
{
    EXPECT_EQ(childWritingTo("/dev/null", false), 0);
    EXPECT_EQ(childWritingTo("/dev/full", false), 1);
    // Flushed on the way, so that the last flush has little or nothing left to fail on.
    EXPECT_EQ(childWritingTo("/dev/full", true), 1);
}

// A program's end on a full device: one line, and status 1 for a run that would have ended 0; a
// status that already tells of a failure stands.
TEST(RegularFile, AProgramsOutputThatDidNotGetOutIsSaidInOneLine)
{
    for (const int ending : {0, 2}) {
        testkit::TempRoot root;
        const pid_t pid = ::fork();
        if (pid == 0) {
            const int full = ::open("/dev/full", O_WRONLY);
            const int err = ::open((root / "err").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            if (full < 0 || err < 0 || ::dup2(full, STDOUT_FILENO) < 0 || ::dup2(err, STDERR_FILENO) < 0)
                ::_exit(3);
            std::printf("a line of output\n");
            ::_exit(os::endProgram("prog", ending));
        }
        int status = 0;
        ::waitpid(pid, &status, 0);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == (ending == 0 ? 1 : ending)) << status;
        EXPECT_EQ(testkit::readFile(root / "err"),
                  "prog: cannot write the standard output: No space left on device\n");
    }
}

} // namespace
