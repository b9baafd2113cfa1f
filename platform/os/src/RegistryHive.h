// RegistryHive.h -- one registry hive in memory, and its human-readable text form.
#pragma once

#include "os/TextCase.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace os::detail {

struct RegValue {
    enum class Type { String, Dword, Binary, MultiString, ExpandString, Link, None };
    Type type = Type::String;
    std::string text; // String, ExpandString, Link
    std::uint32_t dword = 0; // Dword
    std::vector<std::uint8_t> bytes; // Binary, None
    std::vector<std::string> list; // MultiString
};

/// A key: its name as created, its values in the order they were first set, its subkeys.
struct RegKey {
    std::string name;
    std::vector<std::pair<std::string, RegValue>> values;
    std::vector<RegKey> children;

    RegKey* findChild(std::string_view childName);
    const RegKey* findChild(std::string_view childName) const;
    RegKey& child(std::string_view childName); // found or created
    RegValue* findValue(std::string_view valueName);
    bool removeValue(std::string_view valueName);
    bool removeChild(std::string_view childName);
};

/// Deepest key path a hive accepts (the registry's own limit), so a hostile file cannot make the
/// recursive writer and destructor run out of stack.
inline constexpr std::size_t kMaxKeyDepth = 512;
/// Longest key name.
inline constexpr std::size_t kMaxKeyName = 255;

/// Checks one key name: not empty, at most kMaxKeyName bytes, no backslash, no control characters.
bool validKeyName(std::string_view name);

/// Parses a hive file into `root` (which should be empty). False with "line N: what" in *error on
/// the first malformed line; `root` is then unspecified.
bool parseHive(std::string_view text, RegKey& root, std::string* error);
/// The text form of a hive; parseHive of it gives the same tree.
std::string serializeHive(const RegKey& root);

} // namespace os::detail
