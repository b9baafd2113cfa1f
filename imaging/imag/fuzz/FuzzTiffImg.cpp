// FuzzTiffImg.cpp -- a TiffImg opened from arbitrary bytes, then read whole and sub-sampled, its
// display range measured, and the file opened as the program's loader opens it.
#include "imag/ImgDoc.h"
#include "imag/TiffImg.h"

#include <ui/MessageBox.h>

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        return true;
    }();
    (void)quiet;
    char path[] = "/tmp/fuzz-tiffimg-XXXXXX";
    const int fd = ::mkstemp(path);
    if (fd < 0)
        return 0;
    if (::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        ::unlink(path);
        return 0;
    }
    ::close(fd);
    for (int map = 0; map <= 1; ++map) {
        TiffImg image(path, map);
        if (image.getError() == 0) {
            const std::int64_t bytes = static_cast<std::int64_t>(image.getWidth()) * image.getHeight() *
                                       image.getSamplesPerPixel() * 2;
            if (bytes > 0 && bytes < (64 << 20)) {
                std::vector<std::byte> buffer(static_cast<std::size_t>(bytes));
                image.openData();
                image.getData(_irect{0, 0, image.getWidth(), image.getHeight()}, buffer.data());
                image.getData(_irect{1, 1, image.getWidth(), image.getHeight()}, buffer.data(), 3, 2);
                std::int32_t v = 0;
                image.getPixel(image.getWidth() - 1, image.getHeight() - 1, v, 0);
                image.getPixelInt32(0, 0);
                std::int32_t low = 0, high = 0;
                image.lGetMinMaxDataValue(low, high);
            }
        }
    }
    // The loader scales the display range and may write it back into the file.
    const std::unique_ptr<Img> loaded(IMG_GetImage(path));
    ::unlink(path);
    return 0;
}
