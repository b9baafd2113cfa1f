// Module.h -- loading shared libraries (plug-ins) after checking that the file holds what it claims.
#pragma once

#include <filesystem>
#include <string>

namespace os {

/// The text of a library file that ends before what its ELF header describes.
inline constexpr const char* kModuleCutShort = "the file is cut short";

/// Why the file at `path` cannot be mapped safely: kModuleCutShort when its program headers, or
/// the segments they map, reach past the file's end (mapping such a file faults on the first
/// touch of the missing pages, inside the loader); the reason when it cannot be read; empty
/// otherwise. A file that is not ELF at all is left to the loader, which refuses it with a message.
std::string checkModuleFile(const std::filesystem::path& path);

/// dlopen(path, RTLD_NOW | RTLD_LOCAL) of a file that passed checkModuleFile: the handle, or null
/// with the reason in *error (the check's text, or the loader's).
void* loadModule(const std::filesystem::path& path, std::string* error = nullptr);

} // namespace os
