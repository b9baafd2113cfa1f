// RawImageFile.h -- the raw little-endian 16-bit images the test drivers read, refused unless the
// name is a regular file that holds every sample.
#pragma once

#include <imag/Img.h>
#include <os/FileIo.h>
#include <os/RegularFile.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <fcntl.h>
#include <limits>
#include <memory>
#include <span>
#include <string>
#include <sys/stat.h>
#include <vector>

namespace quantdriver {

/// A width x height image of the samples at the start of `path`; null, with one phrase in `why`,
/// when the sizes are not positive or the file is no regular file or holds too few bytes. The
/// file's size is checked before anything is taken, so a size typed wrong asks for no memory.
inline std::unique_ptr<MemImg> readRawImage(const char* path, long width, long height, std::string& why)
{
    constexpr long kMost = std::numeric_limits<std::int32_t>::max();
    if (width <= 0 || height <= 0 || width > kMost || height > kMost) {
        why = "the width and the height must be positive 32-bit numbers";
        return nullptr;
    }
    const os::RegularFile file = os::openRegularFile(path, O_RDONLY);
    struct stat st { };
    if (!file || ::fstat(file.fd.get(), &st) != 0) {
        why = file.why();
        return nullptr;
    }
    const auto needed = static_cast<std::uint64_t>(width) * static_cast<std::uint64_t>(height) * 2;
    if (static_cast<std::uint64_t>(st.st_size) < needed) {
        why = "holds " + std::to_string(st.st_size) + " bytes, fewer than the " + std::to_string(width) +
              " x " + std::to_string(height) + " 16-bit samples need";
        return nullptr;
    }
    std::vector<unsigned char> bytes(static_cast<std::size_t>(needed));
    const os::IoResult r = os::preadAll(file.fd.get(), std::as_writable_bytes(std::span(bytes)), 0);
    if (!r.ok() || r.bytes != bytes.size()) {
        why = r.ok() ? "became shorter while it was read" : std::strerror(r.error);
        return nullptr;
    }
    const std::uint16_t bits = 16;
    auto image = std::make_unique<MemImg>(static_cast<std::int32_t>(width), static_cast<std::int32_t>(height),
                                          &bits, 1, 1);
    auto* data = static_cast<std::uint16_t*>(image->MemData());
    if (!data) {
        why = "the image does not fit in memory";
        return nullptr;
    }
    for (std::size_t i = 0; i < bytes.size() / 2; ++i)
        data[i] = static_cast<std::uint16_t>(bytes[2 * i] | bytes[2 * i + 1] << 8);
    return image;
}

} // namespace quantdriver
