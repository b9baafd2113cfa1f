// ScfTrace.cpp -- SCF traces through the outside trace library; without it every read fails as a
// file that cannot be read.
#include <qcrun/Scf.h>

#include "Messages.h"

#include <memory>

#ifdef QCRUN_HAVE_STADEN
extern "C" {
#include <io_lib/scf.h>
}
#endif

namespace qcrun {

using detail::say;

#ifdef QCRUN_HAVE_STADEN
namespace {

struct ScfFree {
    void operator()(Scf* scf) const { scf_deallocate(scf); }
};
using ScfPtr = std::unique_ptr<Scf, ScfFree>;

ScfPtr openScf(const std::string& path)
{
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
    laneOrder = "ACGT-";
    const ScfPtr scf = openScf(ctx.path);
    if (!scf) {
        say(ctx, "%s: failed to open SCF file [%s].\n", ctx.program.c_str(), ctx.path.c_str());
        return 1;
    }
    const std::size_t n = scf->header.samples;
    const bool one = scf->header.sample_size == 1;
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

int readScfTrace(const ReadContext& ctx, std::string& laneOrder, std::vector<DataRow>& rows)
{
    rows.clear();
    laneOrder = "ACGT-";
    say(ctx, "%s: failed to open SCF file [%s].\n", ctx.program.c_str(), ctx.path.c_str());
    return 1;
}

std::string scfCalledBases(const ReadContext&, std::vector<float>*)
{
    return {};
}

#endif

} // namespace qcrun
