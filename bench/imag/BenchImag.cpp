// BenchImag.cpp -- bench_imag [WxH]: volumes of 16-bit gels read through ImageTransport and the raw
// strip cache, beside a plain summing loop over the same mapped file and numpy's sum over
// np.memmap of it; the histogram pass of the automatic range, the display cache of a view, gel
// writing, peak memory and the strip table's high-water mark.
#include <imag/DiscardImage.h>
#include <imag/TiffImg.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

std::uint64_t highWater = 0;
void noteFilled()
{
    highWater = std::max<std::uint64_t>(highWater, DiscardImage::FilledMemory());
}

/// The sum of every sample through the image's raw strip cache, row by row.
std::uint64_t volumeThroughCache(TiffImg& image)
{
    ImageTransport transport;
    transport.Init(&image);
    CRect all{0, 0, image.getWidth(), image.getHeight()};
    DiscardImage raw(all, 2, &transport, 200000, 0, 0);
    std::uint64_t sum = 0;
    const int w = image.getWidth();
    for (int y = 0; y < image.getHeight(); ++y) {
        const auto* line = static_cast<const std::uint16_t*>(raw.pvGetLinePtr(y, 0));
        std::uint64_t row = 0;
        for (int x = 0; x < w; ++x)
            row += line[x];
        sum += row;
        noteFilled();
    }
    return sum;
}

/// The memory-bandwidth peer: the same samples summed straight from a mapping of the file.
std::uint64_t volumePlain(const std::string& path, std::uint32_t offset, int w, int h)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    struct stat st { };
    ::fstat(fd, &st);
    void* map = ::mmap(nullptr, static_cast<std::size_t>(st.st_size), PROT_READ, MAP_SHARED, fd, 0);
    const auto* s = reinterpret_cast<const std::uint16_t*>(static_cast<const char*>(map) + offset);
    std::uint64_t sum = 0;
    const std::size_t n = static_cast<std::size_t>(w) * h;
    for (std::size_t i = 0; i < n; ++i)
        sum += s[i];
    ::munmap(map, static_cast<std::size_t>(st.st_size));
    ::close(fd);
    return sum;
}

double numpyMpixels(const std::string& path, std::uint32_t offset, int w, int h)
{
    const std::string script =
        "import numpy as np, time\n"
        "a = np.memmap('" +
        path + "', dtype='<u2', mode='r', offset=" + std::to_string(offset) + ", shape=(" +
        std::to_string(h) + "," + std::to_string(w) +
        "))\n"
        "a.sum(dtype=np.uint64)\n"
        "t = time.perf_counter(); s = a.sum(dtype=np.uint64); t = time.perf_counter() - t\n"
        "print(a.size / t / 1e6)\n";
    FILE* pipe = ::popen(("/usr/bin/python3 -c \"" + script + "\" 2>/dev/null").c_str(), "r");
    if (!pipe)
        return 0;
    double v = 0;
    if (std::fscanf(pipe, "%lf", &v) != 1)
        v = 0;
    ::pclose(pipe);
    return v;
}

void run(int w, int h, const std::filesystem::path& folder)
{
    const std::uint16_t bits = 16;
    const std::string path =
        (folder / ("bench_" + std::to_string(w) + "x" + std::to_string(h) + ".gel")).string();
    double writeMBs = 0;
    {
        MemImg source(w, h, &bits, 1, 1);
        auto* s = static_cast<std::uint16_t*>(source.getpvMemData());
        for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
            s[i] = static_cast<std::uint16_t>((i * 2654435761u) >> 20);
        const auto t = Clock::now();
        if (!source.WriteToFile(path, 0, 0, w, h, 0)) {
            std::printf("cannot write %s\n", path.c_str());
            return;
        }
        writeMBs = 2.0 * w * h / seconds(t) / 1e6;
    }
    TiffImg image(path.c_str(), 1);
    if (image.getError() != 0) {
        std::printf("cannot open %s\n", path.c_str());
        return;
    }
    ImgInfo info;
    image.getImgInfo(info);
    const double mpix = static_cast<double>(w) * h / 1e6;

    volumePlain(path, info.firstStripOffset, w, h); // warm the page cache
    auto t = Clock::now();
    const std::uint64_t plain = volumePlain(path, info.firstStripOffset, w, h);
    const double plainRate = mpix / seconds(t);
    t = Clock::now();
    const std::uint64_t cached = volumeThroughCache(image);
    const double cacheRate = mpix / seconds(t);
    const double numpyRate = numpyMpixels(path, info.firstStripOffset, w, h);

    std::printf("input %dx%d 16-bit gel (%.1f Mpixel)\n", w, h, mpix);
    std::printf("  volume through ImageTransport + raw strip cache: %8.1f Mpixel/s%s\n", cacheRate,
                cached == plain ? "" : "  (SUM DIFFERS)");
    std::printf("  peer: plain loop over the mapped file:            %8.1f Mpixel/s  (ratio %.2f)\n",
                plainRate, cacheRate / plainRate);
    if (numpyRate > 0)
        std::printf("  peer: numpy sum over np.memmap:                   %8.1f Mpixel/s  (ratio %.2f)\n",
                    numpyRate, cacheRate / numpyRate);

    t = Clock::now();
    std::int32_t low = 0, high = 0;
    image.lGetMinMaxDataValue(low, high);
    const double histRate = mpix / seconds(t);
    std::printf("  AutoScaleImage histogram pass:                    %8.1f Mpixel/s  (%.2fx slower than the "
                "plain loop)\n",
                histRate, plainRate / histRate);

    ImageTransport transport;
    transport.Init(&image);
    CRect all{0, 0, w, h};
    DiscardImage raw(all, 2, &transport, 200000, 0, 0);
    for (double skip : {1.0, 4.0}) {
        DiscardImage display;
        display.vSetPrivilegeLevel(1);
        CRect d = raw.GetDataRect();
        display.Create(d, 1, &raw, 200000, 1, 0);
        display.vSetHighLowValue(high, low);
        display.vSetSkipFactor(skip, skip);
        const int rows = std::min(800, display.GetDataRect().Height());
        const auto view = Clock::now();
        std::uint64_t touch = 0;
        for (int y = 0; y < rows; ++y) {
            const auto* line = static_cast<const std::uint8_t*>(display.pvGetLinePtr(y, 0));
            touch += line[std::min(999, display.iGetOriginalWidth() - 1)];
            noteFilled();
        }
        std::printf("  display cache of a 1000 x 800 view at skip %.0f:   %8.1f ms (%llu)\n", skip,
                    seconds(view) * 1000, static_cast<unsigned long long>(touch % 10));
    }
    std::printf("  WriteToFile:                                      %8.1f MB/s\n", writeMBs);
    std::filesystem::remove(path);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::pair<int, int>> sizes;
    if (argc > 1) {
        int w = 0, h = 0;
        if (std::sscanf(argv[1], "%dx%d", &w, &h) != 2 || w <= 0 || h <= 0) {
            std::fprintf(stderr, "usage: bench_imag [WxH]\n");
            return 2;
        }
        sizes.emplace_back(w, h);
    } else {
        sizes = {{5000, 10000}, {2000, 4000}};
    }
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    for (auto [w, h] : sizes)
        run(w, h, folder);
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    std::printf("peak RSS %.1f MB; strip table high-water mark %.1f MB\n", usage.ru_maxrss / 1024.0,
                highWater / 1e6);
    return 0;
}
