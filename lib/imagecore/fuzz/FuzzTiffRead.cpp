// FuzzTiffRead.cpp -- feeds arbitrary bytes to Tiff::Read as a file, with the dump report on, then
// asks every tag of every directory read and counts the entries a copy would write.
#include <core/Tiff.h>

#include <cstdint>
#include <sys/mman.h>
#include <unistd.h>
#include <vector>

namespace {

const std::uint16_t kTags[] = {
    254, 255, 256, 257, 258,   259,   262,   263,   264,   265,   266,   269,   270, 271, 272,
    273, 274, 277, 278, 279,   280,   281,   282,   283,   284,   285,   286,   287, 290, 291,
    292, 293, 296, 297, 300,   301,   305,   306,   315,   316,   317,   318,   319, 320, 322,
    323, 324, 325, 330, 33445, 33446, 33447, 33448, 33449, 33450, 33451, 33452, 0,   1,   65535,
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const int fd = ::memfd_create("fuzz-tiff", MFD_CLOEXEC);
    if (fd < 0)
        return 0;
    if (size > 0 && ::write(fd, data, size) != static_cast<ssize_t>(size)) {
        ::close(fd);
        return 0;
    }
    Tiff tiff;
    tiff.ReadSetDump(1);
    tiff.Read(fd);
    std::vector<char> dump(tiff.DumpGetSize());
    tiff.DumpGetData(dump.data());
    std::vector<std::uint32_t> buffer;
    for (int dir = 0; dir < tiff.getFileNumIFDStdDir(); ++dir) {
        tiff.IsTIFF(dir);
        tiff.IsTIFFClassR(dir);
        tiff.IsTIFFClassP(dir);
        // What a hostile file left in a record must also count and list safely, as a copy would.
        tiff.WriteGetIFDNum(dir);
        for (std::uint16_t tag : kTags) {
            std::uint32_t count = 0;
            tiff.getTAG(tag, nullptr, count, dir);
            // Room for 32-bit words of rationals (two per value), and for strings byte by byte.
            buffer.assign(2 * static_cast<std::size_t>(count) + 1, 0);
            tiff.getTAG(tag, buffer.data(), count, dir);
        }
    }
    tiff.GetZQIFDDir();
    ::close(fd);
    return 0;
}
