// PelixShell.cpp -- the program's entry, the single-instance check, signals, and the service unit.
#include <pelix/PelixService.h>

#include <pelix/PelixLog.h>

#include <capscan/StrokeFiles.h>
#include <hoststate/Hoststate.h>
#include <os/AtomicFile.h>
#include <os/NamedObjects.h>
#include <os/Registry.h>
#include <os/Root.h>
#include <pktcodec/Pktcodec.h>
#include <scanlink/ScanMsg.h>
#include <sclutil/SclUtil.h>
#include <vfstore/ZQDebug.h>
#include <os/TextCase.h>

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <string>
#include <unistd.h>

namespace {

constexpr const char* kProgramName = "Pelix";
constexpr const char* kDisplayName = "Corvex Pelix";
// The systemctl commands below spell this name out again, so both must change together.
constexpr const char* kUnitName = "ZQPelixHost.service";

std::string errorText()
{
    char text[256];
    return GetLastErrorText(text, sizeof text);
}

// The single-instance objects live for the whole process.
std::unique_ptr<os::NamedEvent> g_startedEvent;

/// True when this console instance may run.
bool singleInstance()
{
    // The mutex covers both the look for the event and its creation; otherwise two instances
    // starting together could each find no event and both run. If the mutex cannot be created, the
    // instance runs without the check.
    os::NamedMutex mutex;
    if (!mutex.create("Pelix Instance Startup Mutex"))
        return true;
    os::WaitStatus owned = mutex.wait(5000);
    // Abandoned means that the earlier owner ended without releasing; the wait still gives
    // ownership, so it must be released here too.
    bool holding = owned == os::WaitStatus::Signaled || owned == os::WaitStatus::Abandoned;
    // A time-out lets this instance run as the only one.
    os::NamedEvent other;
    // The event's existence alone shows that another instance is running; its state is not looked
    // at.
    if (other.open("Event: Pelix Started")) {
        if (holding)
            mutex.release();
        return false;
    }
    // Held in a global because a local object would be closed on return, and later instances would
    // no longer find the event.
    g_startedEvent = std::make_unique<os::NamedEvent>();
    // Without the event a later instance cannot see this one; this one runs all the same.
    if (!g_startedEvent->create("Event: Pelix Started", true, false))
        LogEvent("Pelix:  Unable to create the started event");
    // Released only after the event exists, so the next instance in line sees it.
    if (holding)
        mutex.release();
    return true;
}

void printUsage()
{
    std::printf("%s -install          to install the service\n", kProgramName);
    std::printf("%s -remove           to remove the service\n", kProgramName);
    std::printf("%s -debug <params>   to run as a console app for debugging\n", kProgramName);
    std::printf("%s -auto <params>    to run in automation mode.\n", kProgramName);
}

// Follows the link to the running executable. An empty string means failure, which InstallService
// checks for.
std::string programPath()
{
    std::error_code error;
    std::filesystem::path exe = std::filesystem::read_symlink("/proc/self/exe", error);
    return error ? std::string() : exe.string();
}

/// Whether a systemd user manager answers this user.
bool userManagerAnswers()
{
    // Zero means that the command ran and succeeded; a missing systemctl counts as no manager.
    return std::system("systemctl --user show-environment >/dev/null 2>&1") == 0;
}

bool unitActive()
{
    return std::system("systemctl --user is-active --quiet ZQPelixHost.service >/dev/null 2>&1") == 0;
}

} // namespace

// Uses XDG_CONFIG_HOME only if it is an absolute path, otherwise .config under HOME. HOME=/home/op
// gives /home/op/.config/systemd/user/ZQPelixHost.service; with HOME unset or empty the base is
// /.config.
std::filesystem::path ServiceUnitPath()
{
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::filesystem::path base;
    if (config && config[0] == '/')
        base = config;
    else {
        const char* home = std::getenv("HOME");
        base = std::filesystem::path(home && home[0] ? home : "/") / ".config";
    }
    return base / "systemd" / "user" / kUnitName;
}

std::string ServiceUnitText(const std::string& program, const std::string& root)
{
    // Paths are quoted so that blanks in them stay one word; quotes and backslashes are escaped.
    auto quoted = [](const std::string& text) {
        std::string out = "\"";
        for (char c : text) {
            if (c == '"' || c == '\\')
                out += '\\';
            // systemd expands % in unit files, so it is doubled: /opt/50% is written as
            // "/opt/50%%".
            if (c == '%')
                out += '%';
            out += c;
        }
        return out + "\"";
    };
    // Type=notify makes systemd wait for the READY=1 that ReportServiceStatus sends, and
    // NotifyAccess=main accepts it only from the main process. ExecStart has no options, so
    // PelixMain falls through to its service branch.
    return "[Unit]\nDescription=" + std::string(kDisplayName) +
           "\n\n[Service]\nType=notify\nNotifyAccess=main\nExecStart=" + quoted(program) +
           "\nEnvironment=" + quoted("CORVEX_ROOT=" + root) + "\n\n[Install]\nWantedBy=default.target\n";
}

// Only writes the unit file; it neither enables nor starts the service. Returns 1 on success and 0
// after printing the reason.
int InstallService()
{
    std::string program = programPath();
    if (program.empty()) {
        std::printf("Unable to install %s - %s\n", kDisplayName, errorText().c_str());
        return 0;
    }
    std::filesystem::path unit = ServiceUnitPath();
    std::error_code error;
    std::filesystem::create_directories(unit.parent_path(), error);
    if (error || !std::filesystem::is_directory(unit.parent_path())) {
        // The directory test can fail without an error code, so ENOTDIR stands in to give the
        // message a cause.
        errno = error.value() ? error.value() : ENOTDIR;
        std::printf("OpenSCManager failed - %s\n", errorText().c_str());
        return 0;
    }
    // An existing unit is never overwritten; it has to be removed first.
    if (std::filesystem::exists(unit, error)) {
        errno = EEXIST;
        std::printf("CreateService failed - %s\n", errorText().c_str());
        return 0;
    }
    os::AtomicFile file(unit);
    file.write(ServiceUnitText(program, os::rootDir().string()));
    std::string why;
    // The success message is printed only once the commit has gone through.
    if (!file.commitNew(&why)) {
        errno = EEXIST;
        std::printf("CreateService failed - %s\n", why.c_str());
        return 0;
    }
    std::printf("%s installed.\n", kDisplayName);
    return 1;
}

// Works in order: stop the running service, delete the unit file, then have the manager reload.
// Returns 1 once the file is gone.
int RemoveService()
{
    std::filesystem::path unit = ServiceUnitPath();
    std::error_code error;
    if (!std::filesystem::is_directory(unit.parent_path(), error)) {
        errno = ENOENT;
        std::printf("OpenSCManager failed - %s\n", errorText().c_str());
        return 0;
    }
    if (!std::filesystem::exists(unit, error)) {
        errno = ENOENT;
        std::printf("OpenService failed - %s\n", errorText().c_str());
        return 0;
    }
    // Without a user manager there is nothing to stop, and the file is still removed.
    if (userManagerAnswers() && unitActive()) {
        std::printf("Stopping %s.", kDisplayName);
        std::fflush(stdout);
        // A successful stop command is not enough; the unit must also no longer be active. A
        // failed stop is printed but does not prevent the removal.
        bool stopped =
            std::system("systemctl --user stop ZQPelixHost.service >/dev/null 2>&1") == 0 && !unitActive();
        std::printf(stopped ? "\n%s stopped.\n" : "\n%s failed to stop.\n", kDisplayName);
    }
    if (!std::filesystem::remove(unit, error) || error) {
        // remove returns false without an error when the file has vanished meanwhile, hence
        // ENOENT.
        errno = error.value() ? error.value() : ENOENT;
        std::printf("DeleteService failed - %s\n", errorText().c_str());
        return 0;
    }
    // The manager keeps loaded units in memory, so it must reload to notice the deletion.
    if (userManagerAnswers())
        std::system("systemctl --user daemon-reload >/dev/null 2>&1");
    std::printf("%s removed.\n", kDisplayName);
    return 1;
}

// Reads the options, then runs one mode: debug goes before install, install before remove, and
// with none of them the program runs as the service. Each path returns 0, so the exit code does
// not tell success from failure.
int PelixMain(int argc, char** argv)
{
    if (!Is_384_Capscan_DLL(false) || !Is_384_Vfstore_DLL(false) || !Is_384_Sclutil_DLL(false) ||
        !Is_384_Hoststate_DLL(false) || !Is_384_Scanlink_DLL(false) || !Is_384_Pktcodec_DLL(false))
        return 0;
    // Kept before the options are read, because restartProgram starts the program again with the
    // same arguments.
    SetProgramArguments(argc, argv);
    SetAutomationMode(false);
    CloseDebugLog();
    bool debug = false, install = false, remove = false, help = false;
    for (int i = 1; i < argc; ++i) {
        // Drops the first character whatever it is, so "-debug" and "/debug" are the same. An
        // empty argument is left alone, since skipping a character would step past its terminator.
        std::string option = os::lowerAscii(argv[i][0] ? argv[i] + 1 : argv[i]);
        // "--help" asks as "-help" does: help ends the program before any service starts.
        if (option == "-help")
            option = "help";
        // auto, log and debug take effect as they are read, while install and remove are only
        // noted until the loop ends. So -auto alone still leads to the service branch.
        if (option == "auto")
            SetAutomationMode(true);
        else if (option == "debug") {
            // A second console instance ends here without a message.
            if (!singleInstance())
                return 0;
            debug = true;
        } else if (option == "log")
            OpenDebugLog();
        else if (option == "install")
            install = true;
        else if (option == "remove")
            remove = true;
        else if (option == "?" || option == "help")
            help = true;
        // Checked inside the loop, so "-install -help" prints the usage and installs nothing.
        if (help) {
            printUsage();
            return 0;
        }
    }
    if (debug) {
        // Console QuickEdit off, as the console window of the instrument PC keeps it.
        os::Registry::setDword("HKCU\\Console", "QuickEdit", 0);
        std::printf("Debugging %s.\n", kDisplayName);
        std::fflush(stdout);
        // The last argument is 1 for the console run and 0 for the service run below.
        Root(argc, argv, 1);
        return 0;
    }
    if (install) {
        InstallService();
        return 0;
    }
    if (remove) {
        RemoveService();
        return 0;
    }
    printUsage();
    std::printf("StartServiceCtrlDispatcher being called.\n");
    std::printf("This may take several seconds.  Please wait.\n");
    std::fflush(stdout);
    // Sent before Root so that the manager hears of the start early and extends its time limit by
    // the 3000 ms given.
    ReportServiceStatus(ServiceState::StartPending, 0, 3000);
    Root(argc, argv, 0);
    return 0;
}
