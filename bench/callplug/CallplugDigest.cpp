// callplug_digest -- a digest of everything the base-calling plug-in hands back on the fixed synthetic
// read sets: the caller's arrays and the reported ranges after each procedure, then every called
// base with its peaks. Speed work must leave every line of it unchanged.
#include "CallplugHost.h"

#include <callplug/PluginAbi.h>
#include <qksynth/SynthTrace.h>

#include <dlfcn.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <type_traits>
#include <vector>

namespace {

const char kUsage[] = "usage: callplug_digest [--traces N] [--module PATH]\n"
                      "\n"
                      "Runs procedures 0 to 5 of the plug-in on N synthetic reads per class (default 16)\n"
                      "as bench_callplug does and prints one line a read: a digest of the caller's\n"
                      "arrays and ranges after each procedure and of the reported bases.\n";

// 64-bit FNV-1a over the bytes of each value.
struct Digest {
    std::uint64_t h = 1469598103934665603ULL;
    // The order of bytes matters, and no length is mixed in, so callers hash the counts
    // themselves; with n zero, h stays as it was.
    void bytes(const void* p, std::size_t n)
    {
        const auto* b = static_cast<const unsigned char*>(p);
        for (std::size_t i = 0; i < n; ++i) {
            h ^= b[i];
            h *= 1099511628211ULL;
        }
    }
    // Hashes the object's bytes as stored, so two values that compare equal, such as 0.0 and -0.0,
    // still give different digests.
    template <class T>
    void value(const T& v)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        bytes(&v, sizeof v);
    }
};

using callplughost::Plugin;

// Each procedure gets a fresh Digest, so the first token that differs between two runs points at
// the earliest procedure whose results changed. The plug-in keeps its state from one procedure to
// the next, so they must run in order on the one sample.
std::string digestRead(const Plugin& pl, const qksynth::SynthTrace& t)
{
    callplughost::HostSample sample(pl, t);
    std::string line;
    char buf[64];
    for (short p = 0; p <= 5; ++p) {
        Digest d;
        const unsigned char ok = pl.ExecuteProcedure(0, p, 0);
        d.value(ok);
        for (const auto& b : sample.buffers)
            d.bytes(b.data(), b.size() * sizeof(double));
        int scans = 0, first = 0, last = 0;
        double** peek = pl.PeekProcessedTrace(0, &scans, &first, &last);
        d.value(scans);
        d.value(first);
        d.value(last);
        // A null peek skips the channels; scans, hashed above, gives the length of each.
        for (int c = 0; peek && c < 4; ++c)
            d.bytes(peek[c], static_cast<std::size_t>(scans) * sizeof(double));
        pl.ReportSignalRangeForRawData(0, &first, &last);
        d.value(first);
        d.value(last);
        if (float** ssm = pl.ReportSpecSeparatnMatrixUsed(0))
            for (int r = 0; r < 4; ++r)
                d.bytes(ssm[r], 4 * sizeof(float));
        // The number before the colon is the procedure's return value, not its index: a success
        // returning 1 prints as "1:" and 16 hex digits.
        std::snprintf(buf, sizeof buf, "%s%d:%016llx", p ? " " : "", ok,
                      static_cast<unsigned long long>(d.h));
        line += buf;
        // The failing procedure's digest is already in the line, and the sequence report below
        // still runs.
        if (!ok)
            break;
    }
    Digest d;
    int num = 0, first = 0, last = 0;
    float quality = 0;
    const callplug::CalledBaseRecord* r = pl.ReportSequence(0, &num, &first, &last, &quality);
    d.value(num);
    d.value(first);
    d.value(last);
    d.value(quality);
    // Going field by field keeps any padding inside the record out of the digest, and numPeaks
    // goes in ahead of the peaks it counts.
    for (int i = 0; r && i < num; ++i) {
        d.value(r[i].letter);
        d.value(r[i].numPeaks);
        d.value(r[i].confidence);
        d.value(r[i].probability);
        d.value(r[i].descriptor);
        for (int k = 0; k < r[i].numPeaks; ++k)
            d.value(r[i].peaks[k]);
    }
    std::snprintf(buf, sizeof buf, " bases %d q %.6f %016llx", num, static_cast<double>(quality),
                  static_cast<unsigned long long>(d.h));
    line += buf;
    // Comes after the last use of r, and while sample's buffers, which the plug-in was given,
    // still exist.
    pl.CleanUp();
    return line;
}

} // namespace

int main(int argc, char** argv)
{
    int traces = 16;
    std::string module = CALLPLUG_MODULE;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--help" || a == "-h") {
            std::fputs(kUsage, stdout);
            return 0;
        } else if (a == "--traces" && i + 1 < argc) {
            // Text that is not a number reads as 0 and becomes 1, so "--traces 0" digests one read
            // per class.
            traces = std::max(1, std::atoi(argv[++i]));
        } else if (a == "--module" && i + 1 < argc) {
            module = argv[++i];
        } else {
            // An option given last without its value also ends here.
            std::fputs(kUsage, stderr);
            return 2;
        }
    }
    Plugin pl;
    if (!pl.open(module)) {
        // Binding stops at the first missing export, so dlerror still describes that failure.
        std::fprintf(stderr, "callplug not loaded from %s: %s\n", module.c_str(), dlerror());
        return 3;
    }
    // Parameters come from class and index alone, so a larger N adds reads at each class's end.
    for (auto c : {qksynth::ReadClass::good, qksynth::ReadClass::medium, qksynth::ReadClass::poor})
        for (int i = 0; i < traces; ++i)
            std::printf("%s %2d %s\n", qksynth::readClassName(c), i,
                        digestRead(pl, qksynth::makeTrace(qksynth::readParams(c, i))).c_str());
    return 0;
}
