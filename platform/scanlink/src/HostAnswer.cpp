// HostAnswer.cpp -- translating the host status record into an answer.
#include <scanlink/HostAnswer.h>
#include <scanlink/HostWatch.h>

#include <os/ByteOrder.h>

#include <cstring>
#include <span>

#include "HostStates.h"

namespace {

using namespace scanlink_states;

// Script and file codes the scan controller leaves at the state field.
constexpr std::uint32_t kNothingYet = 0;
constexpr std::uint32_t kCapillaryLocationFailed = 40;
constexpr std::uint32_t kDiskSpaceLow = 39;
constexpr std::uint32_t kNoFileSystemName = 41;
constexpr std::uint32_t kNodeFailed = 48;
constexpr std::uint32_t kNestedRefused = 50;
constexpr std::uint32_t kInvalidScl = 52;
constexpr std::uint32_t kAborted = 53;
constexpr std::uint32_t kCompleted = 54;
constexpr std::uint32_t kFileStateAcquiring = 2;

std::uint32_t word(const HOST_STATUS& host, std::size_t at)
{
    return os::loadLE32(os::bytesOf(std::span(host.bytes)), at);
}

std::string text(const HOST_STATUS& host, std::size_t at, std::size_t size)
{
    const char* start = reinterpret_cast<const char*>(host.bytes + at);
    return std::string(start, strnlen(start, size));
}

int reading(const HOST_STATUS& host, std::size_t at)
{
    return host.bytes[at] * 1100 / 255;
}

} // namespace

bool OnlyReadingsDiffer(const HOST_STATUS& earlier, const HOST_STATUS& later)
{
    // Translated as answers to our own last script: a refusal then differs from any other code,
    // so the two records match under either reading of the refusal.
    const HostAnswer a = TranslateHostRecord(earlier, true), b = TranslateHostRecord(later, true);
    return a.code == b.code && a.errorFlag == b.errorFlag && a.node == b.node && a.nodeCode == b.nodeCode &&
           a.sequence == b.sequence && a.instrumentId == b.instrumentId &&
           a.instrumentLine == b.instrumentLine && a.autofocusText == b.autofocusText &&
           a.acquiring == b.acquiring && a.pausing == b.pausing && a.downOrReboot == b.downOrReboot &&
           a.pelixDown == b.pelixDown;
}

bool HostRefusesScripts(const HOST_STATUS& host)
{
    std::uint32_t state = word(host, kHostInstrumentState);
    return state == kInstrumentDown || state == kInstrumentRebooting ||
           word(host, kHostFileState) == kFileStatePelixDown;
}

HostAnswer TranslateHostRecord(const HOST_STATUS& host, bool ourLastSend)
{
    HostAnswer a;
    a.sequence = word(host, kHostLastSequence);
    a.readings[0] = reading(host, kHostReading1);
    a.readings[1] = reading(host, kHostReading2);
    // The oven's block keeps the instrument's byte order: big-endian hundredths of a degree.
    a.temperature =
        static_cast<float>(os::loadBE16(os::bytesOf(std::span(host.bytes)), kHostTemperature)) / 100.0f;
    a.instrumentId = text(host, kHostInstrumentId, kHostInstrumentIdSize);
    a.instrumentLine = text(host, kHostInstrumentLine, kHostInstrumentLineSize);
    a.autofocusText = text(host, kHostAutofocusText, kHostAutofocusTextSize);
    std::uint32_t fileState = word(host, kHostFileState);
    a.acquiring = fileState == kFileStateAcquiring;
    a.pausing = word(host, kHostPaused) == 1;
    a.pelixDown = fileState == kFileStatePelixDown;
    std::uint32_t state = word(host, kHostInstrumentState);
    a.downOrReboot = state == kInstrumentDown || state == kInstrumentRebooting;

    a.errorFlag = 1;
    // An instrument that went away ends whatever script was under way, whatever the last code.
    if (state == kInstrumentDown) {
        a.code = kResultDown;
        return a;
    }
    if (state == kInstrumentRebooting) {
        a.code = kResultRebooting;
        return a;
    }
    switch (word(host, kHostStateCode)) {
    case kCompleted:
        a.code = kResultDone;
        a.errorFlag = 0;
        break;
    case kNodeFailed:
        a.code = kResultNodeError;
        a.node = static_cast<int>(word(host, kHostErrorNode));
        a.nodeCode = static_cast<int>(word(host, kHostErrorCode));
        break;
    case kInvalidScl:
        a.code = kResultInvalidScl;
        break;
    case kNestedRefused:
        // A refusal of somebody else's script says nothing about ours.
        a.code = ourLastSend ? kResultBusy : kResultRunning;
        a.errorFlag = ourLastSend ? 1 : 0;
        break;
    case kDiskSpaceLow:
        a.code = kResultDiskSpace;
        break;
    case kCapillaryLocationFailed:
        a.code = kResultCapillaryLocation;
        break;
    case kNoFileSystemName:
        a.code = kResultNoFileSystem;
        break;
    case kAborted:
        a.code = kResultAbort;
        break;
    case kNothingYet:
    case kScriptStartedCode:
        a.code = kResultRunning;
        a.errorFlag = 0;
        break;
    default:
        // Every other reason the scan controller gives for closing a script.
        a.code = kResultUnknown;
        break;
    }
    return a;
}
