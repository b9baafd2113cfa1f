// SpoolerEndToEndTest.cpp -- a client submits through the spooler's interface; the registered
// zvmspooler is started on demand and runs the jobs, one at a time, then the clean-up line.
#include <spooler/Spooler.h>

#include <com/LocalServer.h>
#include <os/Registry.h>

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <functional>
#include <spawn.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

namespace {

const std::string kServerKey =
    "HKLM\\SOFTWARE\\Classes\\CLSID\\{BEA62CE2-CA6B-46FF-A027-0D906E5069AA}\\LocalServer32";

int runSpooler(const char* argument)
{
    char* argv[] = {const_cast<char*>(ZVMSPOOLER_PATH), const_cast<char*>(argument), nullptr};
    pid_t pid = -1;
    if (posix_spawn(&pid, ZVMSPOOLER_PATH, nullptr, nullptr, argv, environ) != 0)
        return -1;
    int status = 0;
    ::waitpid(pid, &status, 0);
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

void writeScript(const std::filesystem::path& path, const std::string& body)
{
    testkit::writeFile(path, "#!/bin/sh\n" + body);
    std::filesystem::permissions(path, std::filesystem::perms::owner_all);
}

SAFEARRAY* textArray(const std::vector<std::string>& texts)
{
    SAFEARRAY* array = SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size()));
    for (LONG i = 0; i < static_cast<LONG>(texts.size()); ++i) {
        com::Bstr text(texts[static_cast<std::size_t>(i)]);
        SafeArrayPutElement(array, &i, text.get());
    }
    return array;
}

// The spooler prints its report lines as it goes; wait for the last one.
std::string waitForLine(const std::filesystem::path& path, const std::string& line)
{
    std::string text;
    for (int i = 0; i < 500 && text.find(line) == std::string::npos; ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        text = testkit::readFile(path);
    }
    return text;
}

} // namespace

TEST(SpoolerEndToEndTest, StartedOnDemandRunsTheJobsThenTheCleanup)
{
    testkit::TempRoot root;
    ASSERT_EQ(runSpooler("--register"), 0);
    EXPECT_EQ(os::Registry::getString(kServerKey, ""), "\"" + std::string(ZVMSPOOLER_PATH) + "\"");

    // Stands in for the base caller and the clean-up program: records its arguments, one line per
    // run, and exits 0 for the base caller "A", else 5.
    const auto calls = root / "calls.txt";
    const auto caller = root / "caller";
    writeScript(caller, "for a in \"$@\"; do printf '[%s]' \"$a\" >> '" + calls.string() +
                            "'; done\necho >> '" + calls.string() + "'\n[ \"$3\" = A ] && exit 0\nexit 5\n");
    // The registered program itself, its standard error kept for the test.
    const auto err = root / "spooler.err";
    writeScript(root / "server",
                "exec '" + std::string(ZVMSPOOLER_PATH) + "' --once \"$@\" 2> '" + err.string() + "'\n");
    ASSERT_TRUE(os::Registry::setString(kServerKey, "", "\"" + (root / "server").string() + "\""));

    IZvmSpooler* spooler = nullptr;
    ASSERT_EQ(spooler::createSpooler(&spooler), S_OK);
    ASSERT_NE(spooler, nullptr);
    // One capillary with the base callers "A/B C": two jobs for one sample file.
    const std::string file = (root / "run 1/A01;x.fsa").string();
    const std::string program = "\"" + caller.string() + "\"";
    SAFEARRAY* files = textArray({file, file});
    SAFEARRAY* commands = textArray({program + " -e -bc A -if", program + " -e -bc \"B C\" -if"});
    com::Bstr cleanup(program + " P1 \"" + root.path().string() + "/run 1\" Seq BC\xC3\xA9");
    EXPECT_EQ(spooler->SubmitJobs(2, files, commands, 0, cleanup.get()), S_OK);
    SafeArrayDestroy(files);
    SafeArrayDestroy(commands);
    spooler->Release();

    const std::string report = waitForLine(err, "clean-up: exit status");
    EXPECT_EQ(report, "zvmspooler: job 1 of 2: exit status 0\n"
                      "zvmspooler: job 2 of 2: exit status 5\n"
                      "zvmspooler: clean-up: exit status 5\n");
    EXPECT_EQ(testkit::readFile(calls), "[-e][-bc][A][-if][" + file + "]\n" + "[-e][-bc][B C][-if][" + file +
                                            "]\n" + "[P1][" + root.path().string() +
                                            "/run 1][Seq][BC\xC3\xA9]\n");
}

TEST(SpoolerEndToEndTest, UnregisteredAndUnstartableSpooler)
{
    testkit::TempRoot root;
    ASSERT_EQ(runSpooler("--register"), 0);
    ASSERT_EQ(runSpooler("--unregister"), 0);
    IZvmSpooler* spooler = nullptr;
    EXPECT_EQ(spooler::createSpooler(&spooler), REGDB_E_CLASSNOTREG);
    EXPECT_EQ(spooler, nullptr);
    // Registered, but its program ends at once without serving anyone.
    ASSERT_TRUE(os::Registry::setString(kServerKey, "", "/bin/false"));
    EXPECT_EQ(spooler::createSpooler(&spooler), CO_E_SERVER_EXEC_FAILURE);
    EXPECT_EQ(spooler, nullptr);
}

namespace {

bool waitFor(const std::function<bool()>& done)
{
    for (int i = 0; i < 500; ++i) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    return done();
}

// A process that has ended but waits for its new parent to reap it counts as ended.
bool running(pid_t pid)
{
    const std::string stat = testkit::readFile("/proc/" + std::to_string(pid) + "/stat");
    const std::size_t close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

} // namespace

// Asked to end, or left behind by the program that started it, the spooler ends and takes its
// socket with it, so no later client finds a dead server's name.
TEST(SpoolerEndToEndTest, EndsOnSignalOrWhenItsStarterIsGoneAndRemovesItsSocket)
{
    testkit::TempRoot root;
    const std::filesystem::path socket = com::localServerSocket(CLSID_ZvmSpooler);
    char* argv[] = {const_cast<char*>(ZVMSPOOLER_PATH), nullptr};
    pid_t pid = -1;
    ASSERT_EQ(posix_spawn(&pid, ZVMSPOOLER_PATH, nullptr, nullptr, argv, environ), 0);
    ASSERT_TRUE(waitFor([&] { return std::filesystem::exists(socket); }));
    ::kill(pid, SIGTERM);
    int status = 0;
    ASSERT_EQ(::waitpid(pid, &status, 0), pid);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
    EXPECT_FALSE(std::filesystem::exists(socket));

    // Started on demand by a shell that ends a moment later.
    const std::filesystem::path pidFile = root / "spooler.pid";
    const std::string command = "'" + std::string(ZVMSPOOLER_PATH) +
                                "' -Embedding >/dev/null 2>&1 & echo $! > '" + pidFile.string() +
                                "'; sleep 2";
    ASSERT_EQ(std::system(command.c_str()), 0);
    const pid_t orphan = static_cast<pid_t>(std::stol(testkit::readFile(pidFile)));
    EXPECT_TRUE(waitFor([&] { return !running(orphan); }));
    EXPECT_FALSE(std::filesystem::exists(socket));
}

namespace {

// Submits one job running `command` with `file` as its last argument; the client hangs up after.
HRESULT submitOne(const std::string& command, const std::string& file)
{
    IZvmSpooler* spooler = nullptr;
    const HRESULT made = spooler::createSpooler(&spooler);
    if (FAILED(made))
        return made;
    SAFEARRAY* files = textArray({file});
    SAFEARRAY* commands = textArray({command});
    const HRESULT hr = spooler->SubmitJobs(1, files, commands, 0, nullptr);
    SafeArrayDestroy(files);
    SafeArrayDestroy(commands);
    spooler->Release();
    return hr;
}

} // namespace

// A spooler that runs its one submission's jobs still takes the submission of a client that comes
// meanwhile and runs it too; once idle it ends, and the next client starts a fresh one.
TEST(SpoolerEndToEndTest, OnceTakesTheSubmissionsThatComeWhileItsJobsRun)
{
    testkit::TempRoot root;
    // Records its last argument when it starts, then waits (at most ten seconds) for the file "go".
    const auto log = root / "jobs.txt";
    const auto go = root / "go";
    const auto job = root / "job";
    writeScript(job, "echo \"start $1\" >> '" + log.string() + "'\ni=0\nwhile [ ! -e '" + go.string() +
                         "' ] && [ $i -lt 100 ]; do sleep 0.1; i=$((i+1)); done\n");
    const auto err = root / "spooler.err";
    writeScript(root / "server",
                "exec '" + std::string(ZVMSPOOLER_PATH) + "' --once \"$@\" 2>> '" + err.string() + "'\n");
    ASSERT_TRUE(os::Registry::setString(kServerKey, "", "\"" + (root / "server").string() + "\""));
    const std::string command = "\"" + job.string() + "\"";

    ASSERT_EQ(submitOne(command, "first"), S_OK);
    // The first job runs (and waits): the second client comes while it does.
    EXPECT_NE(waitForLine(log, "start first").find("start first"), std::string::npos);
    EXPECT_EQ(submitOne(command, "second"), S_OK);
    testkit::writeFile(go, "");
    const std::string line = "zvmspooler: job 1 of 1: exit status 0\n";
    EXPECT_EQ(waitForLine(err, line + line), line + line);
    EXPECT_EQ(testkit::readFile(log), "start first\nstart second\n");

    // Idle, it ends and takes its socket with it; a later submission starts another spooler.
    const std::filesystem::path socket = com::localServerSocket(CLSID_ZvmSpooler);
    EXPECT_TRUE(waitFor([&] { return !std::filesystem::exists(socket); }));
    EXPECT_EQ(submitOne(command, "third"), S_OK);
    EXPECT_EQ(waitForLine(err, line + line + line), line + line + line);
    EXPECT_EQ(testkit::readFile(log), "start first\nstart second\nstart third\n");
}
