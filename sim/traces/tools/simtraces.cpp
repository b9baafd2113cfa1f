// simtraces -- writes a plate folder of synthetic reads: one sample file per well and the true
// sequences as FASTA, the same bytes for the same seed.
#include <os/RegularFile.h>
#include <qksynth/SynthTrace.h>

#include <sampleio/SampleFileFormat.h>
#include <sampleio/Sampleio.h>
#include <xhdr/xhdr.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

// Parses the options into a class, a variety, a count and a first index, then makes one trace per
// well and writes it through a single Sampleio object. Each well goes through open, write and
// close before its path is asked for, because that path names the well's FASTA record. The
// extended header is built once and shared by the wells, while the records gather in one string
// that reaches disk after the last well. Errors return at once, so a run that fails midway leaves
// the earlier sample files without truth.fasta.
const char kUsage[] =
    "usage: simtraces --out FOLDER [--class good|medium|poor] [--count N] [--first I]\n"
    "                 [--variety fixed|wide]\n"
    "\n"
    "Writes N synthetic four-dye reads of one quality class (default good, N = 16, reads I .. I+N-1\n"
    "of the class, I = 0) into FOLDER: one sample file per well (A01.rsd upwards, scan rate 3 Hz,\n"
    "base order ACGT in both headers, raw counts and the run current) and truth.fasta with each\n"
    "well's true sequence. --variety wide draws each read's lead, primer peak, dye blobs, mobility\n"
    "and amplitude of each dye, noise, width growth and length from wide ranges (default fixed: the\n"
    "class's one shape, 800 bases). The same arguments give the same bytes.\n";

// The extended header of a synthetic sample: the dye of each channel.
std::vector<std::uint8_t> extendedHeader()
{
    std::vector<std::uint8_t> buf(256);
    std::uint8_t* end = buf.data();
    if (!xhdr_init(buf.data(), buf.data() + buf.size()))
        return {};
    for (int c = 0; c < 4; ++c) {
        const std::string key = "CHEMISTRY.CHANNEL" + std::to_string(c + 1) + ".BASE";
        // One letter and its terminator, since the value is passed as a C string: c = 2 stores "G"
        // under CHEMISTRY.CHANNEL3.BASE.
        const char base[2] = {"ACGT"[c], 0};
        if (xhdr_put_string(key.c_str(), base, buf.data(), buf.data() + buf.size(), end) !=
            xhdr_put_result::ok)
            return {};
    }
    // The size runs up to and including the byte at end, hence the + 1: an offset of 99 leaves 100
    // bytes of the 256.
    buf.resize(static_cast<std::size_t>(end - buf.data()) + 1);
    return buf;
}

int fail(const std::string& what)
{
    // Returning the status lets callers write "return fail(...)". A bad option value or a failed
    // write ends in 1; a malformed command line prints the usage and ends in 2.
    std::fprintf(stderr, "simtraces: %s\n", what.c_str());
    return 1;
}

// The program itself; main checks what it wrote on standard output.
int runProgram(int argc, char** argv)
{
    std::string out;
    qksynth::ReadClass cls = qksynth::ReadClass::good;
    qksynth::Variety variety = qksynth::Variety::fixed;
    int count = 16, first = 0;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        // An option that needs a value but stands last matches no branch below and falls through
        // to the usage. A repeated option overrides the earlier one.
        const bool hasValue = i + 1 < argc;
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--out" && hasValue) {
            out = argv[++i];
        } else if (a == "--class" && hasValue) {
            const std::string c = argv[++i];
            if (c == "good")
                cls = qksynth::ReadClass::good;
            else if (c == "medium")
                cls = qksynth::ReadClass::medium;
            else if (c == "poor")
                cls = qksynth::ReadClass::poor;
            else
                return fail("unknown class \"" + c + "\"");
        } else if (a == "--variety" && hasValue) {
            const std::string v = argv[++i];
            if (!qksynth::parseVariety(v, variety))
                return fail("unknown variety \"" + v + "\"");
        } else if ((a == "--count" || a == "--first") && hasValue) {
            char* end = nullptr;
            const long v = std::strtol(argv[++i], &end, 10);
            // Trailing text such as "12x" is refused through *end, and the range is checked while
            // v is still a long, before the cast to int. The limit of 96 keeps the capillary
            // number 95 - w from going below 0.
            if (!end || *end || v < 0 || v > (a == "--count" ? 96 : 100000))
                return fail("bad value for " + a);
            (a == "--count" ? count : first) = static_cast<int>(v);
        } else {
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    if (out.empty()) {
        std::fputs(kUsage, stderr);
        return 2;
    }

    const std::vector<std::uint8_t> xh = extendedHeader();
    std::string fasta;
    Sampleio io;
    io.DoNotSetTimesAndVersionInSHDR();
    io.SetDefaultProcExt("rsd");
    for (int w = 0; w < count; ++w) {
        // The read depends on its index, not its well: --first 16 --count 1 puts read 16 into the
        // first well, named good_16 by default.
        const qksynth::SynthTrace t = qksynth::makeTrace(qksynth::readParams(cls, first + w, variety));
        ZQCapFileInfo header;
        const std::string name = std::string(qksynth::readClassName(cls)) +
                                 (variety == qksynth::Variety::wide ? "_wide_" : "_") +
                                 std::to_string(first + w);
        std::snprintf(header.sampleName, sizeof header.sampleName, "%s", name.c_str());
        for (int c = 0; c < 4; ++c)
            header.baseOrder[c][0] = "ACGT"[c];
        header.scanRate = 1;
        header.raw = 1;
        // Times stay 0 so that the same arguments give the same bytes; the version is stamped by
        // hand for the same reason.
        header.version = kWrittenHeaderVersion;
        // Wells fill from A01 down the first column: the library names capillaries from the end.
        const int cap = 95 - w;
        io.SetCapFilePrefix(cap, "");
        io.SetWellIDUsage(cap, 1);
        if (!io.Open(out.c_str(), cap, header, const_cast<CByteArray*>(&xh)))
            return fail(io.GetError().ComposeText());
        const std::size_t n = t.observed.size();
        std::vector<std::uint32_t> current(n), ch[4];
        for (int c = 0; c < 4; ++c)
            ch[c].resize(n);
        for (std::size_t i = 0; i < n; ++i) {
            // A trace without a current gets zeros, as Write takes one length for all five arrays.
            // A current that is present must hold at least n values.
            current[i] = t.current.empty() ? 0u : static_cast<std::uint32_t>(std::lround(t.current[i]));
            for (std::size_t c = 0; c < 4; ++c)
                ch[c][i] =
                    static_cast<std::uint32_t>(std::lround(std::clamp(t.observed[i][c], 0.0, 65535.0)));
        }
        const void* channels[4] = {ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data()};
        if (!io.Write(cap, current.data(), channels, static_cast<int>(n)))
            return fail(io.GetError().ComposeText());
        io.Close();
        const std::string path = io.GetCapFilePath(cap, 0, 0);
        // Appended piece by piece: a literal joined in front made GCC 12 warn of an overlapping copy
        // that is not there.
        fasta += '>';
        fasta += std::filesystem::path(path).stem().string();
        fasta += ' ';
        fasta += name;
        fasta += '\n';
        // Lines of 60 bases, the last one shorter: 800 bases give 13 full lines and one of 20.
        for (std::size_t k = 0; k < t.sequence.size(); k += 60)
            fasta += t.sequence.substr(k, 60) + "\n";
    }
    std::ofstream f(std::filesystem::path(out) / "truth.fasta", std::ios::binary);
    f << fasta;
    // Flushing here brings out errors still hidden in the buffer, such as a full disk; a file that
    // could not be opened fails this test too.
    if (!f.flush())
        return fail("cannot write truth.fasta");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // runProgram has returned by the time endProgram is called, so its sample writer and output
    // stream are already destroyed.
    return os::endProgram("simtraces", runProgram(argc, argv));
}
