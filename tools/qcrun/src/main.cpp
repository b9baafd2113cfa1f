// main.cpp -- qcrun: aligns the called bases of one input with a known reference and prints how
// far the read was called at each accuracy.
#include "CallBases.h"
#include "FloatingPointTraps.h"

#include <qcrun/Accuracy.h>
#include <qcrun/Alignment.h>
#include <qcrun/CommandLine.h>
#include <qcrun/Readers.h>
#include <qcrun/Report.h>
#include <qkcore/QRNQKWrap.h>
#include <qkcore/SW.h>
#include <qkcore/Wvfm.h>

#include <os/RegularFile.h>

#include <cstring>
#include <iostream>
#include <memory>

using namespace qcrun;

namespace {

// Takes one run of the program from its arguments to its exit status. main answers a help request
// or a bad command line itself and otherwise passes the settings to run, which loads the reference
// and any separation tables before it asks for called bases. Those bases are cut to a length,
// aligned with the reference, and turned into a failure line, a quality listing or a report.
// Results go to standard output and messages to standard error. main flushes standard output last,
// so a failed write turns even a good run into status 1.
struct LibraryTexts {
    std::string identification;
    std::string patents;
};

// Builds a raw-mode caller just to ask it for its texts; only the usage text and the verbose
// header need them.
LibraryTexts libraryTexts()
{
    const qkcore::QRNQKWrap caller(qkcore::Wvfm::QVTX, qkcore::QRNQKWrap::RAW);
    return {libraryIdentification(caller.sfwrName(), caller.sfwrVersion()), caller.sfwrPatents()};
}

// Sets rows only on success. A file that can't be read gives two messages, one that reads but
// doesn't parse gives the second alone.
bool readSeparation(const std::string& path, const char* failure, std::optional<std::array<DataRow, 4>>& rows)
{
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(path, bytes)) {
        std::cerr << "Unable to open reference file [" << os::printableText(path) << "]\n";
        std::cerr << failure << os::printableText(path) << "\n";
        return false;
    }
    std::array<DataRow, 4> table;
    if (!readSeparationRows(bytes, table)) {
        std::cerr << failure << os::printableText(path) << "\n";
        return false;
    }
    rows = table;
    return true;
}

int run(const std::string& program, RunSettings& s)
{
    if (checkSettings(s, std::cerr) != 0)
        return 1;
    trapFloatingPointFaults(program, s.input);
    const ReadContext ctx{program, s.input, &std::cerr};

    std::string reference;
    // With no reference path the text stays empty, and the run ends at the failure line after
    // calling.
    if (!s.reference.empty()) {
        std::vector<std::uint8_t> bytes;
        if (!readWholeFile(s.reference, bytes)) {
            std::cerr << "Unable to open reference file [" << os::printableText(s.reference) << "]\n";
            return 1;
        }
        // Any file would align to something: one that is not sequence text is refused, not scored.
        if (const std::optional<std::size_t> fault = referenceFault(bytes)) {
            std::cerr << program << ": reference file [" << os::printableText(s.reference)
                      << "] is not a sequence";
            // A fault equal to the size is no index but the sign that no base letter was found; an
            // empty file gives 0 of 0 and lands there too.
            if (*fault < bytes.size())
                std::cerr << " (byte " << static_cast<int>(bytes[*fault]) << " at offset " << *fault << ")";
            else
                std::cerr << " (no base letters)";
            std::cerr << "\n";
            return 1;
        }
        // This context carries the reference's path, so the reader's messages name that file and
        // not the input.
        reference = readReference(bytes, ReadContext{program, s.reference, &std::cerr});
    }
    SeparationRows separation;
    if (!s.seedFile.empty() &&
        !readSeparation(s.seedFile, "Failed to read spec-sep seed file ", separation.seed))
        return 1;
    if (!s.matrixFile.empty() &&
        !readSeparation(s.matrixFile, "Failed to read spec-sep matrix file ", separation.matrix))
        return 1;

    ReadResult result;
    std::vector<float> quality;
    bool waveFailed = false;
    std::string called = obtainCalledBases(s, separation, ctx, result, quality, waveFailed);
    if (reference.empty() || called.empty()) {
        std::cout << failureLine(os::printableText(s.input), result, s.crossTalk);
        return 1;
    }
    // A positive request below the read's length wins: 300 of 700 bases leaves 300. With a request
    // of 0, only reads above the default are cut. The cut is at the tail, so positions still index
    // quality, which keeps its full length.
    const std::size_t length = called.size();
    if (s.alignedBases > 0 && static_cast<std::size_t>(s.alignedBases) < length)
        called.resize(static_cast<std::size_t>(s.alignedBases));
    else if (length > kDefaultAlignedBases)
        called.resize(kDefaultAlignedBases);

    // read owns the alignment that aligned points to, so it has to outlive every use below. A null
    // sw means the tries were given up.
    const AlignedRead read = alignWithRetries(reference, called);
    const qkcore::SW* aligned = read.sw.get();
    if (!aligned) {
        std::cout << failureLine(os::printableText(baseName(s.input)), result, s.crossTalk);
        return 1;
    }

    // A string_view must not be built from a null pointer, hence the empty text.
    const std::string_view ref = aligned->vout() ? aligned->vout() : "";
    const std::string_view hit = aligned->hout() ? aligned->hout() : "";
    const std::vector<std::uint8_t> matches = matchFlags(ref, hit);
    // The listing replaces the report and ends with status 1 even though it was printed; callers
    // see that status.
    if (s.qualities) {
        std::cout << qualityListing(ref, hit, matches, quality, aligned->hpos0());
        return 1;
    }
    ReportInput report;
    report.name = os::printableText(baseName(s.input));
    report.result = &result;
    report.lengths = accuracyThresholds(matches);
    report.refStart = aligned->vpos0();
    report.windows = windowCounts(ref, matches, aligned->vpos0());
    report.crossTalk = s.crossTalk;
    if (s.verbose) {
        const LibraryTexts texts = libraryTexts();
        std::cout << reportHeader(texts.identification, texts.patents,
                                  countCalls(ref, hit, matches, report.lengths.start), s.crossTalk,
                                  result.laneOrder)
                  << std::flush;
    }
    std::cout << reportLine(report);
    if (s.verbose)
        std::cout << alignedTexts(ref, hit, report.lengths.start);
    // The report stands, but the wave output that was asked for is missing: an error all the same.
    return waveFailed ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string program = programName(argc > 0 ? argv[0] : "qcrun");
    // With argc 0 the lower bound is argv + 0, so the range is empty and not reversed.
    std::optional<RunSettings> settings =
        parseCommandLine(std::vector<std::string>(argv + std::min(argc, 1), argv + argc));
    // No settings means a bad command line: usage on standard error, status 1. Help goes to
    // standard output with the column notes.
    if (!settings || settings->help) {
        const LibraryTexts texts = libraryTexts();
        const std::string usage = usageText(program, texts.identification, texts.patents);
        if (settings) {
            std::cout << usage << reportColumnsHelp();
            return os::flushStandardOutput(program) ? 0 : 1;
        }
        std::cerr << usage;
        return 1;
    }
    const int status = run(program, *settings);
    // A report that did not reach its file (a full disk) is no report.
    return os::flushStandardOutput(program) ? status : 1;
}
