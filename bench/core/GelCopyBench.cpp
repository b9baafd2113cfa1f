// GelCopyBench.cpp -- copying a gel file through Tiff (read its directories, WriteCopy with the
// samples, which builds the file in memory and replaces the target whole) against tifffile reading
// the same file and writing it again with its private tags.
//
// Usage: bench_core_gel [side] [python]   (image side in pixels, default 4096: a 32 MiB 16-bit gel;
// the interpreter that has tifffile, default /usr/bin/python3). Prints both times and their ratio.
#include <core/File.h>
#include <core/Tiff.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

void gelRecord(Tiff& t, std::uint32_t side)
{
    t.setTAG(TAG_NewSubfileType, 0u, 1, 0);
    t.setTAG(TAG_SubfileType, 1u, 1, 0);
    t.setTAG(TAG_ImageWidth, side, 1, 0);
    t.setTAG(TAG_ImageLength, side, 1, 0);
    const std::uint16_t bits = 16;
    t.setTAG(TAG_BitsPerSample, &bits, 1, 0);
    const std::uint32_t strip = 0;
    t.setTAG(TAG_StripOffsets, &strip, 1, 0);
    t.setTAG(TAG_Compression, 1u, 1, 0);
    t.setTAG(TAG_PhotometricInterpretation, 1u, 1, 0);
    t.setTAG(TAG_FileTag, 1u, 1, 0);
    t.setTAG(TAG_SampleInfo, "benchmark", 10, 0);
}

double oursSeconds(const std::string& source, const std::string& target)
{
    double best = 1e300;
    for (int round = 0; round < 5; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        Tiff t;
        const int h = t.Open(source.c_str(), 0x8020);
        if (t.Read(h) != TIFF_OK || t.WriteCopy(target.c_str(), TIFF_INTEL) != TIFF_OK)
            return -1;
        t.Close(h);
        best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    return best;
}

double tifffileSeconds(const std::string& python, const std::string& source, const std::string& target)
{
    const std::string script = "import timeit, tifffile\n"
                               "def copy():\n"
                               "    with tifffile.TiffFile('" +
                               source +
                               "') as f:\n"
                               "        p = f.pages[0]\n"
                               "        a = p.asarray()\n"
                               "        tags = [(33445, 'I', 1, p.tags[33445].value, True), (33449, 's', 0, "
                               "p.tags[33449].value, True)]\n"
                               "    tifffile.imwrite('" +
                               target +
                               "', a, extratags=tags)\n"
                               "print(min(timeit.repeat(copy, number=1, repeat=5)))\n";
    double seconds = -1;
    if (FILE* p = ::popen((python + " -c \"" + script + "\" 2>/dev/null").c_str(), "r")) {
        if (std::fscanf(p, "%lf", &seconds) != 1)
            seconds = -1;
        ::pclose(p);
    }
    return seconds;
}

} // namespace

int main(int argc, char** argv)
{
    const std::uint32_t side = argc > 1 ? static_cast<std::uint32_t>(std::atoi(argv[1])) : 4096;
    const std::string python = argc > 2 ? argv[2] : "/usr/bin/python3";
    const fs::path dir = fs::temp_directory_path() / ("bench_core_gel_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string source = (dir / "source.gel").string();
    Tiff maker;
    gelRecord(maker, side);
    if (maker.WriteNew(source.c_str(), TIFF_INTEL) != TIFF_OK) {
        std::fprintf(stderr, "cannot write %s\n", source.c_str());
        return 1;
    }
    const double ours = oursSeconds(source, (dir / "ours.gel").string());
    const double peer = tifffileSeconds(python, source, (dir / "peer.gel").string());
    std::printf("input: %ux%u 16-bit gel (%.1f MiB)\n", side, side, side * double(side) * 2 / (1 << 20));
    std::printf("Tiff read + WriteCopy:      %8.4f s\n", ours);
    if (peer > 0)
        std::printf("tifffile read + imwrite:    %8.4f s\nratio ours/peer:            %8.2f\n", peer,
                    ours / peer);
    else
        std::printf("tifffile: not available\n");
    fs::remove_all(dir);
    return ours < 0 ? 1 : 0;
}
