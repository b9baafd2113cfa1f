// BenchQuant.cpp -- bench_quant [--size N] [--objects K] [--bands-size M] [--only bands|objects]: the
// quantitation engine beside numpy on the same pixels.
//
// Clock: CPU time of the work alone on both sides (ours: this process's CPU clock; the peer's:
// time.process_time in its own process, the set-up, masks and outlines made before any timing).
// Statistic: the median of 5 rounds after one untimed warm round each, our rounds and the peer's
// taking turns. Peer: quant_peer.py, numpy at its fastest fair form (each object's values read once
// into one contiguous array and every statistic taken by numpy's reductions and float64 dot
// products; the histogram peak counted per object as the engine counts it; for the volumes alone
// the fastest of its sum forms, among them one column sum per row band and np.add.reduceat at the
// rectangles' edges, which it picks by timing them).
//
// 1. A report's volumes: 96 band rectangles (12 lanes of 8 bands) on an M x M 16-bit gel (default
//    4096), the engine asked for volumes alone beside numpy's sums of the same rectangles (goal: at
//    most 1.0 x numpy's time), then the engine's full row beside numpy's full row (volume, area,
//    extremes and their positions, median, mean, deviation, centroid, the above-background
//    figures; goal: ahead, below 1.0).
// 2. K rectangles and ellipses (default 1000) on an N x N gel (default 4000) with no background,
//    the local median and the histogram peak, full rows on both sides, with the largest volume
//    difference; and one whole-image rectangle's full row.
#include <benchpeer/CpuClock.h>
#include <benchpeer/PeerProcess.h>
#include <quant/QntCoordinator.h>

#include <drawobj/MPolyline.h>
#include <drawobj/MRect.h>

#include <unistd.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr const char* kPeerForm = "numpy at its fastest fair form";

struct Outline {
    std::vector<CPoint> points;
};

void quantifyAll(QntCoordinator& coordinator, Img* gel, const std::vector<Outline>& outlines, int method,
                 std::vector<double>& volumes)
{
    CBgCorrectionSettings settings;
    settings.method = method;
    volumes.clear();
    for (const Outline& o : outlines) {
        std::vector<CPoint> copy = o.points;
        PointList list;
        for (CPoint& p : copy)
            list.push_back(&p);
        MPolygon polygon(list);
        QntRef<VBlob> blob = coordinator.quantifyObject(&polygon, &settings, gel);
        volumes.push_back(blob ? blob->volume : NAN);
    }
}

/// The band rectangles as a report measures them: each one's blob, volumes alone or every figure.
void measureBands(QntCoordinator& coordinator, Img* gel, const std::vector<std::array<int, 4>>& bands,
                  QntMeasures measures, std::vector<double>& volumes)
{
    const CBgCorrectionSettings none;
    volumes.clear();
    for (const auto& b : bands) {
        MRect rect(CPoint(b[0], b[1]), CPoint(b[2], b[3]));
        QntRef<VBlob> blob = coordinator.quantifyObject(&rect, &none, gel, measures);
        volumes.push_back(blob ? blob->volume : NAN);
    }
}

struct Figures {
    double oursMs = 0; // median round
    double peerMs = 0; // median round; negative when the peer failed
};

/// One untimed warm round each, then kRuns rounds taking turns: ours, then the peer's `name`.
Figures takeTurns(benchpeer::PeerProcess& peer, const std::string& name, const std::function<void()>& ours)
{
    ours();
    double failed = peer.askMs("round " + name) < 0 ? 1 : 0;
    std::vector<double> mine, theirs;
    for (int run = 0; run < benchpeer::kRuns; ++run) {
        const double start = benchpeer::processCpuMs();
        ours();
        mine.push_back(benchpeer::processCpuMs() - start);
        const double ms = peer.askMs("round " + name);
        if (ms < 0)
            failed = 1;
        theirs.push_back(ms);
    }
    return {benchpeer::median(mine), failed ? -1 : benchpeer::median(theirs)};
}

/// The peer's results of `name` (one value a line), written on request.
std::vector<double> peerResults(benchpeer::PeerProcess& peer, const std::filesystem::path& work,
                                const std::string& name)
{
    std::vector<double> values;
    if (peer.ask("write " + name) != "ok")
        return values;
    std::ifstream in(work / (name + ".txt"));
    for (double v = 0; in >> v;)
        values.push_back(v);
    return values;
}

double largestDifference(const std::vector<double>& ours, const std::vector<double>& theirs)
{
    if (theirs.size() != ours.size())
        return INFINITY;
    double largest = 0;
    for (std::size_t i = 0; i < ours.size(); ++i)
        largest = std::max(largest, std::fabs(ours[i] - theirs[i]));
    return largest;
}

/// "ours X ms, peer Y ms, ratio ours/peer R" with the goal when there is one.
void printLine(const char* what, const Figures& f, double goal)
{
    if (f.peerMs <= 0) {
        std::printf("%-34s ours %9.2f ms   peer not run\n", what, f.oursMs);
        return;
    }
    const double ratio = f.oursMs / f.peerMs;
    std::printf("%-34s ours %9.2f ms   numpy %9.2f ms   ratio ours/numpy %5.2f", what, f.oursMs, f.peerMs,
                ratio);
    if (goal > 0)
        std::printf("   goal <= %.1f: %s", goal, ratio <= goal ? "met" : "NOT met");
    std::printf("\n");
}

std::vector<std::uint16_t> noiseGel(int size, std::mt19937& rng)
{
    std::vector<std::uint16_t> samples(static_cast<std::size_t>(size) * size);
    std::poisson_distribution<int> noise(400);
    for (std::uint16_t& s : samples)
        s = static_cast<std::uint16_t>(noise(rng));
    return samples;
}

void writeGel(const std::filesystem::path& work, int size, const std::uint16_t* samples)
{
    std::ofstream raw(work / "gel.raw", std::ios::binary);
    const std::uint32_t dims[2] = {static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size)};
    raw.write(reinterpret_cast<const char*>(dims), sizeof dims);
    raw.write(reinterpret_cast<const char*>(samples), static_cast<std::streamsize>(size) * size * 2);
}

/// The band rectangles: their volumes alone, then their full rows.
void benchBands(int size, const std::filesystem::path& work)
{
    const std::uint16_t bits = 16;
    MemImg gel(size, size, &bits, 1, 1);
    std::mt19937 rng(20261217);
    const std::vector<std::uint16_t> noise = noiseGel(size, rng);
    auto* samples = static_cast<std::uint16_t*>(gel.MemData());
    std::copy(noise.begin(), noise.end(), samples);
    // 12 lanes of 8 bands, each band a bright bar in the middle of its rectangle.
    std::vector<std::array<int, 4>> bands;
    const int laneWidth = size / 12, bandHeight = size / 8;
    for (int lane = 0; lane < 12; ++lane)
        for (int band = 0; band < 8; ++band) {
            const int x0 = lane * laneWidth + laneWidth / 8, x1 = (lane + 1) * laneWidth - laneWidth / 8;
            const int y0 = band * bandHeight + bandHeight / 4, y1 = y0 + bandHeight / 3;
            bands.push_back({x0, y0, x1, y1});
            for (int y = y0 + (y1 - y0) / 3; y < y1 - (y1 - y0) / 3; ++y)
                for (int x = x0; x < x1; ++x)
                    samples[static_cast<std::size_t>(y) * size + x] +=
                        static_cast<std::uint16_t>(2000 + 300 * band);
        }
    std::filesystem::create_directories(work);
    writeGel(work, size, samples);
    std::uint64_t pixels = 0;
    {
        std::ofstream text(work / "bands.txt");
        for (const auto& b : bands) {
            text << b[0] << ' ' << b[1] << ' ' << b[2] << ' ' << b[3] << '\n';
            pixels += static_cast<std::uint64_t>(b[2] - b[0]) * (b[3] - b[1]);
        }
    }
    std::printf("1. a report's volumes: %zu band rectangles (%.2f Mpixel in all) on a %d x %d 16-bit gel\n",
                bands.size(), pixels / 1e6, size, size);
    benchpeer::PeerProcess peer("/usr/bin/python3", {CORVEX_BENCH_PEER, work.string()});
    std::printf("   peer: %s\n", peer.ask("form volumes").c_str());
    QntCoordinator coordinator;
    std::vector<double> volumes, rows;
    const Figures alone = takeTurns(
        peer, "volumes", [&] { measureBands(coordinator, &gel, bands, QntMeasures::volumes, volumes); });
    const double volumeDifference = largestDifference(volumes, peerResults(peer, work, "volumes"));
    const Figures full =
        takeTurns(peer, "bandrows", [&] { measureBands(coordinator, &gel, bands, QntMeasures::all, rows); });
    bool same = volumes.size() == rows.size();
    for (std::size_t i = 0; same && i < rows.size(); ++i)
        same = std::memcmp(&volumes[i], &rows[i], sizeof(double)) == 0;
    printLine("   volumes alone", alone, 1.0);
    printLine("   full row (no background)", full, 1.0);
    std::printf("   largest volume difference from numpy %.2f; volumes alone %s the full row's to the bit\n",
                volumeDifference, same ? "equal" : "DIFFER FROM");
}

/// K outlines with three backgrounds, and the whole image, full rows on both sides.
void benchObjects(int size, int count, const std::filesystem::path& work)
{
    const std::uint16_t bits = 16;
    MemImg gel(size, size, &bits, 1, 1);
    std::mt19937 rng(20260203);
    const std::vector<std::uint16_t> noise = noiseGel(size, rng);
    auto* samples = static_cast<std::uint16_t*>(gel.MemData());
    std::copy(noise.begin(), noise.end(), samples);
    std::vector<Outline> outlines;
    std::uniform_int_distribution<int> pos(40, size - 120), radius(10, 40);
    for (int i = 0; i < count; ++i) {
        const int cx = pos(rng), cy = pos(rng), r = radius(rng);
        for (int y = cy - r / 2; y <= cy + r / 2; ++y)
            for (int x = cx - r / 2; x <= cx + r / 2; ++x)
                samples[static_cast<std::size_t>(y) * size + x] += 3000;
        Outline o;
        if (i % 2 == 0) {
            o.points = {{cx - r, cy - r}, {cx + r, cy - r}, {cx + r, cy + r}, {cx - r, cy + r}};
        } else {
            for (int k = 0; k < 48; ++k) {
                const double a = 2 * M_PI * k / 48;
                const CPoint p(static_cast<int>(std::lround(cx + r * std::cos(a))),
                               static_cast<int>(std::lround(cy + r * std::sin(a))));
                if (o.points.empty() || o.points.back() != p)
                    o.points.push_back(p);
            }
            if (o.points.front() == o.points.back())
                o.points.pop_back();
        }
        outlines.push_back(o);
    }
    std::filesystem::create_directories(work);
    writeGel(work, size, samples);
    {
        std::ofstream text(work / "outlines.txt");
        for (std::size_t i = 0; i < outlines.size(); ++i) {
            text << "O" << i;
            for (const CPoint& p : outlines[i].points)
                text << ' ' << p.x << ' ' << p.y;
            text << '\n';
        }
    }
    std::printf("2. %d rectangles and ellipses on a %d x %d 16-bit gel, full rows\n", count, size, size);
    benchpeer::PeerProcess peer("/usr/bin/python3", {CORVEX_BENCH_PEER, work.string()});
    std::printf("   peer: %s\n", peer.ask("form objects0").c_str());
    QntCoordinator coordinator;
    const std::map<int, const char*> names = {{0, "None"}, {4, "LocalMedian"}, {1, "HistPeak"}};
    for (int method : {0, 4, 1}) {
        std::vector<double> volumes;
        const std::string name = "objects" + std::to_string(method);
        const Figures f =
            takeTurns(peer, name, [&] { quantifyAll(coordinator, &gel, outlines, method, volumes); });
        const std::string what = std::string("   ") + names.at(method);
        printLine(what.c_str(), f, 1.0);
        if (f.oursMs > 0 && f.peerMs > 0)
            std::printf("   %-31s %.0f objects/s against %.0f; largest volume difference %.2f\n", "",
                        count / f.oursMs * 1e3, count / f.peerMs * 1e3,
                        largestDifference(volumes, peerResults(peer, work, name)));
    }
    Outline whole;
    whole.points = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    std::vector<double> wholeVolume;
    const Figures f =
        takeTurns(peer, "whole", [&] { quantifyAll(coordinator, &gel, {whole}, 0, wholeVolume); });
    printLine("   whole-image rectangle", f, 1.0);
    if (f.oursMs > 0)
        std::printf("   %-31s %.1f Mpixel/s, goal >= 200: %s\n", "",
                    size * static_cast<double>(size) / f.oursMs / 1e3,
                    size * static_cast<double>(size) / f.oursMs / 1e3 >= 200 ? "met" : "NOT met");
}

} // namespace

int main(int argc, char** argv)
{
    int size = 4000, count = 1000, bandsSize = 4096;
    std::string only;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--objects") && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--bands-size") && i + 1 < argc)
            bandsSize = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--only") && i + 1 < argc)
            only = argv[++i];
        else {
            std::puts("usage: bench_quant [--size N] [--objects K] [--bands-size M] [--only bands|objects]\n"
                      "  (defaults 4000, 1000, 4096 and both)");
            return std::strcmp(argv[i], "--help") ? 2 : 0;
        }
    }
    if (size < 200 || count < 1 || bandsSize < 200) {
        std::fputs("bench_quant: sizes at least 200, objects at least 1\n", stderr);
        return 2;
    }
    std::printf("clock: %s, ours and the peer's rounds taking turns after a warm round each; peer: %s\n",
                benchpeer::kClockWords, kPeerForm);
    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("bench_quant_" + std::to_string(getpid()));
    if (only != "objects")
        benchBands(bandsSize, work / "bands");
    if (only != "bands")
        benchObjects(size, count, work / "objects");
    std::filesystem::remove_all(work);
    return 0;
}
