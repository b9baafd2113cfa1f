// PelixLog.h -- the communication log, trace output and once-only message boxes of the scan controller.
#pragma once

#include <cstddef>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

/// A ring of timestamped lines about the traffic with the instrument, written to a file only when
/// something goes wrong. It exists only when the marker file "Comm.log.create" is in the log folder
/// when the object is made; otherwise every operation does nothing.
class CommLog {
public:
    /// `folder` empty: the instrument's log folder.
    explicit CommLog(std::size_t capacity, std::filesystem::path folder = {});
    /// Flushes what is held.
    ~CommLog();
    CommLog(const CommLog&) = delete;
    CommLog& operator=(const CommLog&) = delete;

    /// Adds "%d/%d\t%d:%d:%d:%d\t" (local month, day, hour, minute, second, millisecond) and the
    /// text while recording; once the ring is full the line replaces the oldest. The index used,
    /// or -1 when the line was not taken.
    int AddLine(std::string_view text);
    /// Writes the lines, oldest first, to "<month>-<day>-<hour>-<minute>-Comm.log" in the log
    /// folder, then empties the ring and stops recording. A file that cannot be opened or written
    /// is reported in a message box and the lines are kept for the next flush.
    void Flush();
    void StartRecording();
    void StopRecording();

    bool Enabled() const { return m_enabled; }
    bool Recording() const;
    std::size_t Count() const;
    const std::filesystem::path& Folder() const { return m_folder; }

private:
    std::vector<std::string> m_lines;
    std::size_t m_writePos = 0;
    const std::size_t m_capacity;
    bool m_recording = false;
    bool m_enabled = false;
    std::filesystem::path m_folder;
    mutable std::mutex m_lock;
};

/// The process's communication log (15000 lines): made at program start, released at the end.
/// The shorthands do nothing while none exists.
void CommLogCreate();
void CommLogRelease();
CommLog* TheCommLog();
void CommLogStart();
void CommLogStop();
void CommLogFlush();
int CommLogAdd(const char* text);

/// Traces hold at most this many characters; longer texts are cut.
inline constexpr std::size_t kTraceTextMax = 2079;

/// Formats and prints to standard output.
void ConsoleOut(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Formats, prints with a newline added, and logs the same line to the debug log when it is open.
void TraceLine(const char* format, ...) __attribute__((format(printf, 1, 2)));
/// Formats, prints as it is and hands the text unchanged to the debug log when it is open.
void TraceText(const char* format, ...) __attribute__((format(printf, 1, 2)));

/// Opens the debug log "PelixSrvc.txt" (option -log); on failure prints
/// "Failed to open Debug Log File 'PelixSrvc.txt'\n" and goes on without one.
void OpenDebugLog();
void CloseDebugLog();
bool DebugLogOpen();

/// Turning on while on does nothing; turning on otherwise forgets the texts already shown.
void EnableMessageBoxes(bool on);
/// Shows the text in a message box on a thread of its own, only while boxes are enabled and only
/// once per text; the caller never waits. (The message-box layer shows the program's own caption.)
void MessageBoxOnce(const char* text, const char* caption, unsigned style);
/// Boxes whose threads have not returned yet.
int MessageBoxesShowing();
