// BenchImag.cpp -- bench_imag [WxH] [--rounds N]: the pixel access of the image library beside numpy.
//
// Every contender reads a mapping of the same gel file that it has already read whole once (warm):
// the quantitation engine's whole-image volume, asked for volumes alone as a report of volumes asks,
// beside numpy doing the same work over np.memmap in its own process (each row summed in 32 bits,
// its fastest fair form), and the engine's full row of the same rectangle (volume, extremes and
// their positions, median, mean, deviation, centroid, the above-background figures) beside numpy's
// full row (bench/blotara/quant_peer.py's: one contiguous copy, numpy's reductions and float64
// dots); numpy's rounds (imag_peer.py, kept running) take turns with ours, one round each; then
// what the engine stands on: the volume through
// ImageTransport and the raw strip cache and a plain loop over the very mapping the image holds. Warm
// figures are CPU time, the median of the rounds, on both sides. A cold figure, after
// posix_fadvise(DONTNEED) drops the file from the page cache, is printed apart on the wall clock
// (both sides), since a cold pass waits for the disk.
// Then the histogram pass of the automatic range, and the display cache of a 1000 x 800 view at
// each zoom step the program offers (skip 1, 2, 1/0.3 and 4) with the memory it takes. Each figure
// is the median of N rounds (default 5); the lines with a ratio give the goal and whether it is met.
#include <benchpeer/CpuClock.h>
#include <benchpeer/PeerProcess.h>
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

/// numpy's cold sum over np.memmap of the samples: one pass after dropping the file from the page
/// cache, each row summed in 32 bits and the rows in 64 (the warm rounds take turns with ours
/// through imag_peer.py instead).
NumpyFigures numpyColdSum(const std::string& path, std::uint32_t offset, int w, int h)
{
    const std::string map = "a = np.memmap('" + path +
                            "', dtype='<u2', mode='r', offset=" + std::to_string(offset) + ", shape=(" +
                            std::to_string(h) + "," + std::to_string(w) + "))\n";
    // The cold figure times the first pass itself, mapping included.
    const std::string first = "fd = os.open('" + path +
                              "', os.O_RDONLY); os.fdatasync(fd)\n"
                              "os.posix_fadvise(fd, 0, 0, os.POSIX_FADV_DONTNEED); os.close(fd)\n"
                              "t = time.perf_counter()\n" +
                              map +
                              "s = a.sum(axis=1, dtype=np.uint32).sum(dtype=np.uint64); "
                              "t = time.perf_counter() - t\n"
                              "print(a.size / t / 1e6, int(s))\n";
    const std::string script = "import numpy as np, os, time\n" + first;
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

// Each round's figures of the warm passes, ours and numpy's, and whether every pass summed what the
// plain loop sums.
struct WarmRounds {
    std::vector<double> engineRates, rowRates, plainRates, cacheRates, viewRates, histRates, freshRates;
    std::vector<double> plainFaults, cacheFaults, freshFaults;
    std::vector<double> numpyMs, numpyRowMs;
    std::uint64_t stripHighWater = 0;
    bool sumsAgree = true;
};

// Each round: the engine's volumes and full rows, each followed by numpy's turn, the plain loop, the
// raw strip cache with and without a painted view's strips, the histogram pass and a fresh mapping.
void timeWarmRounds(const std::string& path, TiffImg& image, DiscardImage& shown,
                    benchpeer::PeerProcess& peer, std::uint64_t expected, int w, int h, std::int32_t& low,
                    std::int32_t& high, WarmRounds& r)
{
    const auto* samples = static_cast<const std::uint16_t*>(image.getpvMemData());
    const double mpix = static_cast<double>(w) * h / 1e6;
    QntCoordinator engine;
    for (int round = 0; round < g_rounds; ++round) {
        double t = processCpuMs();
        r.sumsAgree = engineVolume(engine, image, QntMeasures::volumes) == expected && r.sumsAgree;
        r.engineRates.push_back(mpix / cpuSeconds(t));
        r.numpyMs.push_back(peer.askMs("round volume"));
        t = processCpuMs();
        r.sumsAgree = engineVolume(engine, image, QntMeasures::all) == expected && r.sumsAgree;
        r.rowRates.push_back(mpix / cpuSeconds(t));
        r.numpyRowMs.push_back(peer.askMs("round row"));
        long faults = faultsSoFar();
        t = processCpuMs();
        r.sumsAgree = volumePlain(samples, w, h) == expected && r.sumsAgree;
        r.plainRates.push_back(mpix / cpuSeconds(t));
        r.plainFaults.push_back(static_cast<double>(faultsSoFar() - faults));
        faults = faultsSoFar();
        t = processCpuMs();
        r.sumsAgree = volumeThroughCache(image, r.stripHighWater) == expected && r.sumsAgree;
        r.cacheRates.push_back(mpix / cpuSeconds(t));
        r.cacheFaults.push_back(static_cast<double>(faultsSoFar() - faults));
        for (int y = 0; y < std::min(800, h); ++y)
            shown.pvGetLinePtr(y, 0);
        std::uint64_t ignored = 0;
        t = processCpuMs();
        r.sumsAgree = volumeThroughCache(image, ignored) == expected && r.sumsAgree;
        r.viewRates.push_back(mpix / cpuSeconds(t));
        shown.vReload();
        t = processCpuMs();
        image.lGetMinMaxDataValue(low, high);
        r.histRates.push_back(mpix / cpuSeconds(t));
        // What a first pass pays: a new mapping of the same cached file faults its pages in.
        TiffImg fresh(path.c_str(), 1);
        faults = faultsSoFar();
        t = processCpuMs();
        r.sumsAgree = volumeThroughCache(fresh, ignored) == expected && r.sumsAgree;
        r.freshRates.push_back(mpix / cpuSeconds(t));
        r.freshFaults.push_back(static_cast<double>(faultsSoFar() - faults));
    }
}

// numpy's medians from its turns, when every turn answered, with its sums checked against ours.
void readNumpyTurns(benchpeer::PeerProcess& peer, bool peerRan, double mpix, std::uint64_t expected,
                    WarmRounds& r, NumpyFigures& numpy, NumpyFigures& numpyRow)
{
    for (double ms : r.numpyMs)
        peerRan = peerRan && ms > 0;
    for (double ms : r.numpyRowMs)
        peerRan = peerRan && ms > 0;
    if (!peerRan)
        return;
    numpy.mpixels = mpix / (median(r.numpyMs) / 1e3);
    numpyRow.mpixels = mpix / (median(r.numpyRowMs) / 1e3);
    numpy.sum = std::strtoull(peer.ask("sum volume").c_str(), nullptr, 10);
    numpyRow.sum = std::strtoull(peer.ask("sum row").c_str(), nullptr, 10);
    r.sumsAgree = r.sumsAgree && numpy.sum == expected && numpyRow.sum == expected;
}

void printWarmRounds(const WarmRounds& r, const NumpyFigures& numpy, const NumpyFigures& numpyRow)
{
    const double engineRate = median(r.engineRates);
    const double cacheRate = median(r.cacheRates);
    const double viewRate = median(r.viewRates);
    const double plainRate = median(r.plainRates);
    const double histRate = median(r.histRates);
    std::printf("  whole-image volume alone, quantitation engine:    %8.1f Mpixel/s%s\n", engineRate,
                r.sumsAgree ? "" : "  SUMS DIFFER");
    if (numpy.mpixels > 0) {
        const double ratio = engineRate / numpy.mpixels;
        std::printf(
            "  peer: numpy over np.memmap, rows summed in 32 bits: %6.1f Mpixel/s  ratio %.2f, goal >= "
            "0.50: %s\n",
            numpy.mpixels, ratio, verdict(ratio >= 0.5));
    } else {
        std::printf("  peer: numpy not available\n");
    }
    const double rowRate = median(r.rowRates);
    std::printf("  whole-image full row, quantitation engine:        %8.1f Mpixel/s\n", rowRate);
    if (numpyRow.mpixels > 0)
        std::printf(
            "  peer: numpy's full row over np.memmap:            %8.1f Mpixel/s  ratio %.2f, no goal\n",
            numpyRow.mpixels, rowRate / numpyRow.mpixels);
    std::printf("  volume through ImageTransport + raw strip cache:  %8.1f Mpixel/s  (%.0f page faults a "
                "pass; no goal)\n",
                cacheRate, median(r.cacheFaults));
    std::printf("  the same with a painted view's strips in the table: %6.1f Mpixel/s  (no goal)\n",
                viewRate);
    std::printf("  the same on a new mapping of the cached file:     %8.1f Mpixel/s  (%.0f page faults a "
                "pass; no goal)\n",
                median(r.freshRates), median(r.freshFaults));
    std::printf("  plain loop over the image's own mapping, warm:    %8.1f Mpixel/s  (%.0f page faults a "
                "pass; the cache runs at %.2f of it)\n",
                plainRate, median(r.plainFaults), cacheRate / plainRate);
    std::printf("  AutoScaleImage histogram pass:                    %8.1f Mpixel/s  volume/histogram "
                "%.2f, goal <= 2: %s\n",
                histRate, cacheRate / histRate, verdict(cacheRate / histRate <= 2.0));
    std::printf("  strip table high-water mark of the volume pass:   %8.2f MB\n", r.stripHighWater / 1e6);
}

// A 1000 x 800 view's display cache painted at four zooms: its time and its memory.
void printDisplayCaches(TiffImg& image, int w, int h, std::int32_t high, std::int32_t low)
{
    ImageTransport transport;
    transport.Init(&image);
    CRect all{0, 0, w, h};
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

// The warm figures over the image's own mapping; the offset of its samples in the file, or nothing
// when the file cannot be opened.
std::optional<std::uint32_t> runWarm(const std::string& path, int w, int h)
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
    // numpy's rounds take turns with ours: its process maps the file and reads it whole first.
    benchpeer::PeerProcess peer(
        "/usr/bin/python3", {IMAG_PEER, path, std::to_string(offset), std::to_string(w), std::to_string(h)});
    const bool peerRan = peer.askMs("round volume") >= 0 && peer.askMs("round row") >= 0;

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

    WarmRounds rounds;
    timeWarmRounds(path, image, shown, peer, expected, w, h, low, high, rounds);
    NumpyFigures numpy, numpyRow;
    readNumpyTurns(peer, peerRan, static_cast<double>(w) * h / 1e6, expected, rounds, numpy, numpyRow);
    printWarmRounds(rounds, numpy, numpyRow);
    printDisplayCaches(image, w, h, high, low);
    return offset;
}

// Cold: no mapping of the file is left; its pages are dropped before each contender's pass.
void runCold(const std::string& path, std::uint32_t offset, int w, int h)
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
    const NumpyFigures numpyCold = numpyColdSum(path, offset, w, h);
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
    std::printf("input %dx%d 16-bit gel (%.1f Mpixel, %.0f MB), median of %d rounds\n", w, h,
                static_cast<double>(w) * h / 1e6, 2.0 * w * h / 1e6, g_rounds);
    const std::optional<std::uint32_t> offset = runWarm(path, w, h);
    if (!offset)
        return;
    runCold(path, *offset, w, h);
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
