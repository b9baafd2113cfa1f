// BenchQuant.cpp -- bench_quant [--size N] [--objects K]: quantifies K rectangles and ellipses
// (default 1000) on an N x N 16-bit gel (default 4000) with no background, the local median and the
// histogram peak, beside numpy and scipy.ndimage computing the same statistics over the same pixels
// (their masks built outside the timing), and one whole-image rectangle beside numpy's bincount and
// sum. Every figure on both sides is CPU time, the median of 5 runs after an untimed one. Prints
// objects per second for both, their ratio, and the largest volume difference.
#include <benchpeer/CpuClock.h>
#include <quant/QntCoordinator.h>

#include <drawobj/MPolyline.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

namespace {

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
        if (!coordinator.quantifyObject(&polygon, &settings, gel, nullptr)) {
            volumes.push_back(NAN);
            continue;
        }
        QntRef<VBlob> blob = QntRef<VBlob>::adopt(dynamic_cast<VBlob*>(polygon.getOwner()));
        polygon.setOwner(nullptr);
        volumes.push_back(blob->volume);
    }
}

/// The median CPU seconds of quantifying every outline, after one untimed pass that gives the volumes.
double timeQuantifyAll(QntCoordinator& coordinator, Img* gel, const std::vector<Outline>& outlines,
                       int method, std::vector<double>& volumes)
{
    quantifyAll(coordinator, gel, outlines, method, volumes);
    std::vector<double> scratch;
    return benchpeer::medianCpuMs([&] { quantifyAll(coordinator, gel, outlines, method, scratch); }) / 1e3;
}
} // namespace

int main(int argc, char** argv)
{
    int size = 4000, count = 1000;
    for (int i = 1; i < argc; ++i) {
        if (!std::strcmp(argv[i], "--size") && i + 1 < argc)
            size = std::atoi(argv[++i]);
        else if (!std::strcmp(argv[i], "--objects") && i + 1 < argc)
            count = std::atoi(argv[++i]);
        else {
            std::puts("usage: bench_quant [--size N] [--objects K]   (defaults 4000 and 1000)");
            return std::strcmp(argv[i], "--help") ? 2 : 0;
        }
    }
    if (size < 200 || count < 1) {
        std::fputs("bench_quant: size at least 200, objects at least 1\n", stderr);
        return 2;
    }
    const std::uint16_t bits = 16;
    MemImg gel(size, size, &bits, 1, 1);
    if (gel.getError() != 0) {
        std::fputs("bench_quant: no memory for the gel\n", stderr);
        return 1;
    }
    std::mt19937 rng(20260203);
    auto* samples = static_cast<std::uint16_t*>(gel.MemData());
    std::poisson_distribution<int> noise(400);
    for (std::size_t i = 0; i < static_cast<std::size_t>(size) * size; ++i)
        samples[i] = static_cast<std::uint16_t>(noise(rng));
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

    const std::filesystem::path work =
        std::filesystem::temp_directory_path() / ("bench_quant_" + std::to_string(getpid()));
    std::filesystem::create_directories(work);
    {
        std::ofstream raw(work / "gel.raw", std::ios::binary);
        const std::uint32_t dims[2] = {static_cast<std::uint32_t>(size), static_cast<std::uint32_t>(size)};
        raw.write(reinterpret_cast<const char*>(dims), sizeof dims);
        raw.write(reinterpret_cast<const char*>(samples), static_cast<std::streamsize>(size) * size * 2);
        std::ofstream text(work / "outlines.txt");
        for (std::size_t i = 0; i < outlines.size(); ++i) {
            text << "O" << i;
            for (const CPoint& p : outlines[i].points)
                text << ' ' << p.x << ' ' << p.y;
            text << '\n';
        }
    }

    QntCoordinator coordinator;
    std::printf("input: %d x %d 16-bit gel, %d objects (rectangles and ellipses)\n", size, size, count);
    std::map<int, double> ours;
    std::map<int, std::vector<double>> ourVolumes;
    for (int method : {0, 4, 1}) {
        std::vector<double> volumes;
        const double seconds = timeQuantifyAll(coordinator, &gel, outlines, method, volumes);
        ours[method] = count / seconds;
        ourVolumes[method] = volumes;
    }
    Outline whole;
    whole.points = {{0, 0}, {size, 0}, {size, size}, {0, size}};
    std::vector<double> wholeVolume;
    const double wholeSeconds = timeQuantifyAll(coordinator, &gel, {whole}, 0, wholeVolume);

    const std::string peer = std::string(CORVEX_BENCH_PEER) + " " + work.string();
    std::FILE* pipe = popen(("/usr/bin/python3 " + peer).c_str(), "r");
    std::map<std::string, double> theirs;
    double theirWhole = 0;
    if (pipe) {
        char line[256];
        while (std::fgets(line, sizeof line, pipe)) {
            char name[64];
            double value = 0;
            if (std::sscanf(line, "objects_per_second %63s %lf", name, &value) == 2)
                theirs[name] = value;
            else if (std::sscanf(line, "whole_image_mpixels %lf", &value) == 1)
                theirWhole = value;
        }
        pclose(pipe);
    }
    const std::map<int, std::string> names = {{0, "None"}, {4, "LocalMedian"}, {1, "HistPeak"}};
    bool met = true;
    for (int method : {0, 4, 1}) {
        double largest = 0;
        std::ifstream peerVolumes(work / ("volumes_" + std::to_string(method) + ".txt"));
        double v = 0;
        for (std::size_t i = 0; peerVolumes >> v && i < ourVolumes[method].size(); ++i)
            largest = std::max(largest, std::fabs(v - ourVolumes[method][i]));
        const double peerRate = theirs[names.at(method)];
        const double ratio = peerRate > 0 ? ours[method] / peerRate : 0;
        met = met && ratio >= 2;
        std::printf("%-12s ours %10.1f objects/s  numpy+scipy %10.1f objects/s  ratio %5.2f  largest volume "
                    "difference %.2f\n",
                    names.at(method).c_str(), ours[method], peerRate, ratio, largest);
    }
    const double mpix = static_cast<double>(size) * size / wholeSeconds / 1e6;
    std::printf("whole-image rectangle: ours %.1f Mpixel/s  numpy bincount+sum (warm) %.1f Mpixel/s  ratio "
                "%.2f\n",
                mpix, theirWhole, theirWhole > 0 ? mpix / theirWhole : 0);
    std::printf("clock: %s, ours and the peer's\n", benchpeer::kClockWords);
    std::printf("goal: at least 2 x the peer's objects per second: %s; 200 Mpixel/s for one whole-image "
                "rectangle: %s\n",
                met ? "met" : "not met", mpix >= 200 ? "met" : "not met");
    std::filesystem::remove_all(work);
    return 0;
}
