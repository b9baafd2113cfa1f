// SclErrorTable.cpp -- the texts of the SCL parse error codes and the functions that report them.
#include <sclutil/Scl.h>

#include <array>
#include <cstdio>
#include <cstring>

namespace {

// Translates parse error codes into texts for a caller's buffer or for standard output. Both
// public functions look a code up through errorText, which uses it as a zero-based position in the
// table and answers null outside it; they then fall back on one shared "not found" text. The
// serial in a row takes no part in the lookup.
struct SclErrorRow {
    int serial; // one-based, kept with each text as the table always has
    const char* text;
};

// Row order is what ties a text to its code, so a row inserted in the middle would shift the codes
// after it. Code 0 gives "Parse OK" and code 35 gives the row with serial 36.
const std::array<SclErrorRow, 64> SclErrorTable = {{
    {1, "Parse OK"},
    {2, "Bad Sampling Rate"},
    {3, "Bad Channel 1 Source"},
    {4, "Bad Channel 2 Source"},
    {5, "Bad Channels to Convert"},
    {6, "Bad PMT1 Voltage"},
    {7, "Bad PMT2 Voltage"},
    {8, "Bad Number of ES Channels"},
    {9, "Bad Scan Mode"},
    {10, "Bad Temperature Value"},
    {11, "Bad Oven Setting"},
    {12, "Bad High Voltage Control"},
    {13, "Bad HV Running Time"},
    {14, "Bad HV Step Time"},
    {15, "Bad HV Step Volt Ramp"},
    {16, "Bad Anode Stage Command"},
    {17, "Bad Cathode Stage Command"},
    {18, "Bad Tank Type"},
    {19, "Bad Pressure Control"},
    {20, "Bad Pressure Device"},
    {21, "Bad Pressure Apply Period"},
    {22, "Bad Laser Control"},
    {23, "Bad Laser Device"},
    {24, "Bad Clamp Lock Control"},
    {25, "Bad Miscellaneous Control"},
    {26, "Bad Miscellaneous Device"},
    {27, "Bad Service Door Control"},
    {28, "Bad Timer Control"},
    {29, "Bad Timer Count"},
    {30, "Bad Print Control"},
    {31, "Bad Vent Pressure"},
    {32, "Bad Display Side"},
    {33, "Anode/Cathode Side Not Defined"},
    {34, "Bad Echelon Node Variable"},
    {35, "Bad Abort Macro"},
    {36, "SCL Script Not Found"},
    {37, "Data Type Not Defined"},
    {38, "Invalid Acquisition Units"},
    {39, "Acq Units Has to be in Mins for LCD"},
    {40, "Invalid Data Set Name"},
    {41, "Invalid Sleep Period"},
    {42, "Invalid Time Mark Request"},
    {43, "Plate ID Not Specified"},
    {44, "Run ID Not Specified"},
    {45, "Invalid Capillary Index"},
    {46, "Unknown Capillary Usage"},
    {47, "Invalid Bank Index"},
    {48, "Unknown Bank Usage"},
    {49, "Invalid Scan Head Moving Rate"},
    {50, "Too Many SCLs"},
    {51, "Invalid Arguments"},
    {52, "Insufficient Arguments"},
    {53, "Invalid Filter ID"},
    {54, "No Run Length Defined"},
    {55, "Unknown Dry Run Request"},
    {56, "Unknown Work Flow Symbol"},
    {57, "Not Supported for ESC Macro"},
    {58, "Invalid AutoFocus Setting"},
    {59, "Invalid AutoFocus Start Focusing Position"},
    {60, "Invalid Index Position"},
    {61, "Index Position Not Support"},
    {62, "Missing File Name"},
    {63, "Unknown Symbol"},
    {64, "AutoFocus Usage Notes"},
}};

// Carries its own line feed, unlike the table texts, so PrintSCLError writes it as it stands and
// adds a full stop and line feed only to the others.
constexpr const char* kNotFound = "Scl error message not found.\n";

const char* errorText(int code)
{
    if (code < 0 || code >= static_cast<int>(SclErrorTable.size()))
        return nullptr;
    return SclErrorTable[static_cast<std::size_t>(code)].text;
}

} // namespace

// Returns the length without the terminator, 8 for code 0. With a null `text` nothing is copied,
// so a caller can ask for the length first and provide one byte more.
int FormatSCLError(int code, char* text)
{
    const char* found = errorText(code);
    const char* out = found ? found : kNotFound;
    std::size_t n = std::strlen(out);
    if (text)
        std::memcpy(text, out, n + 1);
    return static_cast<int>(n);
}

// Answers 1 when the code has a text and 0 when the fallback was printed.
int PrintSCLError(int code)
{
    const char* found = errorText(code);
    if (!found) {
        std::fputs(kNotFound, stdout);
        return 0;
    }
    std::printf("%s.\n", found);
    return 1;
}
