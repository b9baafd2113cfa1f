// PelixLog.cpp -- communication log, traces, debug log and once-only message boxes.
#include <pelix/PelixLog.h>

#include <ui/MessageBox.h>
#include <vfstore/ZQDebug.h>

#include <atomic>
#include <chrono>
#include <cstdarg>
#include <cstdio>
#include <ctime>
#include <memory>
#include <set>
#include <string>
#include <thread>

namespace {

// Produces the service's text output: formatted traces to stdout and the debug log, a time-stamped
// communication log kept in memory, and message boxes shown once per text. Trace calls pass
// through formatV and emit, which also feeds the debug log when asked. CommLog collects lines in a
// ring from StartRecording until a successful Flush writes them, oldest first, to a file. The
// debug log, the communication log pointer and the box state each have their own mutex.
struct LocalStamp {
    std::tm tm{};
    int millisecond = 0;
};

LocalStamp localNow()
{
    auto now = std::chrono::system_clock::now();
    std::time_t seconds = std::chrono::system_clock::to_time_t(now);
    LocalStamp stamp;
    ::localtime_r(&seconds, &stamp.tm);
    stamp.millisecond = static_cast<int>(
        std::chrono::duration_cast<std::chrono::milliseconds>(now.time_since_epoch()).count() % 1000);
    return stamp;
}

std::string formatV(const char* format, va_list args)
{
    char text[kTraceTextMax + 1];
    int n = std::vsnprintf(text, sizeof text, format ? format : "", args);
    if (n < 0)
        return {};
    // vsnprintf returns the length the whole text would have needed, so n can exceed the buffer
    // for a long text; the length is cut to kTraceTextMax to stay within what was written.
    return std::string(text, static_cast<std::size_t>(n) < kTraceTextMax ? static_cast<std::size_t>(n)
                                                                         : kTraceTextMax);
}

std::mutex g_debugLock;
std::unique_ptr<ZQDebug> g_debugLog;

std::mutex g_commLogLock;
std::unique_ptr<CommLog> g_commLog;

std::mutex g_boxLock;
bool g_boxesEnabled = false;
std::set<std::string> g_boxesShown;
std::atomic<int> g_boxThreads{0};

void toDebugLog(std::string_view text)
{
    std::lock_guard<std::mutex> guard(g_debugLock);
    if (g_debugLog)
        g_debugLog->Log(text);
}

/// Prints the text (with a newline added when asked) and hands the same to the debug log.
void emit(std::string text, bool newline, bool log)
{
    if (newline)
        text += '\n';
    std::fputs(text.c_str(), stdout);
    std::fflush(stdout);
    if (log)
        toDebugLog(text);
}

} // namespace

CommLog::CommLog(std::size_t capacity, std::filesystem::path folder)
    : m_capacity(capacity ? capacity : 1), m_folder(folder.empty() ? VfstoreLogFolder() : std::move(folder))
{
    std::error_code ignored;
    // The marker file is looked up once, here, so creating it later does not enable this object.
    // With the error_code overload a failed lookup counts as absent instead of throwing.
    m_enabled = std::filesystem::exists(m_folder / "Comm.log.create", ignored);
    if (m_enabled)
        m_lines.reserve(m_capacity);
}

CommLog::~CommLog()
{
    Flush();
}

int CommLog::AddLine(std::string_view text)
{
    if (!m_enabled)
        return -1;
    LocalStamp t = localNow();
    char head[64];
    // The fields are not zero-padded: 3 February, 09:05:07.042 gives "2/3", a tab, "9:5:7:42" and
    // a tab. tm_mon counts from 0, hence the + 1.
    std::snprintf(head, sizeof head, "%d/%d\t%d:%d:%d:%d\t", t.tm.tm_mon + 1, t.tm.tm_mday, t.tm.tm_hour,
                  t.tm.tm_min, t.tm.tm_sec, t.millisecond);
    std::string line = head;
    line.append(text);
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_recording)
        return -1;
    if (m_lines.size() < m_capacity) {
        m_lines.push_back(std::move(line));
        return static_cast<int>(m_lines.size() - 1);
    }
    // With a capacity of 3, lines A, B and C fill slots 0 to 2; D then overwrites slot 0 and
    // leaves m_writePos at 1, the slot of the oldest line.
    if (m_writePos >= m_capacity)
        m_writePos = 0;
    std::size_t at = m_writePos++;
    m_lines[at] = std::move(line);
    return static_cast<int>(at);
}

void CommLog::Flush()
{
    if (!m_enabled)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_lines.empty())
        return;
    LocalStamp t = localNow();
    char name[64];
    std::snprintf(name, sizeof name, "%d-%d-%d-%d-Comm.log", t.tm.tm_mon + 1, t.tm.tm_mday, t.tm.tm_hour,
                  t.tm.tm_min);
    std::filesystem::path path = m_folder / name;
    // Appending rather than truncating: a second flush within the same minute must not wipe the
    // lines the first one saved.
    std::FILE* file = std::fopen(path.c_str(), "ae");
    if (!file) {
        std::string text = "Could not open \"" + path.string() + "\" for writing";
        MessageBoxOnce(text.c_str(), "Corvex Error", MB_OK | MB_ICONERROR);
        return;
    }
    bool ok = true;
    // In that example the slots hold D, B, C and m_writePos is 1, so the output runs B, C, D. The
    // remainder covers m_writePos being equal to the capacity after the last slot was written.
    std::size_t start = m_lines.size() < m_capacity ? 0 : m_writePos % m_capacity;
    for (std::size_t i = 0; i < m_lines.size() && ok; ++i) {
        const std::string& line = m_lines[(start + i) % m_lines.size()];
        ok = std::fputs(line.c_str(), file) >= 0 && std::fputc('\n', file) != EOF;
    }
    // fclose stands first in the expression so that the file is closed even after a failed write;
    // it also reports errors from writing out buffered text.
    ok = std::fclose(file) == 0 && ok;
    if (!ok) {
        std::string text = "Error writing \"" + path.string() + "\"";
        MessageBoxOnce(text.c_str(), "Corvex Error", MB_OK | MB_ICONERROR);
        return;
    }
    // Reached on success alone: a failed flush keeps the lines and the recording state. After
    // this, recording has to be started again.
    m_lines.clear();
    m_writePos = 0;
    m_recording = false;
}

void CommLog::StartRecording()
{
    if (!m_enabled)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_recording = true;
}

void CommLog::StopRecording()
{
    if (!m_enabled)
        return;
    std::lock_guard<std::mutex> guard(m_lock);
    m_recording = false;
}

bool CommLog::Recording() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_recording;
}

std::size_t CommLog::Count() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_lines.size();
}

void CommLogCreate()
{
    std::lock_guard<std::mutex> guard(g_commLogLock);
    if (!g_commLog)
        g_commLog = std::make_unique<CommLog>(15000);
}

void CommLogRelease()
{
    // Declared outside the inner block so that the log is destroyed after the lock is released;
    // the destructor's file writing then does not hold up other users of g_commLogLock.
    std::unique_ptr<CommLog> log;
    {
        std::lock_guard<std::mutex> guard(g_commLogLock);
        log = std::move(g_commLog);
    }
}

// The lock covers reading the pointer, not its use. The object still belongs to g_commLog, so
// callers must be finished with it before CommLogRelease destroys it.
CommLog* TheCommLog()
{
    std::lock_guard<std::mutex> guard(g_commLogLock);
    return g_commLog.get();
}

void CommLogStart()
{
    if (CommLog* log = TheCommLog())
        log->StartRecording();
}

void CommLogStop()
{
    if (CommLog* log = TheCommLog())
        log->StopRecording();
}

void CommLogFlush()
{
    if (CommLog* log = TheCommLog())
        log->Flush();
}

int CommLogAdd(const char* text)
{
    CommLog* log = TheCommLog();
    return log && text ? log->AddLine(text) : -1;
}

void ConsoleOut(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(formatV(format, args), false, false);
    va_end(args);
}

void TraceLine(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(formatV(format, args), true, true);
    va_end(args);
}

void TraceText(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    emit(formatV(format, args), false, true);
    va_end(args);
}

void OpenDebugLog()
{
    std::lock_guard<std::mutex> guard(g_debugLock);
    if (g_debugLog)
        return;
    auto log = std::make_unique<ZQDebug>(1);
    if (!log->Open()) {
        // Written straight to stdout, because TraceLine would reach toDebugLog and lock
        // g_debugLock, which is already held here and is not recursive.
        std::fputs("Failed to open Debug Log File 'PelixSrvc.txt'\n", stdout);
        std::fflush(stdout);
        return;
    }
    g_debugLog = std::move(log);
}

void CloseDebugLog()
{
    std::lock_guard<std::mutex> guard(g_debugLock);
    g_debugLog.reset();
}

bool DebugLogOpen()
{
    std::lock_guard<std::mutex> guard(g_debugLock);
    return g_debugLog != nullptr;
}

void EnableMessageBoxes(bool on)
{
    std::lock_guard<std::mutex> guard(g_boxLock);
    // Enabling twice keeps the record of shown texts; switching off and on again clears it, so a
    // text may then appear once more.
    if (on && g_boxesEnabled)
        return;
    g_boxesEnabled = on;
    if (on)
        g_boxesShown.clear();
}

void MessageBoxOnce(const char* text, const char* caption, unsigned style)
{
    std::string shown = text ? text : "";
    {
        std::lock_guard<std::mutex> guard(g_boxLock);
        // The text alone is the key; caption and style do not matter. While boxes are disabled the
        // insert is not evaluated, so a text turned away then can still appear later.
        if (!g_boxesEnabled || !g_boxesShown.insert(shown).second)
            return;
    }
    std::string title = caption ? caption : "";
    // Raised before the thread starts, so that the thread's own decrement cannot come first and
    // take the count below zero.
    ++g_boxThreads;
    try {
        std::thread([shown, title, style] {
            ui::messageBox(shown.c_str(), title.c_str(), style);
            --g_boxThreads;
        }).detach();
    } catch (const std::system_error&) {
        --g_boxThreads;
    }
}

int MessageBoxesShowing()
{
    return g_boxThreads.load();
}
