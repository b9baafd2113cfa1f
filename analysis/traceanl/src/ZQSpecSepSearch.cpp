// ZQSpecSepSearch.cpp -- the iterative searches that measure a separation matrix from a capillary's
// own traces; apart from the matrix's arithmetic, which needs no capillary.
#include <traceanl/ZQCap.h>
#include <traceanl/ZQSpecSepTable.h>

#include <algorithm>
#include <vector>

namespace traceanl {

namespace {

// Finds a separation matrix by correcting a working copy of the capillary in at most 15 rounds. A
// round measures the remaining cross-talk, turns it into a damped inverse step, multiplies that
// into the matrix and applies it to the copy. Both searches keep the matrix that goes with the
// smallest measurement in B, then fold the channel norms into its columns and normalise it.
void setDiagonal(ZQdbMatrix& m, int n, double v)
{
    for (int i = 0; i < n; ++i)
        m(i, i) = v;
}

// The matrix was measured on traces divided by these norms, so dividing column j by norm j lets it
// take the original traces.
void divideColumns(ZQdbMatrix& m, int n, const std::vector<double>& by)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            m(i, j) /= by[j];
}

} // namespace

int ZQSpecSepTable::setup(const ZQCap& capillary, int from, int to, double tolerance, double acceptFactor)
{
    const int n = capillary.getNumTraces();
    ZQCap W(capillary);
    std::vector<double> norm(n);
    W.normalizeL1(norm.data());
    W.signalStartPnt = from;
    W.signalEndPnt = to;
    static const double factors[15] = {0.7, 0.6, 0.6, 0.6, 0.6, 0.5, 0.5, 0.5,
                                       0.4, 0.4, 0.4, 0.3, 0.3, 0.3, 0.3};

    int ok = 1;
    double best = 1.0;
    ZQdbMatrix B;
    for (int k = 0; k < 15; ++k) {
        ZQCrossTalkTable X(n);
        if (!X.measureFrom(W)) {
            ok = 0;
            break;
        }
        setDiagonal(X, n, 0.0);
        const double m = X.maxAbsValue();
        // In round 0 *this does not yet hold a step of this search, so it cannot be taken as the
        // result.
        if (m < tolerance && k > 0) {
            best = m;
            B = *this;
            break;
        }
        // Damping comes before the inversion here: a measured 0.2 counts as 0.14 in round 0.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                X(i, j) *= factors[k];
        setDiagonal(X, n, 1.0);
        ZQdbMatrix Y;
        // A step that cannot be inverted ends the search as a failed measurement.
        if (!Y.beInverseOf(X)) {
            ok = 0;
            break;
        }
        // Later steps go on the left, because they were measured on a copy that the earlier steps
        // had already separated.
        if (k == 0)
            ZQdbMatrix::operator=(Y);
        else
            beProductOf(Y, *this);
        if (m < best) {
            best = m;
            B = *this;
        }
        W.specSep(Y);
    }
    if (B.getNumElements() == 0)
        return 0;
    ZQdbMatrix::operator=(B);
    divideColumns(*this, n, norm);
    if (ok) {
        if (!normalizeXTalkMatrix())
            return 0;
        // With tolerance 0.05 and acceptFactor 2, a best measurement below 0.1 is accepted.
        return acceptFactor * tolerance > best ? 1 : 0;
    }
    return 0;
}

int ZQSpecSepTable::setup1(const ZQCap& capillary, int from, int to, double tolerance, double acceptFactor,
                           double rate)
{
    const int n = capillary.getNumTraces();
    ZQCap W(capillary);
    int span = static_cast<int>(rate * 1000.0);
    // With rate 5 and 20000 samples the span is the larger of 5000 and 4000 scans; the given end
    // can still cut it short.
    span = std::max(span, static_cast<int>(W.getNumData() * 0.2000001));
    W.signalStartPnt = from;
    W.signalEndPnt = std::min(to, from + span);
    std::vector<double> norm(n);
    W.normalizeL1(norm.data());
    // The search reads the working copy only over its signal range and the scan after it.
    W.smoothingOver(static_cast<int>(rate * 3.0 + 0.5), W.signalStartPnt, W.signalEndPnt + 1);
    static const double factors[15] = {0.8, 0.7, 0.6, 0.6, 0.6, 0.5, 0.5, 0.5,
                                       0.4, 0.4, 0.4, 0.3, 0.3, 0.3, 0.3};

    int ok = 1;
    double best = 1.0;
    ZQdbMatrix B;
    for (int k = 0; k < 15; ++k) {
        ZQCrossTalkTable X(n);
        const double m = X.measureFrom1(W);
        if (m < 0) {
            ok = 0;
            break;
        }
        if (m < tolerance) {
            best = m;
            B = *this;
            break;
        }
        ZQdbMatrix Y;
        if (!Y.beInverseOf(X)) {
            ok = 0;
            break;
        }
        // The inverse is damped here rather than the measurement, and its diagonal is kept as it
        // came out.
        for (int i = 0; i < n; ++i)
            for (int j = 0; j < n; ++j)
                if (i != j)
                    Y(i, j) *= factors[k];
        if (k == 0)
            ZQdbMatrix::operator=(Y);
        else
            beProductOf(Y, *this);
        if (m < best) {
            best = m;
            B = *this;
        }
        // The scan after the range is separated too, because measureFrom1 compares the last scan
        // with its right neighbour.
        W.specSep(Y, W.signalStartPnt, W.signalEndPnt + 1);
    }
    if (B.getNumElements() == 0)
        return 0;
    ZQdbMatrix::operator=(B);
    divideColumns(*this, n, norm);
    if (!normalizeXTalkMatrix())
        return 0;
    return acceptFactor * tolerance > best && ok ? 1 : 0;
}

} // namespace traceanl
