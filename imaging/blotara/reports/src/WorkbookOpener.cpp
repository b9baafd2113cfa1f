// WorkbookOpener.cpp -- the desktop's opener runs detached; a thread reaps it so no zombie stays.
#include <reports/WorkbookOpener.h>

#include <os/Spawn.h>
#include <os/UniqueFd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <mutex>
#include <sys/wait.h>
#include <system_error>
#include <thread>

namespace reports {

namespace {

// Held just long enough to swap or copy g_opener and never while an opener runs, so an opener may
// itself call setWorkbookOpener without deadlock.
std::mutex g_lock;
WorkbookOpener g_opener;

// True means that xdg-open was started, not that a program showed the workbook: its exit status is
// collected but not looked at.
bool desktopOpen(const std::filesystem::path& xlsx)
{
    os::SpawnOptions options;
    options.searchPath = true;
    options.newSession = true;
    options.nullInput = true;
    const pid_t pid = os::spawnProcess("xdg-open", {"xdg-open", xlsx.string()}, options);
    if (pid < 0)
        return false;
    // waitpid blocks until the child ends, so it runs off the caller's thread; a wait broken by a
    // signal (EINTR) is repeated.
    std::thread([pid] {
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) { }
    }).detach();
    return true;
}

} // namespace

// After the swap the parameter holds the former opener, which goes back to the caller to restore
// later. An empty function makes showWorkbook use desktopOpen.
WorkbookOpener setWorkbookOpener(WorkbookOpener opener)
{
    const std::lock_guard lock(g_lock);
    std::swap(g_opener, opener);
    return opener;
}

std::filesystem::path reportWorkbookFolder()
{
    std::filesystem::path cache;
    // A relative XDG_CACHE_HOME is passed over, since the folder would then depend on the current
    // directory.
    if (const char* xdg = std::getenv("XDG_CACHE_HOME"); xdg && *xdg == '/')
        cache = xdg;
    else if (const char* home = std::getenv("HOME"); home && *home)
        cache = std::filesystem::path(home) / ".cache";
    else
        cache = std::filesystem::temp_directory_path();
    return cache / "blotara" / "reports";
}

// Returns a path whose empty file already exists, which reserves the name for the caller; an empty
// path means failure, with the reason in `error` if given.
std::filesystem::path claimWorkbookFile(std::string_view title, std::string* error)
{
    std::string name(title.empty() ? std::string_view("Report") : title);
    for (char& c : name)
        if (c == '/' || c == '\\' || c == ':' || static_cast<unsigned char>(c) < 0x20)
            c = '_';
    // front() is valid because an empty title became "Report". A leading dot would hide the file:
    // ".a/b" ends as "_a_b".
    if (name.front() == '.')
        name.front() = '_';
    const std::filesystem::path folder = reportWorkbookFolder();
    std::error_code ec;
    std::filesystem::create_directories(folder, ec);
    if (ec) {
        if (error)
            *error = folder.string() + ": " + ec.message();
        return {};
    }
    // A file left by an earlier report may hold the user's edits: it is never taken over.
    for (int n = 1; n < 10000; ++n) {
        // For "Area Report" the names tried are "Area Report.xlsx", "Area Report (2).xlsx", "Area
        // Report (3).xlsx" and so on up to 9999.
        const std::filesystem::path xlsx =
            folder / (n == 1 ? name + ".xlsx" : name + " (" + std::to_string(n) + ").xlsx");
        // O_EXCL makes the test for existence and the creation one step, so two processes can't
        // both claim a name.
        const os::UniqueFd claimed(::open(xlsx.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (claimed)
            return xlsx;
        // Only a taken name leads to the next number; another error, such as a missing permission,
        // would repeat for each name, so the search ends.
        if (errno != EEXIST) {
            if (error)
                *error = xlsx.string() + ": " + std::strerror(errno);
            return {};
        }
    }
    if (error)
        *error = folder.string() + ": no free name for " + name;
    return {};
}

bool showWorkbook(const std::filesystem::path& xlsx, std::string* error)
{
    WorkbookOpener opener;
    {
        const std::lock_guard lock(g_lock);
        opener = g_opener;
    }
    if (!(opener ? opener(xlsx) : desktopOpen(xlsx))) {
        if (error)
            *error = "no program opened " + xlsx.string();
        return false;
    }
    return true;
}

} // namespace reports
