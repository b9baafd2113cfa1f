// DecodeHResult.cpp -- symbolic name and message text of a COM result code or Windows error code.
#include <comerrs/Comerrs.h>

#include "ErrorTables.h"

#include <com/SystemMessages.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace {

constexpr const char* kUnknown = "Unknown or new error";
constexpr const char* kItfText =
    "This is a FACILITY_ITF error that is specific to the interface that returned this error. "
    "See the documentation of the interface that returned this error for information about this "
    "HRESULT.";
constexpr const char* kControlText =
    "This is a FACILITY_CONTROL error that is specific to the control's interface that returned "
    "this error. See the documentation of the interface that returned this error for information "
    "about this HRESULT.";

constexpr std::size_t kTextSize = 400;
constexpr std::size_t kNameSize = 64;

// One pair of buffers per thread: callers on different threads no longer overwrite each other.
thread_local char t_text[kTextSize + 1];
thread_local char t_name[kNameSize];

// The text is an argument, not the format, so percent signs in a message stay plain characters.
// Text too long for the buffer is cut and still terminated.
void copyTo(char* buffer, std::size_t size, const char* text)
{
    std::snprintf(buffer, size, "%s", text);
}

const char* hresultName(std::uint32_t code)
{
    using comerrs::HResultName;
    const HResultName* end = comerrs::kHResultNames + comerrs::kHResultNameCount;
    const HResultName* it = std::lower_bound(
        comerrs::kHResultNames, end, code, [](const HResultName& e, std::uint32_t c) { return e.code < c; });
    // The search needs a table sorted by code and returns the first entry not below the code, so a
    // missing code lands on a neighbour or on the end; both are ruled out here.
    return it != end && it->code == code ? it->name : nullptr;
}

const char* winErrorName(std::uint16_t code)
{
    using comerrs::WinErrorName;
    const WinErrorName* end = comerrs::kWinErrorNames + comerrs::kWinErrorNameCount;
    const WinErrorName* it =
        std::lower_bound(comerrs::kWinErrorNames, end, code,
                         [](const WinErrorName& e, std::uint16_t c) { return e.code < c; });
    return it != end && it->code == code ? it->name : nullptr;
}

} // namespace

void DecodeHResult(long code, const char** name, const char** text)
{
    // Result codes are 32-bit whatever the width of long.
    const auto value = static_cast<std::uint32_t>(code);
    // The buffer still holds the previous call's text, which would show through when the system
    // has no message.
    t_text[0] = '\0';
    bool askSystem = true;
    // The full code is looked up first, so 0x80070005 becomes E_ACCESSDENIED and not the name of
    // Windows error 5.
    if (const char* n = hresultName(value)) {
        copyTo(t_name, sizeof t_name, n);
    } else {
        // The mask drops the top three bits, so 0x80070002 and 0x00070002 both give facility
        // 0x00070000 with low part 2.
        const std::uint32_t facility = value & 0x1FFF0000u;
        const std::uint32_t low = value & 0xFFFFu;
        if (facility == 0x00070000u) {
            const char* n = winErrorName(static_cast<std::uint16_t>(low));
            copyTo(t_name, sizeof t_name, n ? n : kUnknown);
        } else if (facility == 0x000A0000u && low >= 600) {
            // 0x800A0258 has low part 600 and comes here; 0x800A0257 has 599 and ends as unknown.
            t_name[0] = '\0';
            copyTo(t_text, sizeof t_text, kControlText);
            askSystem = false;
        } else if (facility == 0x00040000u && low >= 512) {
            t_name[0] = '\0';
            copyTo(t_text, sizeof t_text, kItfText);
            askSystem = false;
        } else {
            copyTo(t_name, sizeof t_name, kUnknown);
        }
    }
    // A code without a name may still have a system text, as plain 2 does. The two fixed
    // explanations skip this step, which could overwrite them.
    if (askSystem)
        if (const char* message = com::systemMessage(value))
            copyTo(t_text, sizeof t_text, message);
    if (name)
        *name = t_name;
    if (text)
        *text = t_text;
}
