// BenchObjFile.cpp -- bench_objfile [--objects N] [--rounds R]: an object file of N regions of 64
// vertices each (default 20,000) written and read through the store, beside `cat` and the outside
// decoder dox_decode.py on the same file. Each figure is the median of R rounds (default 3); the
// goal line says whether reading runs at least 20 times the decoder's rate.
#include <drawobj/DBAccess.h>
#include <drawobj/MPolyline.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

#include <unistd.h>

namespace {

using Clock = std::chrono::steady_clock;

// The steady clock never steps back, so a change of system time during a round cannot distort a
// figure.
double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Takes its own copy, so sorting leaves the caller's rounds in order. With an even count it
// returns the upper middle value: four rounds give the third smallest. No rounds give 0.
double median(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.empty() ? 0 : v[v.size() / 2];
}

/// Seconds a shell command took, or a negative number when it failed.
double timeCommand(const std::string& command)
{
    const auto start = Clock::now();
    const int status = std::system(command.c_str());
    const double s = seconds(start);
    // Any nonzero status counts as failure, whether the shell could not start or the command
    // exited with an error.
    return status == 0 ? s : -1;
}

} // namespace

int main(int argc, char** argv)
{
    int objects = 20000;
    int rounds = 3;
    // Options are read in pairs, so a last option without a value is ignored, as is an unknown
    // pair.
    for (int i = 1; i + 1 < argc; i += 2) {
        if (std::strcmp(argv[i], "--objects") == 0)
            objects = std::max(1, std::atoi(argv[i + 1]));
        else if (std::strcmp(argv[i], "--rounds") == 0)
            rounds = std::max(1, std::atoi(argv[i + 1]));
    }
    // Must be a writable array, because mkdtemp replaces the X's in place.
    char folder[] = "/tmp/bench-objfile-XXXXXX";
    if (!::mkdtemp(folder)) {
        std::perror("mkdtemp");
        return 1;
    }
    const std::string gel = std::string(folder) + "/bench.gel";

    // Owns the regions that list only points to; growing this vector moves the pointers, not the
    // objects, so list stays valid.
    std::vector<std::unique_ptr<MCloseFreehand>> regions;
    std::vector<const MDrawObject*> list;
    for (int i = 0; i < objects; ++i) {
        std::vector<CPoint> ring;
        for (int k = 0; k < 64; ++k) {
            const double a = k * 2 * 3.14159265358979 / 64;
            // Centres step one pixel along rows of 500, so neighbours overlap: object 501 is
            // centred on (101, 101) and its first vertex is (121, 101).
            ring.emplace_back(100 + i % 500 + static_cast<int>(20 * std::cos(a)),
                              100 + i / 500 + static_cast<int>(20 * std::sin(a)));
        }
        // Addresses are taken only once the ring is full, since growth could move its points.
        PointList points;
        for (CPoint& p : ring)
            points.push_back(&p);
        regions.push_back(std::make_unique<MCloseFreehand>(points));
        list.push_back(regions.back().get());
    }

    std::vector<double> writes, reads, parses, cats, decodes;
    std::uintmax_t bytes = 0;
    for (int r = 0; r < rounds; ++r) {
        auto start = Clock::now();
        if (!DBAccess(gel).save(list)) {
            std::fprintf(stderr, "bench_objfile: the object file could not be written\n");
            return 1;
        }
        writes.push_back(seconds(start));
        bytes = std::filesystem::file_size(std::string(folder) + "/bench.dox");

        start = Clock::now();
        // Constructing the store falls inside the timed span, while the check of the result comes
        // after it.
        DBAccess store(gel);
        ObjectList* read = store.loadObjects(gel);
        reads.push_back(seconds(start));
        if (!read || read->size() != static_cast<std::size_t>(objects)) {
            std::fprintf(stderr, "bench_objfile: the object file did not read back\n");
            return 1;
        }
        {
            // Serialising happens before the parse clock starts. The string must outlive the span
            // that views it.
            const std::string bytes = drawobj::writeObjectList(list);
            const auto parse = Clock::now();
            const ObjectList parsed =
                drawobj::readObjectList(std::as_bytes(std::span(bytes.data(), bytes.size())));
            parses.push_back(seconds(parse));
        }
        // Both command times include starting a shell, and the decoder's also starting Python.
        cats.push_back(timeCommand("cat " + std::string(folder) + "/bench.dox > /dev/null"));
        decodes.push_back(
            timeCommand("python3 " DOX_DECODE " " + std::string(folder) + "/bench.dox > /dev/null"));
    }
    const double mb = static_cast<double>(bytes) / 1e6;
    auto line = [&](const char* what, double s) {
        // Catches the -1 of a failed command and also keeps the divisions below from a zero time.
        if (s <= 0)
            std::printf("%-22s did not run\n", what);
        else
            std::printf("%-22s %9.1f MB/s %12.0f objects/s\n", what, mb / s, objects / s);
    };
    std::printf("object file: %d regions of 64 vertices, %.1f MB, median of %d rounds\n", objects, mb,
                rounds);
    line("write (store)", median(writes));
    line("read (store)", median(reads));
    line("parse (in memory)", median(parses));
    line("cat", median(cats));
    line("dox_decode.py", median(decodes));
    const double decode = median(decodes);
    if (decode > 0) {
        // Both sides handle the same file, so the inverse ratio of times is the ratio of rates: 4
        // s against 0.1 s gives 40x.
        const double ratio = decode / median(reads);
        std::printf("goal: read at least 20x the decoder's rate: %.1fx, %s\n", ratio,
                    ratio >= 20 ? "met" : "NOT met");
    }
    // With an error code passed, a failed removal does not throw and the exit status stays 0.
    std::error_code ec;
    std::filesystem::remove_all(folder, ec);
    return 0;
}
