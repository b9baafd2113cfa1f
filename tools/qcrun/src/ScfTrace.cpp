// ScfTrace.cpp -- SCF traces through the outside trace library, once their header has been held
// against the file's size; without the library every read fails as a file that cannot be read.
#include <qcrun/Scf.h>

#include "Messages.h"

#include <os/FileIo.h>
#include <os/RegularFile.h>

#include <fcntl.h>
#include <memory>
#include <sys/stat.h>

#ifdef QCRUN_HAVE_STADEN
extern "C" {
#include <io_lib/scf.h>
}
#endif

namespace qcrun {

using detail::say;

// Reads traces and stored bases from SCF files through the Staden io_lib when it is built in. The
// path is first opened as a regular file, and its 128-byte header is checked against the file
// size; the library sees the path only if that check finds nothing wrong. Each reader opens the
// file anew and owns the parsed structure until it returns. A build without the library offers the
// same functions, which report failure or return nothing. The check here returns an empty string
// for a header that fits, or else the reason.
std::string checkScfHeader(std::span<const std::uint8_t> header, std::uint64_t fileSize)
{
    if (header.size() < kScfHeaderSize || fileSize < kScfHeaderSize)
        return "the file is shorter than its header";
    if (header[0] != '.' || header[1] != 's' || header[2] != 'c' || header[3] != 'f')
        return "no SCF magic number at byte 0";
    auto field = [&](std::size_t at) {
        // SCF numbers are big-endian: bytes 0, 0, 1, 2 give 258. Widening to 64 bits first keeps
        // the later products in range.
        return std::uint64_t{header[at]} << 24 | std::uint64_t{header[at + 1]} << 16 |
               std::uint64_t{header[at + 2]} << 8 | header[at + 3];
    };
    const std::uint64_t samples = field(4);
    const std::uint64_t sampleSize = field(40);
    // The size matters only when there are samples. Limiting it to 1 or 2 also bounds the unit of
    // the samples section below.
    if (samples > 0 && sampleSize != 1 && sampleSize != 2)
        return "sample size " + std::to_string(sampleSize) + " at byte 40";
    struct Section {
        const char* name;
        std::size_t countAt;
        std::size_t offsetAt;
        std::uint64_t unit;
    };
    // Four channels per sample; twelve bytes per base record in either layout.
    const Section sections[] = {{"samples", 4, 8, 4 * sampleSize},
                                {"bases", 12, 24, 12},
                                {"comments", 28, 32, 1},
                                {"private data", 48, 52, 1}};
    for (const Section& s : sections) {
        const std::uint64_t count = field(s.countAt);
        // An empty section has no data to place, so its offset is not looked at.
        if (count == 0)
            continue;
        const std::uint64_t offset = field(s.offsetAt);
        // Both factors are below 2^32 and the unit at most 8, so the product cannot overflow.
        if (offset > fileSize || count * s.unit > fileSize - offset)
            return std::string(s.name) + " (" + std::to_string(count) + " at byte " + std::to_string(offset) +
                   ", declared at byte " + std::to_string(s.countAt) + ") run past the end of the file";
    }
    return {};
}

#ifdef QCRUN_HAVE_STADEN
namespace {

// Releases the structure with the library's own function; unique_ptr does not call it for a null
// pointer.
struct ScfFree {
    void operator()(Scf* scf) const { scf_deallocate(scf); }
};
using ScfPtr = std::unique_ptr<Scf, ScfFree>;

bool headerFits(const std::string& path)
{
    // The library opens the path itself and would wait on a FIFO; only a regular file goes to it.
    const os::RegularFile file = os::openRegularFile(path, O_RDONLY);
    struct stat st { };
    if (!file || ::fstat(file.fd.get(), &st) != 0)
        return false;
    std::uint8_t header[kScfHeaderSize]{};
    const os::IoResult r = os::preadAll(file.fd.get(), std::as_writable_bytes(std::span(header)), 0);
    // A short read fails here, before the partly filled header is examined.
    return r.ok() && r.bytes == kScfHeaderSize &&
           checkScfHeader(header, static_cast<std::uint64_t>(st.st_size)).empty();
}

// Returns null both when the header check fails and when the library cannot parse the file, so
// callers have one failure to test.
ScfPtr openScf(const std::string& path)
{
    if (!headerFits(path))
        return nullptr;
    std::string name = path; // the library takes a mutable name
    return ScfPtr(read_scf(name.data()));
}

} // namespace

bool scfSupported()
{
    return true;
}

int readScfTrace(const ReadContext& ctx, std::string& laneOrder, std::vector<DataRow>& rows)
{
    rows.clear();
    // The order is fixed because the rows below are filled as A, C, G, T. It replaces whatever
    // order was passed in, even when the read then fails.
    laneOrder = "ACGT-";
    const ScfPtr scf = openScf(ctx.path);
    if (!scf) {
        say(ctx, "%s: failed to open SCF file [%s].\n", ctx.program.c_str(), ctx.path.c_str());
        return 1;
    }
    const std::size_t n = scf->header.samples;
    const bool one = scf->header.sample_size == 1;
    // The sample size decides which of the two sample arrays is in use, so only that pointer is
    // tested.
    if (n == 0 || (one ? scf->samples.samples1 == nullptr : scf->samples.samples2 == nullptr)) {
        say(ctx, "%s: %s contains no samples\n", ctx.program.c_str(), ctx.path.c_str());
        return 1;
    }
    rows.resize(n);
    for (std::size_t i = 0; i < n; ++i) {
        DataRow& r = rows[i];
        if (one) {
            const Samples1& s = scf->samples.samples1[i];
            r = DataRow{{float(s.sample_A), float(s.sample_C), float(s.sample_G), float(s.sample_T)}};
        } else {
            const Samples2& s = scf->samples.samples2[i];
            r = DataRow{{float(s.sample_A), float(s.sample_C), float(s.sample_G), float(s.sample_T)}};
        }
    }
    return 0;
}

std::string scfCalledBases(const ReadContext& ctx, std::vector<float>* quality)
{
    const ScfPtr scf = openScf(ctx.path);
    if (!scf || scf->header.bases == 0 || scf->bases == nullptr)
        return {};
    std::string bases;
    // The list is cleared only once bases are known to exist; on an early return it keeps its old
    // contents.
    if (quality)
        quality->clear();
    for (std::size_t i = 0; i < scf->header.bases; ++i) {
        const Bases& b = scf->bases[i];
        bases.push_back(b.base);
        if (quality) {
            float q = 0;
            switch (b.base) {
            case 'A':
                q = b.prob_A;
                break;
            case 'C':
                q = b.prob_C;
                break;
            case 'G':
                q = b.prob_G;
                break;
            case 'T':
                q = b.prob_T;
                break;
            // A letter other than upper-case A, C, G or T gets quality 0, so the list keeps one
            // entry per base and the two stay in step.
            default:
                break;
            }
            quality->push_back(q);
        }
    }
    return bases;
}

#else

bool scfSupported()
{
    return false;
}

// Keeps the contract of the library build on failure: rows emptied, lane order set, message given,
// 1 returned.
int readScfTrace(const ReadContext& ctx, std::string& laneOrder, std::vector<DataRow>& rows)
{
    rows.clear();
    laneOrder = "ACGT-";
    say(ctx, "%s: failed to open SCF file [%s].\n", ctx.program.c_str(), ctx.path.c_str());
    return 1;
}

// The empty result makes obtainCalledBases try the trace next, and that read gives the message.
std::string scfCalledBases(const ReadContext&, std::vector<float>*)
{
    return {};
}

#endif

} // namespace qcrun
