// NamedStore.h -- the files behind named objects: naming, creation under a folder lock, holder locks.
#pragma once

#include <cstddef>
#include <filesystem>
#include <functional>
#include <string>
#include <string_view>

namespace os::detail {

/// One open handle on a named object's file: the descriptor holds a shared flock for as long as
/// the handle lives, which is what makes the object "exist" for other processes.
struct NamedFile {
    int fd = -1;
    void* map = nullptr;
    std::size_t size = 0;
    bool writable = false;
    std::filesystem::path path;
    int pid = 0; // the process that opened it; a child made by fork shares the descriptor's lock
};

/// Folder of the named objects (created 0700 on demand); empty, with the reason in error, when the
/// run-time folder cannot be made.
std::filesystem::path namedDir(std::string* error = nullptr);

/// Creates the object or opens the live one of that name. A new object's file gets size bytes,
/// zero-filled, and init runs on its mapping before any other process can open it. existed tells
/// which happened. Null on failure, with the reason in error.
NamedFile* createNamed(std::string_view kind, std::string_view name, std::size_t size,
                       const std::function<void(void*)>& init, bool& existed, std::string* error);

/// Opens a live object; null when none exists (error says so) or on failure.
NamedFile* openNamed(std::string_view kind, std::string_view name, bool writable, std::string* error);

/// Unmaps and closes; the last holder removes the file.
void closeNamed(NamedFile* file);

/// Keeps a handle's file open and mapped until the process ends, for a mutex closed while this
/// handle's view still holds it locked: the thread's robust-lock list points into that view.
void keepNamed(NamedFile* file);

} // namespace os::detail
