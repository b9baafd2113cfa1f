// PelixService.h -- the scan controller's process: start-up, shutdown, event log and service reports.
#pragma once

#include <hoststate/ZQStatus.h>

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>

/// Shutdown codes that have a meaning of their own or are raised here.
inline constexpr int kShutdownRestart = 0;
inline constexpr int kShutdownRefusedPost = 2;
inline constexpr int kShutdownNormal = 3;
/// The instrument answered what the tasks' state cannot explain (a scan state out of place, a
/// node failing that nobody waited for).
inline constexpr int kShutdownStateLost = 20;

/// Service states as the reports name them.
enum class ServiceState { Stopped = 1, StartPending = 2, StopPending = 3, Running = 4 };

/// Stops everything once; internal = 1 from inside the program, 0 for the service stop. A call
/// while a shutdown is under way returns the flag at once. With internal = 1 and code 0 the
/// program starts itself again and this process ends.
int Shutdown(int code, int internal);
/// The tasks' part of a shutdown, registered by whoever makes the tasks: stops and releases them,
/// asking `report` between its steps, and is false when a report failed. None registered: there
/// are no tasks to stop.
using TaskStopper = std::function<bool(const std::function<bool()>& report)>;
void SetTaskStopper(TaskStopper stop);
/// Prints "Error number is %d.\n" and calls Shutdown(code, 1).
void ErrorShutdown(int code);
/// Signals the shutdown event "~$PelixShutdownEvent" 11 times.
void ServiceStop();
/// Whether a shutdown is under way.
bool ShuttingDown();
/// Clears the shutting-down flag, so that one test process can run several start-ups.
void ResetShutdownState();
/// Waits until a shutdown under way (on any thread) has finished.
void WaitShutdownDone();
/// The descriptor that wakes the console loop (-1: none); WakeConsole writes a byte to it.
void SetConsoleWake(int fd);
void WakeConsole();

/// Writes "ZQPelixHost error: <errno>" and the text as one error line to the system log (ident
/// "ZQPelixHost"); in console mode also to standard error.
void LogEvent(const char* text);
/// Text for a debugger: standard error in console mode, the system log's debug level otherwise.
void DebuggerOut(const char* text);
/// Tests see every event-log line here instead of the system log; an empty sink restores it.
void SetEventLogSink(std::function<void(const std::string&)> sink);

/// Sends a status report to the service manager ($NOTIFY_SOCKET); nothing in console mode. False
/// when the report could not be sent.
bool ReportServiceStatus(ServiceState state, int exitCode, int waitHint);

/// Process-wide flags.
bool ConsoleMode();
void SetConsoleMode(bool console);
bool AutomationMode();
void SetAutomationMode(bool automation);

/// The status database and the lock every reader and writer holds around each call.
ZQStatus* StatusDb();
std::recursive_mutex& StatusDbLock();
/// Makes (and, last in a shutdown, closes and drops) the status database object; false when it
/// could not be made.
bool CreateStatusDb();
void DestroyStatusDb();

/// How the program is started again after Shutdown(0, 1); tests replace it. The default
/// re-executes /proc/self/exe with the program's own arguments.
void SetRestartHandler(std::function<void()> restart);
void SetProgramArguments(int argc, char** argv);

/// The scanner probe that start-up calls and the close of its port at the end: the SCSI link's
/// ScsiProbe and ScsiClose unless a test puts others in their place (null restores them).
using ScannerProbe = int (*)();
using ScannerClose = void (*)();
void SetScannerProbe(ScannerProbe probe, ScannerClose close);

/// The start-up, run and stop sequence; console = 1 runs the command loop on standard input.
int Root(int argc, char** argv, int console);
/// One console command; 0 ends the console loop.
int ConsoleCommand(const char* line);
/// The program's entry: build checks, options, console, install, remove or service. Returns 0.
int PelixMain(int argc, char** argv);

/// The systemd user unit that -install writes: $XDG_CONFIG_HOME/systemd/user (default
/// ~/.config/systemd/user) / "ZQPelixHost.service".
std::filesystem::path ServiceUnitPath();
/// The unit's text for a program at `program` and the root folder `root`.
std::string ServiceUnitText(const std::string& program, const std::string& root);
int InstallService();
int RemoveService();
