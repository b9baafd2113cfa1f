// BlotaraProfile.cpp -- the application profile on platform/os's private-profile functions.
#include "settings/BlotaraProfile.h"

#include <os/Numbers.h>
#include <os/Profile.h>

namespace blotara {

int profileInt(const char* section, const char* key, int defaultValue)
{
    // The profile function hands a negative number back as its unsigned bit pattern.
    return static_cast<int>(GetPrivateProfileInt(section, key, defaultValue, kProfileFile));
}

void writeProfileInt(const char* section, const char* key, int value)
{
    // The profile stores text, so the number goes out in decimal, sign included, and profileInt
    // reads it back.
    WritePrivateProfileString(section, key, os::format("%d", value).c_str(), kProfileFile);
}

std::string profileString(const char* section, const char* key, const char* defaultValue)
{
    return os::readProfileString(section, key, defaultValue, kProfileFile);
}

void writeProfileString(const char* section, const char* key, const std::string& value)
{
    WritePrivateProfileString(section, key, value.c_str(), kProfileFile);
}

double profileDouble(const char* section, const char* key, double defaultValue)
{
    // The empty default makes a missing key look like text without a number, so both cases reach
    // the check below.
    const std::string text = profileString(section, key, "");
    char* end = nullptr;
    const double value = os::strtod(text.c_str(), &end);
    // strtod leaves end at the start when it finds no number. Text such as "1.5abc" still gives
    // 1.5.
    return end == text.c_str() ? defaultValue : value;
}

void writeProfileDouble(const char* section, const char* key, double value)
{
    // "%f" keeps six decimals, so 0.0000004 is stored as 0.000000 and reads back as 0.
    WritePrivateProfileString(section, key, os::format("%f", value).c_str(), kProfileFile);
}

} // namespace blotara
