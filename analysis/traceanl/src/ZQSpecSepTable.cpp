// ZQSpecSepTable.cpp -- separation matrices: damping, normalisation, text output and the iterative searches.
#include <traceanl/ZQCap.h>
#include <traceanl/ZQSpecSepTable.h>

#include <os/AtomicFile.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>

namespace traceanl {

namespace {

void setDiagonal(ZQdbMatrix& m, int n, double v)
{
    for (int i = 0; i < n; ++i)
        m(i, i) = v;
}

void divideColumns(ZQdbMatrix& m, int n, const std::vector<double>& by)
{
    for (int j = 0; j < n; ++j)
        for (int i = 0; i < n; ++i)
            m(i, j) /= by[j];
}

} // namespace

ZQSpecSepTable::ZQSpecSepTable(int n) : ZQdbMatrix(0, n - 1, 0, n - 1) { }

ZQSpecSepTable& ZQSpecSepTable::operator=(const ZQSpecSepTable& other)
{
    ZQdbMatrix::operator=(other);
    return *this;
}

ZQSpecSepTable& ZQSpecSepTable::operator=(const ZQdbMatrix& other)
{
    ZQdbMatrix::operator=(other);
    return *this;
}

int ZQSpecSepTable::getNumChnls() const
{
    return getNumElements() == 0 ? 0 : getRowRange().getLength();
}

void ZQSpecSepTable::damping(double f)
{
    const int n = getNumChnls();
    for (int i = 0; i < n; ++i)
        for (int j = 0; j < n; ++j)
            if (i != j)
                (*this)(i, j) *= f;
}

int ZQSpecSepTable::normalizeXTalkMatrix()
{
    const int n = getNumChnls();
    ZQdbMatrix X;
    if (!X.beInverseOf(*this))
        return 0;
    for (int j = 0; j < n; ++j) {
        const double d = X(j, j);
        for (int i = 0; i < n; ++i)
            X(i, j) /= d;
    }
    ZQdbMatrix S;
    if (!S.beInverseOf(X))
        return 0;
    ZQdbMatrix::operator=(S);
    return 1;
}

int ZQSpecSepTable::output(const char* path) const
{
    if (!path)
        return 0;
    std::string out;
    const int n = getNumChnls();
    char buf[512];
    for (int i = 0; i < n; ++i) {
        for (int j = 0; j < n; ++j) {
            const int len = std::snprintf(buf, sizeof buf, "%f ", (*this)(i, j));
            out.append(buf, len > 0 ? static_cast<std::size_t>(len) : 0);
        }
        out += '\n';
    }
    return os::replaceFile(path, out) ? 1 : 0;
}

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
        if (m < tolerance && k > 0) {
            best = m;
            B = *this;
            break;
        }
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
