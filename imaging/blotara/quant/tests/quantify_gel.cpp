// quantify_gel.cpp -- test driver: reads a gel through imag and object outlines from a text file
// (one object a line: its name, then x y pairs of its vertices), quantifies every object with one
// background method and writes the export table with every column switched on.
#include "DriverCommandLine.h"

#include "quant/BackgroundCorrectionList.h"
#include "quant/QntCoordinator.h"
#include "quant/VBlobList.h"

#include <drawobj/MPolyline.h>
#include <imag/TiffImg.h>
#include <os/AtomicFile.h>
#include <os/RegularFile.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fcntl.h>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <sys/stat.h>
#include <vector>

namespace {

constexpr const char* kName = "quantify_gel";
// Far more outlines than a gel holds; a longer file is no outline file.
constexpr std::size_t kMostOutlineBytes = 16 << 20;

int fail(const char* path, const std::string& why)
{
    std::fprintf(stderr, "%s: %s: %s\n", kName, os::printableText(path).c_str(), why.c_str());
    return 1;
}

struct StreamCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

} // namespace

int main(int argc, char** argv)
{
    constexpr std::string_view kUsage = "quantify_gel GEL OUTLINES METHOD OUT";
    const int early = quantdriver::readCommandLine(
        kName, kUsage,
        "Quantifies every object of OUTLINES on the grey gel or TIFF image GEL with background\n"
        "method METHOD (0 to 5: none, histogram peak, object average, and the three local\n"
        "methods) and writes the export table, every column on, to OUT.\n"
        "OUTLINES holds one object a line: its name, then the x y pairs of its vertices.\n"
        "Ends with 0 when the table was written, 1 when an input or the output failed, 2 for a\n"
        "wrong command line.\n",
        argc, argv, 4, 4);
    if (early >= 0)
        return early;
    // A method without a code would quantify with a background nobody chose.
    const std::optional<long> method = quantdriver::wholeNumber(argv[3], 0, 5);
    if (!method || !bgcorrection::listCode(static_cast<int>(*method)))
        return quantdriver::refuseNumber(kName, kUsage, "METHOD", "a method from 0 to 5", argv[3]);
    const char* gelPath = argv[1];
    const char* outlinePath = argv[2];
    const char* outPath = argv[4];

    if (const os::RegularFile probe = os::openRegularFile(gelPath, O_RDONLY); !probe)
        return fail(gelPath, probe.why());
    TiffImg gel(gelPath, 1);
    if (gel.getError() != 0)
        return fail(gelPath, "cannot read the gel");
    // A colour or alpha sample would be taken for grey and give volumes of nothing real.
    if (gel.getSamplesPerPixel() != 1)
        return fail(gelPath, std::to_string(gel.getSamplesPerPixel()) +
                                 " samples a pixel: only grey images are quantified");
    std::string why;
    const std::optional<std::string> outlines = os::readRegularFile(outlinePath, kMostOutlineBytes, &why);
    if (!outlines)
        return fail(outlinePath, why);
    // The output is refused before any work when it is no file to replace: a table is written
    // whole to a regular file, never into a FIFO or a device.
    struct stat st { };
    if (::stat(outPath, &st) == 0 && !S_ISREG(st.st_mode))
        return fail(outPath, S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file");

    CBgCorrectionSettings settings;
    settings.method = static_cast<std::int32_t>(*method);
    SetVolumeReportOptions(CVolumeReportOptions());
    QntCoordinator coordinator;
    VBlobList results;
    std::istringstream lines(*outlines);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        std::string name;
        if (!(fields >> name))
            continue;
        std::vector<CPoint> points;
        for (long x = 0, y = 0; fields >> x >> y;)
            points.emplace_back(static_cast<int>(x), static_cast<int>(y));
        PointList list;
        for (CPoint& p : points)
            list.push_back(&p);
        MPolygon polygon(list);
        polygon.setName(name);
        QntRef<VBlob> blob = coordinator.quantifyObject(&polygon, &settings, &gel);
        if (!blob) {
            std::fprintf(stderr, "%s: %s was not quantified\n", kName, os::printableText(name).c_str());
            return 1;
        }
        results.add(blob.get());
    }

    // The table is made in memory and put in place whole: a failed write leaves the old file.
    char* table = nullptr;
    std::size_t tableSize = 0;
    {
        std::unique_ptr<std::FILE, StreamCloser> memory(::open_memstream(&table, &tableSize));
        if (!memory)
            return fail(outPath, "no memory for the table");
        results.exportText(memory.get());
    }
    const std::unique_ptr<char, decltype(&std::free)> owned(table, &std::free);
    os::AtomicFile out(outPath);
    out.write(std::string_view(table, tableSize));
    if (!out.commit(&why))
        return fail(outPath, why);
    return 0;
}
