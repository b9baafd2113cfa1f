// PelixConfig.cpp -- registry and INI settings, identity values, the autofocus median.
#include <pelix/PelixConfig.h>

#include <pelix/PelixLog.h>

#include <os/Profile.h>
#include <os/Regstore.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>
#include <numeric>
#include <string>
#include <vector>

namespace {
// Both stay empty until InitInstrumentIds runs, and an empty expected value matches nothing.
char g_vendorId[260];
char g_firmwareVersion[260];

// Prefix test, so text after the expected part is ignored. Without the check for an empty prefix,
// strncmp with length 0 would accept any text.
int startsWith(const char* text, const char* expected)
{
    if (!text || !expected[0])
        return 0;
    return std::strncmp(text, expected, std::strlen(expected)) == 0 ? 1 : 0;
}

bool isBlank(char c)
{
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}
} // namespace

int InitInstrumentIds()
{
    std::snprintf(g_vendorId, sizeof g_vendorId, "%s", "QVTX");
    std::snprintf(g_firmwareVersion, sizeof g_firmwareVersion, "%s", "v4.2v0.0");
    return 1;
}

int IsFirmwareVersion(const char* text)
{
    return startsWith(text, g_firmwareVersion);
}

int IsScannerVendor(const char* text)
{
    return startsWith(text, g_vendorId);
}

const char* ExpectedFirmwareVersion()
{
    return g_firmwareVersion;
}

const char* ExpectedScannerVendor()
{
    return g_vendorId;
}

// The default applies only when the registry read fails; a stored value is returned without a
// range check.
int GetScsiTimeOut()
{
    std::uint32_t value = 0;
    if (_GetRegDWORD("Corvex", "ScsiTimeOut", &value))
        return static_cast<int>(value);
    ConsoleOut("ZQESConfig()::  Fail getting ScsiTimeOut info.  Use default.\n");
    return 23;
}

int GetCapLocCalWnd()
{
    std::uint32_t value = 0;
    if (_GetRegDWORD("Corvex", "CapLocCalWnd", &value))
        return static_cast<int>(value);
    ConsoleOut("ZQESConfig()::  Fail getting CapLocCalWnd info.  Use default.\n");
    return 7;
}

// Accepts lines ended by a newline or by a NUL, as a profile section has them. The key matches in
// any letter case and its number may follow after blanks. "Installed Arrays 4" stores 64. A line
// that does not fit leaves count alone, and the last valid line wins.
void ParseInstalledArrays(const char* section, std::size_t length, int* count)
{
    static constexpr char kKey[] = "INSTALLED ARRAYS";
    constexpr std::size_t kKeyLength = sizeof kKey - 1;
    std::size_t pos = 0;
    while (pos < length) {
        std::size_t end = pos;
        while (end < length && section[end] != '\0' && section[end] != '\n')
            ++end;
        std::string line(section + pos, end - pos);
        pos = end + 1;
        std::size_t at = 0;
        while (at < line.size() && isBlank(line[at]))
            ++at;
        if (line.size() - at < kKeyLength)
            continue;
        bool match = true;
        for (std::size_t i = 0; i < kKeyLength && match; ++i)
            match = std::toupper(static_cast<unsigned char>(line[at + i])) == kKey[i];
        if (!match)
            continue;
        std::string rest = line.substr(at + kKeyLength);
        std::size_t first = 0;
        while (first < rest.size() && isBlank(rest[first]))
            ++first;
        const char* digits = rest.c_str() + first;
        char* stop = nullptr;
        long long n = std::strtoll(digits, &stop, 10);
        // No digits were read, so the line is skipped instead of being taken as zero.
        if (stop == digits)
            continue;
        // Checked before multiplying: a huge count must not wrap into the valid range.
        if (n >= 1 && n <= 6 && count)
            *count = static_cast<int>(n * 16);
    }
}

// Returns 0 only when the section may be incomplete. A missing path or key still returns 1 and
// leaves the caller's count as it was, so callers set their default first.
int GetInstalledCapillaries(int* count)
{
    char folder[260] = {};
    if (!_GetRegStr("Corvex", "DataSystemPath", folder, sizeof folder))
        return 1;
    std::string ini = std::string(folder) + "\\Corvex.ini";
    char section[1000] = {};
    std::uint32_t n = GetPrivateProfileSection("Arrays", section, sizeof section, ini.c_str());
    // GetPrivateProfileSection returns the buffer size less 2 when the text was cut, here 998; a
    // cut number could be misread, so nothing is parsed.
    if (n >= sizeof section - 2)
        return 0;
    ParseInstalledArrays(section, n, count);
    return 1;
}

// Sorts indexes, not values, so the caller's array keeps its order. {5, 1, 9} gives 5 and {5, 1,
// 9, 3} gives (3 + 5) / 2 = 4. Null or empty input gives 0.
double MedianOfInts(const std::int32_t* values, int n)
{
    if (!values || n < 1)
        return 0.0;
    std::vector<int> index(static_cast<std::size_t>(n));
    std::iota(index.begin(), index.end(), 0);
    std::stable_sort(index.begin(), index.end(), [values](int a, int b) { return values[a] < values[b]; });
    if (n % 2)
        return values[index[static_cast<std::size_t>(n / 2)]];
    // The cast comes before the addition, so two large values cannot overflow an int.
    return (static_cast<double>(values[index[static_cast<std::size_t>(n / 2 - 1)]]) +
            values[index[static_cast<std::size_t>(n / 2)]]) /
           2.0;
}
