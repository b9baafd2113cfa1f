// HostWatch.h -- what the run-control side learns of a run from the host status record.
#pragma once

#include <hoststate/ZQStatus.h>
#include <os/Clock.h>

#include <chrono>
#include <cstdint>
#include <functional>
#include <string>

/// The host record's state code of a script that has started and not yet ended.
inline constexpr std::uint32_t kScriptStartedCode = 47;
/// The state code of a script that ran to its end.
inline constexpr std::uint32_t kScriptCompletedCode = 54;

/// Follows successive host status records: reports each new instrument and host line, and tells
/// when the instrument is up, when the service refused a script because another one is open and
/// when that one has ended, and how the data set ended.
class HostWatch {
public:
    enum class Outcome {
        Running,
        Closed, ///< the data set's files closed ("File Closed ...")
        Failed, ///< the files could not be made, the disk filled, the instrument or the service went
        ///< down, the service refused the script or a line of it ("Invalid Scl"), or the script
        ///< completed and no data set opened within kEndGrace after; Why() tells which
    };

    /// Each new line, prefixed "instrument: " or "host: ".
    explicit HostWatch(std::function<void(const std::string&)> print) : m_print(std::move(print)) { }

    /// How long after the sent script has ended its data set's files may still open: the file
    /// state can trail the script's last line on a loaded machine.
    static constexpr auto kEndGrace = std::chrono::seconds(5);

    /// Takes the latest record. Called again with the same record as time passes, it tells when
    /// the grace after a script's end has run out.
    Outcome Take(const HOST_STATUS& host);
    bool InstrumentUp() const { return m_instrumentState == 61; }
    /// True when no line has changed for `quiet` of os::clock(): the scripts the service runs by
    /// itself when the instrument comes up have ended, so a script sent now is not refused as
    /// nested (a refusal line can be overwritten before a poll sees it).
    bool Settled(os::Clock::duration quiet) const { return os::clock().now() - m_lastChange >= quiet; }
    /// True while the service has a script open: the last script state is "started" and no
    /// completion or abort has replaced it. A script sent then is refused as nested, and on a busy
    /// machine the refusal line can be overwritten before a poll sees it, so a pause in the lines
    /// alone does not make it safe to send.
    bool ScriptOpen() const { return m_stateCode == kScriptStartedCode; }
    /// Marks that the script's name has just been sent; a refusal seen after it asks for a resend.
    void Sent();
    /// True when a sent script was refused as nested and the script that was open has ended since.
    bool ResendDue() const { return m_refused && m_stateCode != m_refusedCode; }
    bool FilesWereOpen() const { return m_filesOpen; }
    /// Why the run failed, for the operator; empty while it has not.
    const std::string& Why() const { return m_why; }

private:
    Outcome fail(const char* why);

    std::function<void(const std::string&)> m_print;
    std::string m_instrumentLine;
    std::string m_hostLine;
    std::uint32_t m_instrumentState = 0;
    os::Clock::time_point m_lastChange = os::clock().now();
    std::uint32_t m_stateCode = 0;
    std::uint32_t m_refusedCode = 0;
    bool m_sent = false;
    bool m_refused = false;
    bool m_filesOpen = false;
    bool m_startedSinceSent = false; ///< the sent script's start was seen
    bool m_ended = false; ///< the sent script has completed
    os::Clock::time_point m_endedAt{};
    std::string m_why;
};

/// Host status record fields the watch reads.
inline constexpr std::size_t kHostInstrumentLine = 0;
inline constexpr std::size_t kHostInstrumentLineSize = 60;
inline constexpr std::size_t kHostHostLine = 60;
inline constexpr std::size_t kHostHostLineSize = 128;
inline constexpr std::size_t kHostStateCode = 608;
inline constexpr std::size_t kHostFileState = 612;
inline constexpr std::size_t kHostInstrumentState = 616;
