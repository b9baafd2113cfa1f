// Base caller: the feeder of the reader passes, as far as the passes exist: the run timer and the
// preprocessing of the trace.
#include <qkcore/RdrOut.h>
#include <qkcore/Wvfm.h>

#include <cstdio>

namespace qkcore {

int Wvfm::nfeeder(RdrOut& out, TestOptions& opt, int verbose)
{
    out.qualctrl().startTimer();
    if (preproc(opt) != 1) {
        if (verbose)
            std::fprintf(stderr, "preproc() failed: status=%s\n", errmsg());
        return 0;
    }
    if (verbose == -99)
        return 1;
    return 0;
}

} // namespace qkcore
