// BenchImag.cpp -- bench_imag [WxH] [--rounds N]: the pixel access of the image library beside numpy.
//
// Every contender reads a mapping of the same gel file that it has already read whole once (warm):
// the quantitation engine's whole-image volume, asked for volumes alone as a report of volumes asks,
// beside numpy doing the same work over np.memmap in its own process (each row summed in 32 bits,
// its fastest fair form), and the engine's full row of the same rectangle (volume, extremes and
// their positions, median, mean, deviation, centroid, the above-background figures) beside numpy's
// full row (bench/blotara/quant_peer.py's, one read of the values and numpy's reductions); then
// what the engine stands on: the volume through
// ImageTransport and the raw strip cache and a plain loop over the very mapping the image holds. Warm
// figures are CPU time, the median of the rounds, on both sides. A cold figure, after
// posix_fadvise(DONTNEED) drops the file from the page cache, is printed apart on the wall clock
// (both sides), since a cold pass waits for the disk.
// Then the histogram pass of the automatic range, and the display cache of a 1000 x 800 view at
// each zoom step the program offers (skip 1, 2, 1/0.3 and 4) with the memory it takes. Each figure
// is the median of N rounds (default 5); the lines with a ratio give the goal and whether it is met.
#include <benchpeer/CpuClock.h>
#include <drawobj/MPolyline.h>
#include <imag/DiscardImage.h>
#include <imag/TiffImg.h>
#include <quant/QntCoordinator.h>

#include <sys/mman.h>
#include <sys/resource.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

namespace {

using Clock = std::chrono::steady_clock;
using benchpeer::processCpuMs;

int g_rounds = 5;
int g_goals = 0;
int g_met = 0;

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

/// CPU seconds since a processCpuMs() reading: the clock of every warm figure, ours and numpy's.
double cpuSeconds(double sinceMs)
{
    return (processCpuMs() - sinceMs) / 1e3;
}

using benchpeer::median;

long faultsSoFar()
{
    rusage usage{};
    ::getrusage(RUSAGE_SELF, &usage);
    return usage.ru_minflt + usage.ru_majflt;
}

/// One field of /proc/self/status in bytes (VmRSS, VmHWM), 0 when absent.
std::uint64_t statusBytes(const char* field)
{
    std::ifstream in("/proc/self/status");
    std::string line;
    const std::size_t n = std::strlen(field);
    while (std::getline(in, line))
        if (line.compare(0, n, field) == 0 && line.size() > n && line[n] == ':')
            return std::strtoull(line.c_str() + n + 1, nullptr, 10) * 1024;
    return 0;
}

/// Starts a new peak of the resident set (VmHWM); false where the kernel does not allow it.
bool resetPeakRss()
{
    std::ofstream out("/proc/self/clear_refs");
    out << "5";
    out.flush();
    return static_cast<bool>(out);
}

const char* verdict(bool met)
{
    ++g_goals;
    g_met += met ? 1 : 0;
    return met ? "met" : "NOT met";
}

/// A caller's volume: each row summed in 32 bits (a row of 65,537 samples cannot overflow it), the
/// rows in 64 bits.
std::uint64_t sumRow(const std::uint16_t* row, int w)
{
    std::uint32_t s = 0;
    for (int x = 0; x < w; ++x)
        s += row[x];
    return s;
}

std::uint64_t volumeThroughCache(TiffImg& image, std::uint64_t& stripHighWater)
{
    ImageTransport transport;
    transport.Init(&image);
    CRect all{0, 0, image.getWidth(), image.getHeight()};
    DiscardImage raw(all, 2, &transport, 200000, 0, 0);
    std::uint64_t sum = 0;
    const int w = image.getWidth();
    for (int y = 0; y < image.getHeight(); ++y) {
        sum += sumRow(static_cast<const std::uint16_t*>(raw.pvGetLinePtr(y, 0)), w);
        stripHighWater = std::max<std::uint64_t>(stripHighWater, DiscardImage::FilledMemory());
    }
    return sum;
}

std::uint64_t volumePlain(const std::uint16_t* samples, int w, int h)
{
    std::uint64_t sum = 0;
    for (int y = 0; y < h; ++y)
        sum += sumRow(samples + static_cast<std::size_t>(y) * w, w);
    return sum;
}

/// The quantitation engine's volume of a rectangle over the whole image, as the program measures one
/// for a report that asks `measures`.
std::uint64_t engineVolume(QntCoordinator& engine, Img& image, QntMeasures measures)
{
    const int w = image.getWidth(), h = image.getHeight();
    CPoint corners[4] = {{0, 0}, {w, 0}, {w, h}, {0, h}};
    PointList list;
    for (CPoint& p : corners)
        list.push_back(&p);
    MPolygon whole(list);
    CBgCorrectionSettings none;
    none.method = 0;
    QntRef<VBlob> blob = engine.quantifyObject(&whole, &none, &image, measures);
    return blob ? static_cast<std::uint64_t>(std::llround(blob->volume)) : 0;
}

/// Drops the file's pages from the page cache (none may be mapped) and returns the fraction of
/// them still resident afterwards, as mincore sees it.
double dropFromPageCache(const std::string& path)
{
    const int fd = ::open(path.c_str(), O_RDONLY);
    if (fd < 0)
        return 1;
    ::fdatasync(fd); // dirty pages cannot be dropped
    ::posix_fadvise(fd, 0, 0, POSIX_FADV_DONTNEED);
    const off_t size = ::lseek(fd, 0, SEEK_END);
    double resident = 1;
    if (void* map = ::mmap(nullptr, static_cast<std::size_t>(size), PROT_READ, MAP_SHARED, fd, 0);
        map != MAP_FAILED) {
        const long page = ::sysconf(_SC_PAGESIZE);
        std::vector<unsigned char> in((static_cast<std::size_t>(size) + page - 1) / page);
        if (::mincore(map, static_cast<std::size_t>(size), in.data()) == 0)
            resident = static_cast<double>(std::count_if(in.begin(), in.end(),
                                                         [](unsigned char c) { return (c & 1) != 0; })) /
                       static_cast<double>(in.size());
        ::munmap(map, static_cast<std::size_t>(size));
    }
    ::close(fd);
    return resident;
}

struct NumpyFigures {
    double mpixels = 0; // per second; 0 when numpy did not run
    std::uint64_t sum = 0;
};

/// numpy's sum over np.memmap of the samples: warm (the median of the rounds after one pass over
/// the mapping) or cold (one pass after dropping the file from the page cache). With `fullRow`, the
/// warm full row of quant_peer.py instead, whose first figure is the sum.
NumpyFigures numpySum(const std::string& path, std::uint32_t offset, int w, int h, bool cold,
                      bool fullRow = false)
{
    const std::string map = "a = np.memmap('" + path +
                            "', dtype='<u2', mode='r', offset=" + std::to_string(offset) + ", shape=(" +
                            std::to_string(h) + "," + std::to_string(w) + "))\n";
    // The same work as ours: each row summed in 32 bits, the rows in 64; numpy's fastest fair form
    // (summing every sample widened to 64 bits costs it about half again).
    const std::string rowSums = fullRow ? "s = band_row(a, 0, 0, np.arange(a.shape[1], dtype=np.float64), "
                                          "np.arange(a.shape[0], dtype=np.float64))[0]"
                                        : "s = a.sum(axis=1, dtype=np.uint32).sum(dtype=np.uint64)";
    const std::string warm = map + rowSums +
                             "\n"
                             "times = []\n"
                             "for r in range(" +
                             std::to_string(g_rounds) +
                             "):\n"
                             "    t = time.process_time(); " +
                             rowSums +
                             "\n"
                             "    times.append(time.process_time() - t)\n"
                             "print(a.size / statistics.median(times) / 1e6, int(s))\n";
    // The cold figure times the first pass itself, mapping included.
    const std::string first = "fd = os.open('" + path +
                              "', os.O_RDONLY); os.fdatasync(fd)\n"
                              "os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED); os.close(fd)\n"
                              "t = time.perf_counter()\n" +
                              map +
                              "s = a.sum(axis=1, dtype=np.uint32).sum(dtype=np.uint64); "
                              "t = time.perf_counter() - t\n"
                              "print(a.size / t / 1e6, int(s))\n";
    const std::string script = "import numpy as np, os, sys, time, statistics\n"
                               "sys.path.insert(0, '" QUANT_PEER_DIR "')\n"
                               "from quant_peer import band_row\n" +
                               (cold ? first : warm);
    NumpyFigures f;
    FILE* pipe = ::popen(("/usr/bin/python3 -c \"" + script + "\" 2>/dev/null").c_str(), "r");
    if (!pipe)
        return f;
    unsigned long long sum = 0;
    if (std::fscanf(pipe, "%lf %llu", &f.mpixels, &sum) != 2)
        f.mpixels = 0;
    f.sum = sum;
    ::pclose(pipe);
    return f;
}

struct ViewFigures {
    double ms = 0;
    std::uint64_t stripHighWater = 0; // bytes the strip table held at most during the pass
    std::uint64_t rssGrowth = 0; // peak resident set during the pass less the one before it
    bool rssMeasured = false;
};

/// The display cache of a 1000 x 800 view at the top left of the image, at one zoom step: a
/// fresh display cache over the raw cache, 800 display rows fetched and their first 1000 values
/// read, as a paint does.
ViewFigures paintView(DiscardImage& raw, std::int32_t high, std::int32_t low, double skip,
                      std::uint64_t& touch)
{
    ViewFigures f;
    std::vector<double> times;
    for (int round = 0; round < g_rounds; ++round) {
        raw.vReload();
        const std::uint64_t rssBefore = statusBytes("VmRSS");
        const bool peakReset = resetPeakRss();
        const auto t = Clock::now();
        {
            DiscardImage display;
            display.vSetPrivilegeLevel(1);
            CRect d = raw.GetDataRect();
            display.Create(d, 1, &raw, 200000, 1, 0);
            display.vSetHighLowValue(high, low);
            display.vSetSkipFactor(skip, skip);
            const int rows = std::min(800, display.GetDataRect().Height());
            const int columns = std::min(1000, display.iGetOriginalWidth());
            for (int y = 0; y < rows; ++y) {
                const auto* line = static_cast<const std::uint8_t*>(display.pvGetLinePtr(y, 0));
                for (int x = 0; x < columns; x += 64)
                    touch += line[x];
                f.stripHighWater = std::max<std::uint64_t>(f.stripHighWater, DiscardImage::FilledMemory());
            }
            times.push_back(seconds(t));
        }
        if (peakReset) {
            const std::uint64_t peak = statusBytes("VmHWM");
            f.rssGrowth = std::max(f.rssGrowth, peak > rssBefore ? peak - rssBefore : 0);
            f.rssMeasured = true;
        }
    }
    f.ms = median(times) * 1000;
    return f;
}

// The gel of w x h 16-bit samples written to `path`; its rate in MB/s, or nothing when it cannot be
// written.
std::optional<double> writeGel(const std::string& path, int w, int h)
{
    const std::uint16_t bits = 16;
    MemImg source(w, h, &bits, 1, 1);
    auto* s = static_cast<std::uint16_t*>(source.getpvMemData());
    for (std::size_t i = 0; i < static_cast<std::size_t>(w) * h; ++i)
        s[i] = static_cast<std::uint16_t>((i * 2654435761u) >> 20);
    const auto t = Clock::now();
    if (!source.WriteToFile(path, 0, 0, w, h, 0)) {
        std::printf("cannot write %s\n", path.c_str());
        return std::nullopt;
    }
    return 2.0 * w * h / seconds(t) / 1e6;
}

// The rates of each round's warm passes, and whether every pass summed what the plain loop sums.
struct WarmRates {
    std::vector<double> engineRates, rowRates, plainRates, cacheRates, viewRates, histRates, freshRates;
    std::vector<double> plainFaults, cacheFaults, freshFaults;
    std::uint64_t stripHighWater = 0;
    bool sumsAgree = true;
};

// Each round: the engine's volumes and full rows, the plain loop, the raw strip cache with and
// without a painted view's strips, the histogram pass and a fresh mapping.
void timeWarmPasses(const std::string& path, TiffImg& image, DiscardImage& shown, std::uint64_t expected,
                    int w, int h, std::int32_t& low, std::int32_t& high, WarmRates& r)
{
    const double mpix = static_cast<double>(w) * h / 1e6;
    const auto* samples = static_cast<const std::uint16_t*>(image.getpvMemData());
    auto& [engineRates, rowRates, plainRates, cacheRates, viewRates, histRates, freshRates, plainFaults,
           cacheFaults, freshFaults, stripHighWater, sumsAgree] = r;
    QntCoordinator engine;
    for (int round = 0; round < g_rounds; ++round) {
        double t = processCpuMs();
        sumsAgree = engineVolume(engine, image, QntMeasures::volumes) == expected && sumsAgree;
        engineRates.push_back(mpix / cpuSeconds(t));
        t = processCpuMs();
        sumsAgree = engineVolume(engine, image, QntMeasures::all) == expected && sumsAgree;
        rowRates.push_back(mpix / cpuSeconds(t));
        long faults = faultsSoFar();
        t = processCpuMs();
        sumsAgree = volumePlain(samples, w, h) == expected && sumsAgree;
        plainRates.push_back(mpix / cpuSeconds(t));
        plainFaults.push_back(static_cast<double>(faultsSoFar() - faults));
        faults = faultsSoFar();
        t = processCpuMs();
        sumsAgree = volumeThroughCache(image, stripHighWater) == expected && sumsAgree;
        cacheRates.push_back(mpix / cpuSeconds(t));
        cacheFaults.push_back(static_cast<double>(faultsSoFar() - faults));
        for (int y = 0; y < std::min(800, h); ++y)
            shown.pvGetLinePtr(y, 0);
        std::uint64_t ignored = 0;
        t = processCpuMs();
        sumsAgree = volumeThroughCache(image, ignored) == expected && sumsAgree;
        viewRates.push_back(mpix / cpuSeconds(t));
        shown.vReload();
        t = processCpuMs();
        image.lGetMinMaxDataValue(low, high);
        histRates.push_back(mpix / cpuSeconds(t));
        // What a first pass pays: a new mapping of the same cached file faults its pages in.
        TiffImg fresh(path.c_str(), 1);
        faults = faultsSoFar();
        t = processCpuMs();
        sumsAgree = volumeThroughCache(fresh, ignored) == expected && sumsAgree;
        freshRates.push_back(mpix / cpuSeconds(t));
        freshFaults.push_back(static_cast<double>(faultsSoFar() - faults));
    }
}

// The lines of the warm passes against the numpy peers.
void printWarmPasses(const WarmRates& r, const NumpyFigures& numpy, const NumpyFigures& numpyRow)
{
    const auto& [engineRates, rowRates, plainRates, cacheRates, viewRates, histRates, freshRates, plainFaults,
                 cacheFaults, freshFaults, stripHighWater, sumsAgree] = r;
    const double engineRate = median(engineRates);
    const double cacheRate = median(cacheRates);
    const double viewRate = median(viewRates);
    const double plainRate = median(plainRates);
    const double histRate = median(histRates);
    std::printf("  whole-image volume alone, quantitation engine:    %8.1f Mpixel/s%s\n", engineRate,
                sumsAgree ? "" : "  SUMS DIFFER");
    if (numpy.mpixels > 0) {
        const double ratio = engineRate / numpy.mpixels;
        std::printf(
            "  peer: numpy over np.memmap, rows summed in 32 bits: %6.1f Mpixel/s  ratio %.2f, goal >= "
            "0.50: %s\n",
            numpy.mpixels, ratio, verdict(ratio >= 0.5));
    } else {
        std::printf("  peer: numpy not available\n");
    }
    const double rowRate = median(rowRates);
    std::printf("  whole-image full row, quantitation engine:        %8.1f Mpixel/s\n", rowRate);
    if (numpyRow.mpixels > 0)
        std::printf(
            "  peer: numpy's full row over np.memmap:            %8.1f Mpixel/s  ratio %.2f, no goal\n",
            numpyRow.mpixels, rowRate / numpyRow.mpixels);
    std::printf("  volume through ImageTransport + raw strip cache:  %8.1f Mpixel/s  (%.0f page faults a "
                "pass; no goal)\n",
                cacheRate, median(cacheFaults));
    std::printf("  the same with a painted view's strips in the table: %6.1f Mpixel/s  (no goal)\n",
                viewRate);
    std::printf("  the same on a new mapping of the cached file:     %8.1f Mpixel/s  (%.0f page faults a "
                "pass; no goal)\n",
                median(freshRates), median(freshFaults));
    std::printf("  plain loop over the image's own mapping, warm:    %8.1f Mpixel/s  (%.0f page faults a "
                "pass; the cache runs at %.2f of it)\n",
                plainRate, median(plainFaults), cacheRate / plainRate);
    std::printf("  AutoScaleImage histogram pass:                    %8.1f Mpixel/s  volume/histogram "
                "%.2f, goal <= 2: %s\n",
                histRate, cacheRate / histRate, verdict(cacheRate / histRate <= 2.0));
    std::printf("  strip table high-water mark of the volume pass:   %8.2f MB\n", stripHighWater / 1e6);
}

// The display cache of a 1000 x 800 view at each zoom step, with its resident growth.
void paintViews(TiffImg& image, CRect all, std::int32_t high, std::int32_t low)
{
    ImageTransport transport;
    transport.Init(&image);
    DiscardImage raw(all, 2, &transport, 200000, 0, 0);
    std::uint64_t touch = 0;
    const double viewBytes = 1000.0 * 800.0;
    for (double skip : {1.0, 2.0, 1 / 0.3, 4.0}) {
        const ViewFigures v = paintView(raw, high, low, skip, touch);
        std::printf("  display cache of a 1000 x 800 view at skip %4.2f:  %8.2f ms, goal <= 16 ms: %s\n",
                    skip, v.ms, verdict(v.ms <= 16.0));
        if (v.rssMeasured) {
            const double limit = 2 * viewBytes + static_cast<double>(v.stripHighWater);
            std::printf("      peak RSS growth %.2f MB, goal < 2 x view (%.2f MB) + strip table (%.2f MB) = "
                        "%.2f MB: %s\n",
                        v.rssGrowth / 1e6, 2 * viewBytes / 1e6, v.stripHighWater / 1e6, limit / 1e6,
                        verdict(static_cast<double>(v.rssGrowth) < limit));
        } else {
            std::printf("      peak RSS growth not measured (cannot reset the peak)\n");
        }
    }
    if (touch == 1)
        std::printf("\n"); // keeps the display reads
}

// The warm passes over a mapping of the file, timed and printed; the offset of its samples, or
// nothing when it cannot be opened.
std::optional<std::uint32_t> warmPasses(const std::string& path, int w, int h)
{
    TiffImg image(path.c_str(), 1);
    const auto* samples = static_cast<const std::uint16_t*>(image.getpvMemData());
    if (image.getError() != 0 || !samples) {
        std::printf("cannot open %s\n", path.c_str());
        return std::nullopt;
    }
    ImgInfo info;
    image.getImgInfo(info);
    const std::uint32_t offset = info.firstStripOffset;
    const NumpyFigures numpy = numpySum(path, offset, w, h, false);
    const NumpyFigures numpyRow = numpySum(path, offset, w, h, false, true);

    // The image's own mapping read whole once: every contender starts from mapped pages.
    const std::uint64_t expected = volumePlain(samples, w, h);
    std::int32_t low = 0, high = 0;
    image.lGetMinMaxDataValue(low, high);
    // As in the program, where the painted view's display strips stay in the strip table while
    // the quantitation reads: a 1000 x 800 view painted at skip 1 and kept.
    ImageTransport shownSource;
    shownSource.Init(&image);
    CRect all{0, 0, w, h};
    DiscardImage shownRaw(all, 2, &shownSource, 200000, 0, 0);
    DiscardImage shown;
    shown.vSetPrivilegeLevel(1);
    CRect shownRect = shownRaw.GetDataRect();
    shown.Create(shownRect, 1, &shownRaw, 200000, 1, 0);
    shown.vSetHighLowValue(high, low);

    WarmRates rates;
    rates.sumsAgree =
        (numpy.mpixels <= 0 || numpy.sum == expected) && (numpyRow.mpixels <= 0 || numpyRow.sum == expected);
    timeWarmPasses(path, image, shown, expected, w, h, low, high, rates);
    printWarmPasses(rates, numpy, numpyRow);
    paintViews(image, all, high, low);
    return offset;
}

// Cold: no mapping of the file is left; its pages are dropped before each contender's pass.
void coldPasses(const std::string& path, std::uint32_t offset, int w, int h)
{
    const double mpix = static_cast<double>(w) * h / 1e6;
    const double resident = dropFromPageCache(path);
    double coldRate = 0;
    {
        const auto t = Clock::now();
        TiffImg image(path.c_str(), 1);
        std::uint64_t ignored = 0;
        volumeThroughCache(image, ignored);
        coldRate = mpix / seconds(t);
    }
    const NumpyFigures numpyCold = numpySum(path, offset, w, h, true);
    std::printf("  cold (file dropped from the page cache, %.0f%% left): ours %.1f Mpixel/s", resident * 100,
                coldRate);
    if (numpyCold.mpixels > 0)
        std::printf(", numpy %.1f Mpixel/s (ratio %.2f, no goal)\n", numpyCold.mpixels,
                    coldRate / numpyCold.mpixels);
    else
        std::printf("\n");
}

void run(int w, int h, const std::filesystem::path& folder)
{
    const std::string path =
        (folder / ("bench_" + std::to_string(w) + "x" + std::to_string(h) + ".gel")).string();
    const std::optional<double> writeMBs = writeGel(path, w, h);
    if (!writeMBs)
        return;
    const double mpix = static_cast<double>(w) * h / 1e6;
    std::printf("input %dx%d 16-bit gel (%.1f Mpixel, %.0f MB), median of %d rounds\n", w, h, mpix,
                2.0 * w * h / 1e6, g_rounds);
    const std::optional<std::uint32_t> offset = warmPasses(path, w, h);
    if (!offset)
        return;
    coldPasses(path, *offset, w, h);
    std::printf("  WriteToFile (no peer):                            %8.1f MB/s\n", *writeMBs);
    std::filesystem::remove(path);
}

} // namespace

int main(int argc, char** argv)
{
    std::vector<std::pair<int, int>> sizes;
    for (int i = 1; i < argc; ++i) {
        int w = 0, h = 0;
        if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            g_rounds = std::max(1, std::atoi(argv[++i]));
        } else if (std::sscanf(argv[i], "%dx%d", &w, &h) == 2 && w > 0 && h > 0) {
            sizes.emplace_back(w, h);
        } else {
            std::fprintf(stderr, "usage: bench_imag [WxH] [--rounds N]\n");
            return 2;
        }
    }
    if (sizes.empty())
        sizes = {{5000, 10000}, {2000, 4000}};
    double load[3] = {};
    if (::getloadavg(load, 3) > 0)
        std::printf("load average %.1f %.1f %.1f\n", load[0], load[1], load[2]);
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    for (auto [w, h] : sizes)
        run(w, h, folder);
    std::printf("goals met: %d of %d\n", g_met, g_goals);
    return 0;
}
