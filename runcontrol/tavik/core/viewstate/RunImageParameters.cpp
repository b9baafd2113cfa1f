// RunImageParameters.cpp -- the run image's scaling and noise settings as a named-settings record.
#include <tavikcore/RunImageParameters.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>

namespace {

// Converts the settings to three ints for the flags and five strings for the numbers, and back,
// each by fixed position. One table of integer ranges serves both directions of checking:
// FromRecord forces what it reads into them, while Check changes nothing and words a message for
// the first member outside its range. The two multipliers have no range and pass as they are.
struct CountRange {
    int CRunImageParameters::*member;
    int low, high;
};

// FromRecord pairs entry i with strs[i], so this order must stay the one in which ToRecord writes
// the three integers.
constexpr CountRange kCounts[] = {
    {&CRunImageParameters::m_nWindowRows, 10, 500},
    {&CRunImageParameters::m_nUpdateFrequency, 1, 600},
    {&CRunImageParameters::m_nNoiseRows, 0, 500},
};

std::string formatFloat(float value)
{
    // The largest float prints 39 digits before the point and 6 after it, so 64 bytes are enough.
    char text[64];
    std::snprintf(text, sizeof text, "%f", static_cast<double>(value));
    return text;
}

} // namespace

void CRunImageParameters::ToRecord(int* ints, std::string* strs) const
{
    ints[0] = m_bHideBelowNoise;
    ints[1] = m_bSpectralSeparation;
    ints[2] = m_bNormalise;
    strs[0] = std::to_string(m_nWindowRows);
    strs[1] = std::to_string(m_nUpdateFrequency);
    strs[2] = std::to_string(m_nNoiseRows);
    strs[3] = formatFloat(m_fRawNoiseMultiplier);
    strs[4] = formatFloat(m_fSeparatedNoiseMultiplier);
}

void CRunImageParameters::FromRecord(const int* ints, const std::string* strs)
{
    m_bHideBelowNoise = ints[0] != 0;
    m_bSpectralSeparation = ints[1] != 0;
    m_bNormalise = ints[2] != 0;
    // Text that is no number reads as 0 and ends at the low bound: window rows of "abc" become 10,
    // and "900" becomes 500.
    for (int i = 0; i < 3; ++i)
        this->*kCounts[i].member = std::clamp(std::atoi(strs[i].c_str()), kCounts[i].low, kCounts[i].high);
    m_fRawNoiseMultiplier = static_cast<float>(std::atof(strs[3].c_str()));
    m_fSeparatedNoiseMultiplier = static_cast<float>(std::atof(strs[4].c_str()));
}

std::string CRunImageParameters::Check() const
{
    for (const CountRange& range : kCounts) {
        const int value = this->*range.member;
        if (value < range.low || value > range.high)
            return "Please enter an integer between " + std::to_string(range.low) + " and " +
                   std::to_string(range.high) + ".";
    }
    return {};
}
