// settings/BlotaraProfile.h -- the image program's application profile: one INI file named after the
// program, read and written key by key, numbers always with a '.' whatever the locale.
#pragma once

#include <string>

namespace blotara {

/// A bare name: the profile functions place it in the Windows folder under the root.
inline constexpr const char* kProfileFile = "Blotara.ini";

/// The key as a decimal integer (signed), `defaultValue` when the key or the file is missing.
int profileInt(const char* section, const char* key, int defaultValue);
/// Writes the value as decimal text at once; a failed write goes unnoticed, as every profile
/// write of the program does.
void writeProfileInt(const char* section, const char* key, int value);
/// The whole text of the key, `defaultValue` when missing.
std::string profileString(const char* section, const char* key, const char* defaultValue);
void writeProfileString(const char* section, const char* key, const std::string& value);
/// The key read as a number in the "C" locale; `defaultValue` when missing or not a number.
double profileDouble(const char* section, const char* key, double defaultValue);
/// Writes the value with six decimals ("2.500000") in the "C" locale.
void writeProfileDouble(const char* section, const char* key, double value);

} // namespace blotara
