// ZQDetectApp.h -- finds running programs by name, for set-up steps that must not run beside the suite.
#pragma once

#include <filesystem>

/// Finds running processes by the beginning of their names, read from the process table (/proc).
class ZQDetectApp {
public:
    ZQDetectApp();
    ~ZQDetectApp() = default;
    ZQDetectApp(const ZQDetectApp&) = delete;
    ZQDetectApp& operator=(const ZQDetectApp&) = delete;

    /// Connects to the process table of this computer (only this computer's can be read); with a
    /// null or empty `name` stores this computer's name. 1 when the table can be read, else 0.
    int ConnectComputer(const char* name);
    /// Checks that the process table can be walked; on failure, and only when `owner` is given,
    /// tells the operator "Unable to retrieve counter indexes, ERROR -> %#x".
    void GetProcState(void* owner);
    /// 1 when a process whose name begins with `name` (case ignored) is running, else 0.
    int Running(const char* name);

    /// The folder read as the process table (tests point it elsewhere).
    void setProcRoot(const std::filesystem::path& root) { m_procRoot = root; }

private:
    char m_computerName[16];
    std::filesystem::path m_procRoot = "/proc";
    bool m_connected = false;
};

/// TRUE (nonzero) when none of the suite's programs runs, or when the process table cannot be read
/// and the operator chooses to go on (asked on the console without `owner`, in a message box with
/// it). The last four arguments are not read.
int NoZQAppsRun(void* owner, int, int, int, int);
