// Module.h -- loading shared libraries (plug-ins) after checking that the file holds what it claims.
#pragma once

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace os {

/// The text of a library file that ends before what its ELF header describes.
inline constexpr const char* kModuleCutShort = "the file is cut short";

/// The text of a path that names a FIFO, device, socket or folder rather than a file.
inline constexpr const char* kModuleNotRegular = "not a regular file";
/// The text of a library the loader crashes on (damaged relocations or code run while loading).
inline constexpr const char* kModuleCrashesLoader = "the file is damaged: loading it crashes";
/// The text of a library whose loading does not end (code run while loading that never returns).
inline constexpr const char* kModuleHangsLoader = "the file is damaged: loading it does not finish";

/// Why the file at `path` cannot be mapped safely: kModuleNotRegular for anything but a regular
/// file (found without opening it); kModuleCutShort when its program headers, or
/// the segments they map, reach past the file's end (mapping such a file faults on the first
/// touch of the missing pages, inside the loader); the reason when it cannot be read; empty
/// otherwise. A file that is not ELF at all is left to the loader, which refuses it with a message.
std::string checkModuleFile(const std::filesystem::path& path);

/// Loads the library at `path` in a forked child first: kModuleCrashesLoader when the child dies
/// (a file whose layout passes checkModuleFile can still carry damaged relocations, which fault
/// inside the loader), kModuleHangsLoader when it has not finished within `limit`; empty when the
/// child loaded it or the loader refused it with its own message. The child runs the library's
/// initialisers, so this suits plug-ins loaded while the process has no other threads busy.
std::string trialLoadModule(const std::filesystem::path& path,
                            std::chrono::milliseconds limit = std::chrono::seconds(30));

/// dlopen(path, RTLD_NOW | RTLD_LOCAL) of a file that passed checkModuleFile and trialLoadModule:
/// the handle, or null with the reason in *error (the checks' text, or the loader's). A file whose
/// trial passed in this process and that is unchanged since (device, inode, size, modification and
/// change times) is not tried again.
void* loadModule(const std::filesystem::path& path, std::string* error = nullptr);

/// The files loadModule has loaded in this process, each once, in the order of their first load:
/// what a warm parent loads ahead for the children it forks next.
std::vector<std::filesystem::path> loadedModules();

} // namespace os
