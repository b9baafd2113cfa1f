// GelCopyBench.cpp -- copying a gel file through Tiff (read its directories, WriteCopy with the
// samples into a temporary file renamed over the target) against tifffile reading the same file
// and writing it again with its private tags; each with and without making the copy durable.
//
// Usage: bench_core_gel [side] [--rounds N] [--python PATH]   (image side in pixels, default 4096:
// a 32 MiB 16-bit gel; N rounds of each, default 5, the median printed; the interpreter that has
// tifffile, default /usr/bin/python3). Ours without the sync turns the writer's sync step off
// (TIFF_SetWriteSync); tifffile's durable copy adds an os.fsync of the file it wrote. The lines
// with a ratio give the goal and whether it is met; the copies are checked against the source.
#include <core/File.h>
#include <core/Tiff.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

namespace {

int g_rounds = 5;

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

double median(std::vector<double> v)
{
    if (v.empty())
        return -1;
    std::sort(v.begin(), v.end());
    const std::size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

/// The median time of a whole copy (open, read the directories, WriteCopy); -1 when one failed.
double oursSeconds(const std::string& source, const std::string& target, bool sync)
{
    TIFF_SetWriteSync(sync ? 1 : 0);
    std::vector<double> times;
    for (int round = 0; round < g_rounds; ++round) {
        const auto t0 = std::chrono::steady_clock::now();
        Tiff t;
        const int h = t.Open(source.c_str(), 0x8020);
        const bool ok = t.Read(h) == TIFF_OK && t.WriteCopy(target.c_str(), TIFF_INTEL) == TIFF_OK;
        t.Close(h);
        if (!ok) {
            TIFF_SetWriteSync(1);
            return -1;
        }
        times.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
    }
    TIFF_SetWriteSync(1);
    return median(times);
}

struct PeerFigures {
    double plain = -1; // read + imwrite
    double durable = -1; // read + imwrite + os.fsync of the file written
    bool samplesAgree = false;
};

/// tifffile's copies, and whether our copy `ours` holds the source's samples as tifffile reads them.
PeerFigures tifffile(const std::string& python, const std::string& source, const std::string& target,
                     const std::string& ours)
{
    const std::string script =
        "import os, statistics, time, tifffile, numpy\n"
        "def copy(durable):\n"
        "    t = time.perf_counter()\n"
        "    with tifffile.TiffFile('" +
        source +
        "') as f:\n"
        "        p = f.pages[0]\n"
        "        a = p.asarray()\n"
        "        tags = [(33445, 'I', 1, p.tags[33445].value, True), (33449, 's', 0, p.tags[33449].value, "
        "True)]\n"
        "    with open('" +
        target +
        "', 'wb') as out:\n"
        "        tifffile.imwrite(out, a, extratags=tags)\n"
        "        if durable:\n"
        "            out.flush()\n"
        "            os.fsync(out.fileno())\n"
        "    return time.perf_counter() - t\n"
        "copy(False)\n"
        "plain = statistics.median([copy(False) for r in range(" +
        std::to_string(g_rounds) +
        ")])\n"
        "durable = statistics.median([copy(True) for r in range(" +
        std::to_string(g_rounds) +
        ")])\n"
        "def samples(path):\n"
        "    with tifffile.TiffFile(path) as f:\n"
        "        return f.pages[0].asarray()\n"
        "same = numpy.array_equal(samples('" +
        source + "'), samples('" + ours +
        "'))\n"
        "print(plain, durable, int(same))\n";
    PeerFigures f;
    if (FILE* p = ::popen((python + " -c \"" + script + "\" 2>/dev/null").c_str(), "r")) {
        int same = 0;
        if (std::fscanf(p, "%lf %lf %d", &f.plain, &f.durable, &same) != 3)
            f.plain = f.durable = -1;
        f.samplesAgree = same == 1;
        ::pclose(p);
    }
    return f;
}

const char* verdict(bool met)
{
    return met ? "met" : "NOT met";
}

} // namespace

int main(int argc, char** argv)
{
    std::uint32_t side = 4096;
    std::string python = "/usr/bin/python3";
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc)
            g_rounds = std::max(1, std::atoi(argv[++i]));
        else if (std::strcmp(argv[i], "--python") == 0 && i + 1 < argc)
            python = argv[++i];
        else if (std::atoi(argv[i]) > 0)
            side = static_cast<std::uint32_t>(std::atoi(argv[i]));
        else {
            std::fprintf(stderr, "usage: bench_core_gel [side] [--rounds N] [--python PATH]\n");
            return 2;
        }
    }
    const fs::path dir = fs::temp_directory_path() / ("bench_core_gel_" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const std::string source = (dir / "source.gel").string();
    {
        // Samples that are not all zero, so that the check against tifffile means something.
        Tiff maker;
        gelRecord(maker, side);
        if (maker.WriteNew(source.c_str(), TIFF_INTEL) != TIFF_OK) {
            std::fprintf(stderr, "cannot write %s\n", source.c_str());
            return 1;
        }
        Tiff layout;
        const int h = layout.Open(source.c_str(), 0x8020);
        const bool read = layout.Read(h) == TIFF_OK;
        const std::uint32_t at = read ? layout.getStdDir()[0].StripOffsets.values[0] : 0;
        layout.Close(h);
        std::fstream file(source, std::ios::in | std::ios::out | std::ios::binary);
        std::vector<char> samples(static_cast<std::size_t>(side) * side * 2);
        for (std::size_t i = 0; i < samples.size(); ++i)
            samples[i] = static_cast<char>((i * 2654435761u) >> 24);
        file.seekp(at);
        file.write(samples.data(), static_cast<std::streamsize>(samples.size()));
        if (!read || !file) {
            std::fprintf(stderr, "cannot fill %s\n", source.c_str());
            return 1;
        }
    }
    double load[3] = {};
    if (::getloadavg(load, 3) > 0)
        std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    const std::string ours = (dir / "ours.gel").string();
    const double fast = oursSeconds(source, ours, false);
    const double durable = oursSeconds(source, ours, true);
    const PeerFigures peer = tifffile(python, source, (dir / "peer.gel").string(), ours);
    std::printf("input: %ux%u 16-bit gel (%.1f MiB), median of %d rounds\n", side, side,
                side * double(side) * 2 / (1 << 20), g_rounds);
    std::printf("Tiff read + WriteCopy, without the sync:       %8.4f s\n", fast);
    std::printf("Tiff read + WriteCopy, synced (as programs):   %8.4f s\n", durable);
    if (peer.plain > 0) {
        std::printf("tifffile read + imwrite:                       %8.4f s\n", peer.plain);
        std::printf("tifffile read + imwrite + os.fsync:            %8.4f s\n", peer.durable);
        std::printf("ratio ours/tifffile without sync: %5.2f, goal <= 2: %s\n", fast / peer.plain,
                    verdict(fast > 0 && fast / peer.plain <= 2.0));
        std::printf("ratio ours/tifffile with sync:    %5.2f, goal <= 1.5: %s\n", durable / peer.durable,
                    verdict(durable > 0 && durable / peer.durable <= 1.5));
        std::printf("our copy's samples as tifffile reads them: %s\n",
                    peer.samplesAgree ? "same as the source" : "DIFFER");
    } else {
        std::printf("tifffile: not available\n");
    }
    fs::remove_all(dir);
    return fast < 0 || durable < 0 || (peer.plain > 0 && !peer.samplesAgree) ? 1 : 0;
}
