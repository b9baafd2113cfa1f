// ElectropherogramRange.cpp -- loading and storing the electropherogram's intensity range.
#include <tavikcore/ElectropherogramRange.h>

#include <tavikcore/TextUtil.h>

#include <os/Profile.h>

#include <cstdlib>
#include <string>

namespace {
// Loads and stores autoscale, maximum and minimum under keys 0, 1 and 2 of one ini section. Load
// collects all three before touching a member, then forces them into a usable range; Save writes
// them back in the same order.
constexpr const char* kSection = "Electropherogram Ranges";
}

void CElectropherogramRange::Load(const std::string& iniFile)
{
    long values[3] = {0, 0, 0};
    for (int key = 0; key < 3; ++key) {
        char text[64] = "";
        GetPrivateProfileString(kSection, std::to_string(key).c_str(), "-1", text, sizeof text,
                                iniFile.c_str());
        const std::string value = tavik::trim(text);
        // A missing key reads as "-1" too, and one such key leaves the whole current range
        // unchanged.
        if (value == "-1")
            return;
        values[key] = std::strtol(value.c_str(), nullptr, 10);
    }
    m_bAutoscale = values[0] != 0;
    // The minimum is settled first and stops at 65534 to leave room above it: stored minimum 70000
    // and maximum 10 become 65534 and 65535.
    const long minimum = values[2] < 1 ? 0 : (values[2] > 65534 ? 65534 : values[2]);
    m_nMinimum = static_cast<unsigned>(minimum);
    const long maximum = values[1] <= minimum + 1 ? minimum + 1 : values[1];
    // The dialog accepts no maximum above 65535; a larger one would be refused on the next OK.
    m_nMaximum = static_cast<unsigned>(maximum > 65535 ? 65535 : maximum);
}

BOOL CElectropherogramRange::Save(const std::string& iniFile) const
{
    const long values[3] = {m_bAutoscale ? 1 : 0, static_cast<long>(m_nMaximum),
                            static_cast<long>(m_nMinimum)};
    // Stops at the first failed write; keys already written stay.
    for (int key = 0; key < 3; ++key)
        if (!WritePrivateProfileString(kSection, std::to_string(key).c_str(),
                                       std::to_string(values[key]).c_str(), iniFile.c_str()))
            return FALSE;
    return TRUE;
}
