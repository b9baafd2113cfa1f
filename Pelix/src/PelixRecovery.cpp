// PelixRecovery.cpp -- finishing the runs a killed service left open.
#include <pelix/PelixLog.h>
#include <pelix/PelixRecovery.h>
#include <pelix/PelixService.h>

#include <sampleio/RunRecovery.h>

#include <os/AtomicFile.h>
#include <os/Root.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <sstream>

namespace {

std::mutex g_lock;
std::filesystem::path g_open; // the note of the run being written

// One note per run being written, named by a hash of its folder and holding the folder's path.
std::filesystem::path notesDir()
{
    return os::runtimeDir() / "pelix" / "runs";
}

std::filesystem::path noteOf(const std::filesystem::path& folder)
{
    char name[32];
    std::snprintf(name, sizeof name, "%016zx.run", std::hash<std::string>{}(folder.string()));
    return notesDir() / name;
}

// True when nothing is left to do for the folder.
bool recover(const std::filesystem::path& folder)
{
    const sampleio::RunRecovery report = sampleio::RecoverRun(folder);
    for (const std::string& failure : report.failures) {
        TraceLine("Cannot recover %s", failure.c_str());
        LogEvent(("Cannot recover " + failure).c_str());
    }
    if (report.finished)
        TraceLine("Recovered run %s: %u lines", folder.c_str(), static_cast<unsigned>(report.lines));
    return !report.interrupted || report.finished;
}

void recoverNoted()
{
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator(notesDir(), ec)) {
        if (entry.path() == g_open || entry.path().extension() != ".run")
            continue;
        std::ifstream in(entry.path());
        std::ostringstream folder;
        folder << in.rdbuf();
        const std::string path = folder.str();
        if (path.empty() || recover(path)) {
            std::error_code removed;
            std::filesystem::remove(entry.path(), removed);
        }
    }
}

} // namespace

void RecoverInterruptedRuns()
{
    std::lock_guard<std::mutex> guard(g_lock);
    recoverNoted();
}

void RunOpening(const std::string& folder)
{
    std::lock_guard<std::mutex> guard(g_lock);
    recoverNoted();
    const std::filesystem::path path(folder); // as the sample file library takes it
    recover(path);
    std::error_code ec;
    std::filesystem::create_directories(notesDir(), ec);
    g_open = noteOf(path);
    std::string why;
    if (!os::replaceFile(g_open, path.string(), &why))
        TraceLine("Cannot note the run %s as open: %s", path.c_str(), why.c_str());
}

void RunClosed()
{
    std::lock_guard<std::mutex> guard(g_lock);
    if (g_open.empty())
        return;
    std::error_code ec;
    std::filesystem::remove(g_open, ec);
    g_open.clear();
}
