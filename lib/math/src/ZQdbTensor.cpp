// ZQdbTensor.cpp -- shape handling and element-wise arithmetic shared by vectors and matrices.
#include <math/ZQdbTensor.h>

#include <algorithm>
#include <cmath>

// Keeps a tensor as a rank, one index range per dimension and a flat array of doubles. shapeAs()
// and reset() set these together and zero the elements. Assignment, scaling and difference take an
// operand's shape only when the target is empty; otherwise the target keeps its ranges, and just
// the flat positions that both sides have are written.
ZQdbTensor::ZQdbTensor() = default;

ZQdbTensor::ZQdbTensor(int rank, int numElements)
    : m_rank(std::max(rank, 0)), m_numElements(std::max(numElements, 0)),
      // Unset ranges span no index, so walking an empty tensor's ranges reads nothing.
      m_ranges(static_cast<std::size_t>(m_rank), ZQRange(0, -1)),
      m_data(static_cast<std::size_t>(m_numElements), 0.0)
{ }

ZQdbTensor::ZQdbTensor(const ZQdbTensor&) = default;

ZQdbTensor::~ZQdbTensor() = default;

void ZQdbTensor::shapeAs(const std::vector<ZQRange>& ranges)
{
    // No ranges means no elements, rather than the empty product 1. Lengths 3 and 4 give 12, and
    // one empty range makes the whole count 0.
    long count = ranges.empty() ? 0 : 1;
    for (const ZQRange& r : ranges)
        count *= std::max(r.getLength(), 0);
    m_ranges = ranges;
    m_rank = static_cast<int>(ranges.size());
    m_numElements = static_cast<int>(count);
    m_data.assign(static_cast<std::size_t>(count), 0.0);
}

ZQdbTensor& ZQdbTensor::operator=(const ZQdbTensor& t)
{
    if (this == &t)
        return *this;
    if (isEmpty())
        reset(t);
    // Callers pass tensors of equal shape; never read past the source's elements.
    const int n = std::min(m_numElements, t.m_numElements);
    std::copy(t.m_data.begin(), t.m_data.begin() + n, m_data.begin());
    return *this;
}

void ZQdbTensor::reset(const ZQdbTensor& t)
{
    m_rank = t.m_rank;
    m_numElements = t.m_numElements;
    m_ranges = t.m_ranges;
    m_data.assign(static_cast<std::size_t>(m_numElements), 0.0);
}

ZQdbTensor& ZQdbTensor::operator+=(const ZQdbTensor& t)
{
    // Unlike assignment, this gives an empty target no shape: n is 0 and nothing is added.
    const int n = std::min(m_numElements, t.m_numElements);
    for (int k = 0; k < n; ++k)
        m_data[k] += t.m_data[k];
    return *this;
}

ZQdbTensor& ZQdbTensor::operator-=(const ZQdbTensor& t)
{
    const int n = std::min(m_numElements, t.m_numElements);
    for (int k = 0; k < n; ++k)
        m_data[k] -= t.m_data[k];
    return *this;
}

void ZQdbTensor::beProductOf(double s, const ZQdbTensor& t)
{
    if (isEmpty())
        reset(t);
    const int n = std::min(m_numElements, t.m_numElements);
    // Each element depends on its own position alone, so t may be this tensor.
    for (int k = 0; k < n; ++k)
        m_data[k] = s * t.m_data[k];
}

void ZQdbTensor::beDiffOf(const ZQdbTensor& a, const ZQdbTensor& b)
{
    if (isEmpty())
        reset(a);
    const int n = std::min({m_numElements, a.m_numElements, b.m_numElements});
    for (int k = 0; k < n; ++k)
        m_data[k] = a.m_data[k] - b.m_data[k];
}

double ZQdbTensor::maxAbsValue() const
{
    double best = 0.0;
    // The comparison with a NaN fails and std::max then keeps best, so NaN elements are passed
    // over; an empty tensor gives 0.
    for (double v : m_data)
        best = std::max(best, std::fabs(v));
    return best;
}

bool ZQdbTensor::boundsBeSame(const ZQdbTensor& a, const ZQdbTensor& b) const
{
    // Compares a with b; this tensor's own shape plays no part.
    return a.m_rank == b.m_rank && a.m_numElements == b.m_numElements && a.m_ranges == b.m_ranges;
}
