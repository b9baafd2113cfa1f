// UniqueFile.h -- a C stream with one owner, closed when the owner goes.
#pragma once

#include <cstdio>
#include <filesystem>
#include <memory>

namespace os {

struct FileCloser {
    void operator()(std::FILE* f) const noexcept
    {
        if (f)
            std::fclose(f);
    }
};

/// An owned stdio stream, for text formats read line by line with the C library.
using UniqueFile = std::unique_ptr<std::FILE, FileCloser>;

/// fopen(3) into an owned stream; empty (with errno set) when it fails.
inline UniqueFile openFile(const std::filesystem::path& path, const char* mode)
{
    return UniqueFile(std::fopen(path.c_str(), mode));
}

} // namespace os
