// SclPlatform.h -- what Sclutil needs of the platform layer: registry values, paths, message boxes.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

namespace sclutil::detail {

/// A string value of the suite's registry key `subkey`, read into a buffer of `bufferSize` bytes
/// as the registry library does; nullopt when it is not defined.
std::optional<std::string> suiteRegString(const char* subkey, const char* valueName, std::size_t bufferSize);

/// The file `fileName` in the folder `folder` (a stored, possibly Windows-style path), found
/// without regard to case; nullopt when there is none.
std::optional<std::filesystem::path> findInFolder(const std::string& folder, const std::string& fileName);

/// A stored, possibly Windows-style path as a path of this machine.
std::filesystem::path hostPathOf(const std::string& path);

enum class SclBox { StopOk, OkCancel, ExclamationOk };

/// Shows a message to the operator; true for OK.
bool sclMessageBox(const std::string& text, const std::string& caption, SclBox kind);
/// Asks the operator a question in a box of its own caption with the buttons Yes and No; true
/// for Yes.
bool sclAskYesNo(const std::string& text, const std::string& caption);

} // namespace sclutil::detail
