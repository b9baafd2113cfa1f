// SpawnTest.cpp -- programs start with exactly the arguments given, never through a shell.
#include <os/Spawn.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <sys/wait.h>

namespace {

int reap(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

TEST(Spawn, ArgumentsArriveAsGivenWithoutAShell)
{
    testkit::TempRoot root;
    const std::string out = (root / "argv.txt").string();
    // The script prints each argument on its own line; a shell between would have expanded or
    // split the second and third.
    const pid_t pid = os::spawnProcess(
        "/bin/sh", {"sh", "-c", "printf '%s\\n' \"$@\" > \"$0\"", out, "a  b", "$(echo no); echo no", ""});
    ASSERT_GT(pid, 0);
    EXPECT_EQ(reap(pid), 0);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    EXPECT_EQ(text.str(), "a  b\n$(echo no); echo no\n\n");
}

TEST(Spawn, AProgramThatCannotStartSaysWhy)
{
    struct Case {
        const char* program;
        bool searchPath;
        int error; // 0: starts
    } cases[] = {
        {"sh", true, 0},
        {"sh", false, ENOENT}, // a bare name is not looked up unless asked
        {"/nonexistent/prog", false, ENOENT},
        {"/nonexistent/prog", true, ENOENT},
        {"", false, EINVAL},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.program) + (c.searchPath ? " on PATH" : ""));
        errno = 0;
        const pid_t pid = os::spawnProcess(c.program, {"sh", "-c", "exit 3"}, c.searchPath);
        if (c.error == 0) {
            ASSERT_GT(pid, 0);
            EXPECT_EQ(reap(pid), 3);
        } else {
            EXPECT_EQ(pid, -1);
            EXPECT_EQ(errno, c.error);
        }
    }
}

TEST(Spawn, OptionsGiveASessionOfItsOwnAndAnEmptyInput)
{
    testkit::TempRoot root;
    struct Case {
        bool newSession;
        bool nullInput;
        const char* expected;
    } cases[] = {
        // Field 6 of /proc/PID/stat is the session: a session leader's equals its own id.
        {true, true, "leader eof\n"},
        {false, true, "member eof\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.newSession ? "new session" : "caller's session");
        const std::string out = (root / "report.txt").string();
        os::SpawnOptions options;
        options.newSession = c.newSession;
        options.nullInput = c.nullInput;
        const pid_t pid = os::spawnProcess(
            "/bin/sh",
            {"sh", "-c",
             "s=$(cut -d' ' -f6 /proc/$$/stat); if [ \"$s\" = $$ ]; then r=leader; else r=member; fi;"
             " if read line; then i=input; else i=eof; fi; echo \"$r $i\" > \"$0\"",
             out},
            options);
        ASSERT_GT(pid, 0);
        EXPECT_EQ(reap(pid), 0);
        std::stringstream text;
        text << std::ifstream(out).rdbuf();
        EXPECT_EQ(text.str(), c.expected);
    }
}

TEST(Spawn, AWorkingFolderIsWhereTheProgramStarts)
{
    testkit::TempRoot root;
    std::filesystem::create_directories(root / "work dir");
    const std::string out = (root / "pwd.txt").string();
    os::SpawnOptions options;
    options.workingDirectory = (root / "work dir").string();
    const pid_t pid = os::spawnProcess("/bin/sh", {"sh", "-c", "pwd -P > \"$0\"", out}, options);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(reap(pid), 0);
    std::stringstream text;
    text << std::ifstream(out).rdbuf();
    EXPECT_EQ(text.str(), std::filesystem::canonical(root / "work dir").string() + "\n");

    // A folder that does not exist stops the start, as a missing program does.
    options.workingDirectory = (root / "missing").string();
    errno = 0;
    EXPECT_EQ(os::spawnProcess("/bin/sh", {"sh", "-c", "exit 0"}, options), -1);
    EXPECT_EQ(errno, ENOENT);
}

} // namespace
