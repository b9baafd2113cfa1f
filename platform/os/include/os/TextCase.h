// TextCase.h -- ASCII case folding for names kept in files, profiles and the registry.
#pragma once

#include <string>
#include <string_view>

namespace os {

/// Folds ASCII letters only, whatever the process locale: names in stored files and the registry
/// compare the same on every machine, and bytes above 127 (Latin-1 names) stay as they are.
constexpr char upperAscii(char c)
{
    return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}
constexpr char lowerAscii(char c)
{
    return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

std::string upperAscii(std::string_view text);
std::string lowerAscii(std::string_view text);

/// True when the two texts differ at most in the case of ASCII letters.
bool equalNoCase(std::string_view a, std::string_view b);
/// Orders as the lower-case forms compare byte by byte (unsigned), shorter first on a tie.
bool lessNoCase(std::string_view a, std::string_view b);

} // namespace os
