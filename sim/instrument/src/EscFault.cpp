// EscFault.cpp -- the texts of --fault.
#include "siminstrument/EscInstrument.h"

#include <os/TextCase.h>

#include <cctype>
#include <charconv>

#include "EscNodes.h"

namespace siminstrument {

namespace esc {

// Takes a node as its index in kNodeTable, a single digit "0" to "8", or as its table name in any
// letter case. A longer number such as "08" is looked up as a name. Nothing found gives nullopt,
// which parseEscFault() turns into a refusal.
std::optional<int> nodeIndexOf(std::string_view text)
{
    if (text.size() == 1 && text[0] >= '0' && text[0] <= '8')
        return text[0] - '0';
    for (int i = 0; i < kNodes; ++i) {
        const std::string_view name = kNodeTable[i].name;
        if (os::equalNoCase(name, text))
            return i;
    }
    return std::nullopt;
}

} // namespace esc

namespace {

// Reads the whole text as an int, decimal or hexadecimal after "0x": "14" and "0x0E" both give 14.
// Trailing characters, an overflow or an empty text give nullopt, so callers need check just their
// own range.
std::optional<int> number(std::string_view text)
{
    int base = 10;
    if (text.starts_with("0x") || text.starts_with("0X")) {
        text.remove_prefix(2);
        base = 16;
    }
    int value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    if (ec != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

} // namespace

// Splits the text into kind, "=" rest and "@" when before the kind decides what they mean:
// "drop=14x3@scan" gives "drop", "14x3" and "scan", which loses three answers to command 14 during
// a scan. A non-empty part that a kind has no use for is refused, not ignored.
std::optional<EscFault> parseEscFault(std::string_view text, std::string* error)
{
    auto fail = [&]() -> std::optional<EscFault> {
        if (error)
            *error = "unknown fault \"" + std::string(text) + "\"";
        return std::nullopt;
    };
    std::string_view spec = text;
    const auto eq = spec.find('=');
    // Without '=' and '@' both positions are npos, and substr() then takes the whole text as the
    // kind.
    std::string_view kind = spec.substr(0, std::min(eq, spec.find('@')));
    std::string_view rest = spec.substr(kind.size());
    if (rest.starts_with("="))
        rest.remove_prefix(1);
    std::string_view when;
    if (const auto at = rest.find('@'); at != std::string_view::npos) {
        when = rest.substr(at + 1);
        rest = rest.substr(0, at);
        if (when.empty())
            return fail();
    }
    EscFault f;
    if (kind == "drop") {
        std::string_view times;
        // The search starts behind a leading "0x", so the hexadecimal prefix is not taken for the
        // repeat mark: "0x0Ex2" splits at its second x into code 14 and two times.
        if (const auto x = rest.find('x', rest.starts_with("0x") ? 2 : 0); x != std::string_view::npos) {
            times = rest.substr(x + 1);
            rest = rest.substr(0, x);
        }
        const auto count = times.empty()    ? std::optional<int>(1)
                           : times == "all" ? std::optional<int>(-1)
                                            : number(times);
        // A count of -1 lasts without end, because consume() lowers positive counts alone. A count
        // of 0 would be a fault that activeFault() passes over from the start.
        if (!count || *count == 0 || *count < -1)
            return fail();
        f.count = *count;
        const auto code = number(rest);
        if (!code || (!when.empty() && when != "scan"))
            return fail();
        f.kind = EscFault::Kind::DropAnswer;
        f.value = *code;
        f.scanningOnly = when == "scan";
    } else if (kind == "packet-status" || kind == "start-status") {
        const auto status = number(rest);
        // Status 1 is what the instrument answers for success (kDone), so a fault needs a larger
        // one.
        if (!status || *status <= 1)
            return fail();
        f.value = *status;
        if (kind == "packet-status") {
            const auto at = number(when);
            if (!at || *at < 0)
                return fail();
            f.kind = EscFault::Kind::PacketStatus;
            f.at = *at;
        } else {
            if (!when.empty() && when != "all")
                return fail();
            f.kind = EscFault::Kind::StartStatus;
            f.count = when == "all" ? -1 : 1;
        }
    } else if (kind == "node-error") {
        const auto colon = rest.find(':');
        if (colon == std::string_view::npos || !when.empty())
            return fail();
        const auto node = esc::nodeIndexOf(rest.substr(0, colon));
        const auto word = number(rest.substr(colon + 1));
        // An error word of 0 means no error, and the status block has 16 bits for it.
        if (!node || !word || *word <= 0 || *word > 0xFFFF)
            return fail();
        f.kind = EscFault::Kind::NodeError;
        f.node = *node;
        f.value = *word;
    } else if (kind == "silence") {
        const auto seconds = rest.empty() ? std::optional<int>(0) : number(rest);
        const auto at = when.empty() ? std::optional<int>(0) : number(when);
        if (!seconds || *seconds < 0 || !at || *at < 0)
            return fail();
        f.kind = EscFault::Kind::Silence;
        f.value = *seconds;
        f.at = *at;
    } else if (kind == "bad-checksum") {
        const auto at = number(when);
        // deliver() counts a packet before it compares, so the first packet handed over is number
        // 1 and 0 could match none.
        if (!rest.empty() || !at || *at < 1)
            return fail();
        f.kind = EscFault::Kind::BadChecksum;
        f.at = *at;
    } else if (kind == "mute-inquiry") {
        if (!rest.empty() || !when.empty())
            return fail();
        f.kind = EscFault::Kind::MuteInquiry;
        f.count = -1;
    } else if (kind == "fail-detect") {
        const auto starts = rest.empty() ? std::optional<int>(-1) : number(rest);
        if (!starts || *starts == 0 || *starts < -1 || !when.empty())
            return fail();
        f.kind = EscFault::Kind::FailDetect;
        f.count = *starts;
    } else if (kind == "systest") {
        if (!when.empty() || rest.empty())
            return fail();
        while (!rest.empty()) {
            const auto comma = rest.find(',');
            const auto code = number(rest.substr(0, comma));
            // The system test's answer has ten bytes and is filled from codes by index, so an
            // eleventh code must be refused here.
            if (!code || *code < 0 || *code > 0xFF || f.codes.size() == 10)
                return fail();
            f.codes.push_back(static_cast<std::uint8_t>(*code));
            if (comma == std::string_view::npos)
                break;
            rest.remove_prefix(comma + 1);
            if (rest.empty())
                return fail();
        }
        f.kind = EscFault::Kind::SystemTest;
    } else {
        return fail();
    }
    return f;
}

} // namespace siminstrument
