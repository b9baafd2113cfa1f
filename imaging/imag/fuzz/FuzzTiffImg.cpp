// FuzzTiffImg.cpp -- a TiffImg opened from arbitrary bytes, then read whole and sub-sampled, its
// display range measured, and the file opened as the program's loader opens it.
#include "imag/ImgDoc.h"
#include "imag/TiffImg.h"

#include <testkit/ScratchFolder.h>
#include <ui/MessageBox.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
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
    // The readers take a path: the bytes go to a file of this process on the memory file system.
    static const testkit::ScratchFolder folder("fuzz-tiffimg");
    static const std::string file = (folder.path() / "in.tif").string();
    const char* path = file.c_str();
    {
        std::ofstream out(file, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
        if (!out)
            return 0;
    }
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
    return 0;
}
