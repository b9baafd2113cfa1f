// ZQdbAryOptimalShift.cpp -- masked cross-correlation and the golden-section search for the best shift.
#include <math/ZQdbAryOptimalShift.h>

#include <algorithm>

// Scores how well two arrays match at an integer shift and finds the best shift on each side of
// zero. ZQdbAryOptimalShift builds one ZQdbAryCrossCorrel for the left range and one for the
// right. The inherited golden-section search calls function() for its probes, and the winning
// shift is evaluated once more for its coefficient.
ZQdbAryCrossCorrel::ZQdbAryCrossCorrel() = default;

ZQdbAryCrossCorrel::ZQdbAryCrossCorrel(const ZQdbAry& a, const ZQdbAry& b, int lowestShift, int highestShift)
    : m_a(a), m_b(b)
{
    lower = lowestShift;
    upper = highestShift;
}

ZQdbAryCrossCorrel::ZQdbAryCrossCorrel(const ZQdbAryCrossCorrel&) = default;

ZQdbAryCrossCorrel& ZQdbAryCrossCorrel::operator=(const ZQdbAryCrossCorrel& o)
{
    if (this == &o)
        return *this;
    ZQdbFuncOfInt::operator=(o);
    // Array assignment keeps the target's length; start from empty arrays to take the source's.
    m_a.init(0);
    m_b.init(0);
    m_a = o.m_a;
    m_b = o.m_b;
    return *this;
}

ZQdbAryCrossCorrel::~ZQdbAryCrossCorrel() = default;

double ZQdbAryCrossCorrel::function(int s)
{
    ZQdbAry a(m_a);
    const int n = a.getNumData();
    // Elements of a left without a partner in the shifted b are zeroed: s = 3 clears the first
    // three, s = -3 the last three.
    if (s > 0) {
        for (int i = 0; i < std::min(s, n); ++i)
            a[i] = 0.0;
    } else {
        for (int i = std::max(n + s, 0); i < n; ++i)
            a[i] = 0.0;
    }
    return corCoef(a, m_b.shift(s, 0), 0);
}

ZQdbAryOptimalShift::ZQdbAryOptimalShift(const ZQdbAry& a, const ZQdbAry& b, int largestLeftShift,
                                         int largestRightShift, int tol)
{
    ZQdbAryCrossCorrel left(a, b, -largestLeftShift, 0);
    const int sl = left.goldenSearchMax(tol);
    // Left shifts are searched as negative values but stored as positive distances.
    m_leftShift = -sl;
    m_leftCorCoef = static_cast<float>(left.function(sl));

    ZQdbAryCrossCorrel right(a, b, 0, largestRightShift);
    const int sr = right.goldenSearchMax(tol);
    m_rightShift = sr;
    m_rightCorCoef = static_cast<float>(right.function(sr));
}
