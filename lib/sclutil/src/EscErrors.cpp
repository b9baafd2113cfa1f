// EscErrors.cpp -- error texts read from the instrument's response and status records.
#include <sclutil/SclUtil.h>

#include <os/ByteOrder.h>
#include <os/Numbers.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>

namespace {

// Turns raw instrument records into error texts. For a response record, ESCErrCode picks one index
// and ESCErrMsg looks up its text in this table, so the row order must match the indexes returned
// there. NodeError works apart from both: it composes a text from a status record, taking board
// names first and pressures only when no board reports.
const std::array<const char*, 13> EscErrorTable = {
    "ADAQ board error.",     "BEAM board error.",    "CMon board error.",       "EPHV board error.",
    "FLTR board error.",     "INTC board error.",    "photodiode board error.", "SCAN board error.",
    "TMPR board error.",     "AnoStage Is Lowered.", "CatStage Is Lowered.",    "Filter Door Is Open.",
    "Service Door Is Open.",
};

// One past the last table index, so it serves both as the "no error" answer and as the upper bound
// for codes.
constexpr int kNoError = 13;

// Name i belongs to status byte 644 + i, so the order is fixed by the record.
const std::array<const char*, 9> kNodeNames = {"Adaq", "Beam", "CMon", "Ephv", "Fltr",
                                               "Intc", "PDio", "Scan", "Tmpr"};

} // namespace

int ESCErrCode(const void* response)
{
    if (!response)
        return kNoError;
    const auto* r = static_cast<const std::uint8_t*>(response);
    const unsigned word = os::loadLE16(os::bytesOf(std::span(r + 24, 2)));
    if (word != 14 && word != 10)
        return kNoError;
    // Board error bits, in the order the instrument reports priority.
    static constexpr std::pair<int, int> kBoardBits[] = {{34, 0}, {36, 1}, {32, 2}, {33, 3}, {37, 4},
                                                         {39, 5}, {68, 6}, {38, 7}, {35, 8}};
    for (auto [offset, index] : kBoardBits)
        if (r[offset] & 4)
            return index;
    if (r[43] & 1)
        return 11;
    if ((r[41] & 3) == 1)
        return 10;
    // Both bits of 34 (32 and 2) must be set; one alone does not count.
    if ((r[42] & 34) == 34)
        return 9;
    if (r[43] & 12)
        return 12;
    return kNoError;
}

// A code outside 0 to 12 is ignored and the response is examined instead.
const char* ESCErrMsg(const void* response, const int* code)
{
    int index = (code && *code >= 0 && *code < kNoError) ? *code : ESCErrCode(response);
    if (index < 0 || index >= kNoError)
        return nullptr;
    return EscErrorTable[static_cast<std::size_t>(index)];
}

// The text lives in a per-thread buffer that the next call on the same thread overwrites. With a
// null result `boardError` is left untouched.
const char* NodeError(const void* status, int* boardError)
{
    thread_local char buffer[80];
    std::memset(buffer, 0, sizeof buffer);
    if (!status)
        return nullptr;
    const auto* s = static_cast<const std::uint8_t*>(status);
    std::string names;
    for (std::size_t i = 0; i < kNodeNames.size(); ++i) {
        if (s[644 + i] & 0x05) {
            names += kNodeNames[i];
            names += ' ';
        }
    }
    int flag = 0;
    if (!names.empty()) {
        names.pop_back();
        std::snprintf(buffer, sizeof buffer, "%s", names.c_str());
        flag = 1;
    } else {
        // 220 counts give 1049.4 and pass, 221 give 1054.17 and are too high, 199 give 949.23 and
        // are too low.
        double psi = s[788] * 4.77;
        if (psi > 1050)
            os::snprintf(buffer, sizeof buffer, "High Pressure (%.2f psi) too high.",
                         psi); // a point whatever the locale
        else if (psi < 950)
            os::snprintf(buffer, sizeof buffer, "High Pressure (%.2f psi) too low.", psi);
        else if (s[784] & 0x20)
            std::snprintf(buffer, sizeof buffer, "Low Pressure too low.");
        else
            return nullptr;
    }
    if (boardError)
        *boardError = flag;
    return buffer;
}
