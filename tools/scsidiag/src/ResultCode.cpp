// ResultCode.cpp -- the texts of result codes and packet commands.
#include "scsidiag/ResultCode.h"

namespace scsidiag {

// Turns result words and packet command bytes into fixed English texts. operationText and codeText
// take the same result word, and each masks out its own part, so a caller can print both from one
// value. Unknown values get a fallback text; the returned pointers refer to static strings, are
// never null and must not be freed.
const char* operationText(std::uint32_t result)
{
    switch (result & op::kMask) {
    case op::kOpen:
        return "OPEN";
    case op::kInquiry:
        return "INQUIRY";
    case op::kSend:
        return "SEND";
    case op::kReceive:
        return "RECEIVE";
    // Both bits set is a value of its own in this switch, so the combination needs its own case or
    // it would fall to the default.
    case op::kSend | op::kReceive:
        return "SND_AND_RCV";
    default:
        return "ILLEGAL_CMD?";
    }
}

const char* codeText(std::uint32_t result)
{
    static const char* const kTargetTexts[] = {
        "ok",           "spare",           "error",        "bad cmd",   "bad addr",        "idle",
        "aborted",      "no more cmd buf", "bad checksum", "bad magic", "monitor restart", "system i/o error",
        "file i/o busy"};
    // Codes 0 to 12 index the table directly, so 3 gives "bad cmd"; inserting an entry would shift
    // the texts after it.
    const std::uint32_t c = result & code::kMask;
    if (c < sizeof kTargetTexts / sizeof kTargetTexts[0])
        return kTargetTexts[c];
    switch (c) {
    case code::kCommError:
        return ": comm. error";
    case code::kBadMagic:
        return ": bad magic";
    case code::kBadCmd:
        return ": bad cmd";
    case code::kBadChecksum:
        return ": bad checksum";
    case code::kBadCount:
        return ": bad cnt";
    case code::kOpenFailed:
        return ": open failed";
    case code::kNotFound:
        return ": scanner not found";
    case code::kNullBuffer:
        return "I: NULL buffer address";
    case code::kInstrument:
        return "instrument";
    default:
        return "other";
    }
}

const char* commandText(std::uint8_t command)
{
    static const char* const kTexts[] = {"none",  "config",     "download", "upload",
                                         "reset", "hard reset", "file i/o", "exit current program"};
    // Commands 0 to 7 index the table; 0x80 lies outside it and is tested separately.
    if (command < sizeof kTexts / sizeof kTexts[0])
        return kTexts[command];
    return command == 0x80 ? "instrument" : "?";
}

} // namespace scsidiag
