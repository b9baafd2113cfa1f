// Registry.h -- the registry stand-in: hierarchical keys with typed values, one text file per hive.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace os {

/// Keys are written "HKLM\\SOFTWARE\\Vantorel\\..." (hive HKLM, HKCU, HKCR, HKCC or HKU; the long
/// names "HKEY_LOCAL_MACHINE", "HKEY_CURRENT_USER", "HKEY_CLASSES_ROOT", "HKEY_CURRENT_CONFIG" and
/// "HKEY_USERS" are accepted too). Key and value names compare without regard to ASCII case;
/// the value name "" is the key's default value. Each hive is the file registryDir()/<hive>.reg,
/// read and replaced under an exclusive lock so that several processes may share it; a change is
/// written to a temporary file and renamed over the hive, so a crash never leaves half a hive.
///
/// Reads give nullopt when the key or value is missing, when the value has another type, or when
/// the hive cannot be read; writes give false when the key path is invalid or the hive cannot be
/// read or written. lastError() then says why (empty after a success).
/// The types a value may have.
enum class RegType { None, String, ExpandString, Binary, Dword, Link, MultiString };

/// One value with its name and type; the member its type uses holds the data (text for the three
/// string types, bytes for binary and none, dword, list).
struct RegEntry {
    std::string name;
    RegType type = RegType::String;
    std::string text;
    std::uint32_t dword = 0;
    std::vector<std::uint8_t> bytes;
    std::vector<std::string> list;
};

class Registry {
public:
    static std::optional<std::string> getString(std::string_view key, std::string_view name);
    static std::optional<std::uint32_t> getDword(std::string_view key, std::string_view name);
    static std::optional<std::vector<std::uint8_t>> getBinary(std::string_view key, std::string_view name);
    static std::optional<std::vector<std::string>> getMultiString(std::string_view key,
                                                                  std::string_view name);

    /// Each set creates the key (and its parents) when missing and replaces a value of any type.
    static bool setString(std::string_view key, std::string_view name, std::string_view value);
    static bool setDword(std::string_view key, std::string_view name, std::uint32_t value);
    static bool setBinary(std::string_view key, std::string_view name, std::span<const std::uint8_t> value);
    static bool setMultiString(std::string_view key, std::string_view name,
                               const std::vector<std::string>& value);

    /// Creates the key and its parents; true when it exists afterwards.
    static bool createKey(std::string_view key);
    /// Whether the key exists.
    static bool keyExists(std::string_view key);
    /// Removes the key with its values and all its subkeys; false when it did not exist.
    static bool deleteKey(std::string_view key);
    /// Removes one value; false when the key or value did not exist.
    static bool deleteValue(std::string_view key, std::string_view name);
    /// Names of the direct subkeys, in the case they were created with, sorted without regard to case.
    static std::vector<std::string> subKeys(std::string_view key);
    /// Names of the key's values, sorted without regard to case.
    static std::vector<std::string> valueNames(std::string_view key);
    /// The value at `index` of the key, in the order the values were first set. nullopt past the
    /// last value (lastError() then empty) or when the key is missing (lastError() says so).
    static std::optional<RegEntry> enumValue(std::string_view key, std::size_t index);
    /// Sets a value of any type (the only way to set expandable strings, links and none).
    static bool setEntry(std::string_view key, const RegEntry& entry);

    /// Why the calling thread's last operation failed; empty after a success.
    static std::string lastError();
};

} // namespace os
