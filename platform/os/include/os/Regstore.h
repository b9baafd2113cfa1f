// Regstore.h -- the outside registry library's calls, on the suite's key "HKLM\SOFTWARE\Vantorel".
#pragma once

#include <cstddef>
#include <cstdint>

/// The root under which every subkey given to these calls lies.
inline constexpr const char* kRegstoreRoot = "HKLM\\SOFTWARE\\Vantorel";

/// Reads the string value `valueName` of `subkey` (relative to the root) into `buffer`: at most
/// bufferSize-1 characters and a NUL. Nonzero when the value was found; the buffer is left as it was
/// otherwise. A null argument or a zero size gives 0.
int _GetRegStr(const char* subkey, const char* valueName, char* buffer, std::size_t bufferSize = 260);
/// Reads a DWORD value into *value; nonzero when found. *value is left as it was otherwise.
int _GetRegDWORD(const char* subkey, const char* valueName, std::uint32_t* value);
/// Creates `subkey` under the root (and its parents); nonzero when the key exists afterwards.
int _SetRegKey(const char* subkey);
/// Nonzero when the file exists; a Windows-style path is mapped with os::hostPath and looked up
/// without regard to case.
int _FileFound(const char* path);
