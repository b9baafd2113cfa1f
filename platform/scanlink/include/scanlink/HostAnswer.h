// HostAnswer.h -- what one version of the host status record says to the run-control program:
// the result of its last script, the readings and the states it asks about.
#pragma once

#include <hoststate/ZQStatus.h>

#include <cstddef>
#include <cstdint>
#include <string>

/// Host record fields the run-control side reads beyond the lines HostWatch follows.
inline constexpr std::size_t kHostAutofocusText = 188;
inline constexpr std::size_t kHostAutofocusTextSize = 128;
inline constexpr std::size_t kHostLastSequence = 316;
inline constexpr std::size_t kHostErrorNode = 328;
inline constexpr std::size_t kHostErrorCode = 332;
inline constexpr std::size_t kHostPaused = 336;
inline constexpr std::size_t kHostInstrumentId = 620;
inline constexpr std::size_t kHostInstrumentIdSize = 11;
inline constexpr std::size_t kHostReading1 = 659;
inline constexpr std::size_t kHostReading2 = 660;
inline constexpr std::size_t kHostTemperature = 840;

/// Result codes of an answer, as the run-control program's error table knows them.
enum ScanlinkResult : int {
    kResultCapillaryLocation = 0,
    kResultDiskSpace = 1,
    kResultNoFileSystem = 2,
    kResultBusy = 3,
    kResultInvalidScl = 4,
    kResultAbort = 6,
    kResultNodeError = 7,
    kResultUnknown = 12,
    kResultDone = 30,
    kResultRunning = 31,
    kResultDown = 32,
    kResultRebooting = 33,
};

struct HostAnswer {
    int code = kResultRunning;
    int errorFlag = 0;
    int node = 0;
    int nodeCode = 0;
    /// Sequence number of the request the scan controller finished last.
    std::uint32_t sequence = 0;
    /// Readings 1 and 2 scaled to 0..1100; 3 and 4 have no source and read all bits set.
    int readings[4] = {0, 0, -1, -1};
    float temperature = 0;
    std::string instrumentId;
    std::string instrumentLine;
    std::string autofocusText;
    bool acquiring = false;
    bool pausing = false;
    bool downOrReboot = false;
    /// The scan controller announced that it is going down (file state 4).
    bool pelixDown = false;
};

/// Translates one host record. `ourLastSend` says that the record's last finished request is the
/// last script this client sent: only then is a nested-script refusal an answer to it.
HostAnswer TranslateHostRecord(const HOST_STATUS& host, bool ourLastSend);

/// True while a script name sent now would be dropped unanswered: the instrument is down or
/// rebooting, or the scan controller is going down.
bool HostRefusesScripts(const HOST_STATUS& host);

/// True when record `later` says all that `earlier` says but its readings and temperature: the
/// result, the error and its node, the autofocus text, the instrument's line and identifier and
/// the states are the same. A window behind the records may then skip `earlier`.
bool OnlyReadingsDiffer(const HOST_STATUS& earlier, const HOST_STATUS& later);
