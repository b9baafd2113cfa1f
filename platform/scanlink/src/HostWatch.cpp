// HostWatch.cpp -- following the host status record.
#include <scanlink/HostWatch.h>

#include <os/ByteOrder.h>

#include <cstring>
#include <span>

#include "HostStates.h"

namespace {

using namespace scanlink_states;

constexpr std::uint32_t kFileStateOpen = 2;
constexpr std::uint32_t kCodeFilesFailed = 36;
constexpr std::uint32_t kCodeDiskLow = 39;

std::string lineAt(const HOST_STATUS& host, std::size_t at, std::size_t size)
{
    const char* text = reinterpret_cast<const char*>(host.bytes + at);
    return std::string(text, strnlen(text, size));
}

std::uint32_t wordAt(const HOST_STATUS& host, std::size_t at)
{
    return os::loadLE32(os::bytesOf(std::span(host.bytes)), at);
}

bool startsWith(const std::string& text, const char* prefix)
{
    return text.rfind(prefix, 0) == 0;
}

} // namespace

HostWatch::Outcome HostWatch::fail(const char* why)
{
    m_why = why;
    return Outcome::Failed;
}

void HostWatch::Sent()
{
    m_sent = true;
    m_refused = false;
    m_startedSinceSent = false;
    m_ended = false;
}

HostWatch::Outcome HostWatch::Take(const HOST_STATUS& host)
{
    std::string instrument = lineAt(host, kHostInstrumentLine, kHostInstrumentLineSize);
    std::string line = lineAt(host, kHostHostLine, kHostHostLineSize);
    if (instrument != m_instrumentLine && !instrument.empty())
        m_print("instrument: " + instrument);
    if (line != m_hostLine && !line.empty())
        m_print("host: " + line);
    bool newHostLine = line != m_hostLine;
    if (newHostLine || instrument != m_instrumentLine)
        m_lastChange = os::clock().now();
    m_instrumentLine = instrument;
    m_hostLine = line;
    m_instrumentState = wordAt(host, kHostInstrumentState);
    std::uint32_t code = wordAt(host, kHostStateCode);
    std::uint32_t fileState = wordAt(host, kHostFileState);

    bool newCode = code != m_stateCode;
    m_stateCode = code;
    if (fileState == kFileStatePelixDown || startsWith(line, "Pelix Down"))
        return fail("pelix went down");
    // What the record held before the script was sent belongs to an earlier run.
    if (!m_sent)
        return Outcome::Running;
    if (newHostLine && line == "Nested SCLs not supported.") {
        m_refused = true;
        m_refusedCode = code;
        m_startedSinceSent = false;
    }
    // The service could not parse the script's name or one of its lines: it runs nothing more.
    if (newHostLine && startsWith(line, "Invalid Scl")) {
        m_why = "pelix refused the script: " + line;
        return Outcome::Failed;
    }
    // The field also carries request results and node failures: only "completed" ends a script
    // for certain (an abort for a bad line shows as "Invalid Scl" above).
    if (newCode && code == kScriptStartedCode) {
        m_startedSinceSent = true;
        m_ended = false;
    } else if (newCode && m_startedSinceSent && code == kScriptCompletedCode && !m_ended) {
        m_ended = true;
        m_endedAt = os::clock().now();
    }
    if ((newHostLine && startsWith(line, "Failed Creating Data Files")) ||
        (newCode && code == kCodeFilesFailed))
        return fail("the data set's files could not be made");
    if ((newHostLine && startsWith(line, "Disk Space Low")) || (newCode && code == kCodeDiskLow))
        return fail("the disk is full");
    // The service closes the files of a run whose instrument died as it closes those of a run that
    // ended: only the instrument's state tells a run cut short from a finished one.
    if (m_instrumentState == kInstrumentDown || m_instrumentState == kInstrumentRebooting)
        return fail(m_filesOpen ? "the instrument went down during the run, the data set is cut short"
                                : "the instrument went down before the run started");
    if (fileState == kFileStateOpen) {
        m_filesOpen = true;
        return Outcome::Running;
    }
    // The host line may have moved on before this record was read; the file state tells as well.
    if ((newHostLine && startsWith(line, "File Closed")) || m_filesOpen)
        return Outcome::Closed;
    // A script that ended without a data set leaves nothing to wait for.
    if (m_ended && os::clock().now() - m_endedAt >= kEndGrace)
        return fail("the script ended without opening a data set");
    return Outcome::Running;
}
