// ProfileSampler.cpp -- line profile samples read through a channel's raw-data cache.
#include "shell/ProfileSampler.h"

#include <drawobj/MDrawObject.h>
#include <imag/DiscardImage.h>
#include <imag/Img.h>
#include <plotkit/ImageLineData.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>

namespace blotara {

namespace {

// The larger of the two axis distances, which is the number of steps along the segment: (0,0) to
// (3,5) gives 5. The coordinates are widened before the subtraction, so points far apart do not
// overflow an int.
std::int64_t span(CPoint a, CPoint b)
{
    return std::max(std::llabs(static_cast<long long>(b.x) - a.x),
                    std::llabs(static_cast<long long>(b.y) - a.y));
}

} // namespace

// Halves go away from zero on both sides: 1.2346 becomes 1234.6, then 1235.1, is cut to 1235 and
// gives 1.235, and -1.2346 gives -1.235.
double RoundToThousandths(double value)
{
    return value >= 0 ? std::trunc(value * 1000 + 0.5) * 0.001 : std::trunc(value * 1000 - 0.5) * 0.001;
}

ProfileSampler::ProfileSampler(Img& image, DiscardImage& cache) : m_cache(cache)
{
    image.getImgInfo(m_info);
    const CRect data = cache.GetDataRect();
    // The smaller of what the image states and what the cache holds, and not below zero, so the
    // bounds test in StoredAt keeps within both.
    m_width = std::max(0, std::min(m_info.width, cache.iGetOriginalWidth()));
    m_height = std::max(0, std::min(m_info.height, data.bottom - data.top));
    m_bytes = cache.sGetDataLength();
    // Only the low 16 bits of the data type pick the kind. For kind 2 DataAt squares the stored
    // value before it is scaled.
    m_squared = (m_info.dataType & 0xFFFF) == 2;
    m_numerator = m_info.scalePixel.numerator;
    m_denominator = m_info.scalePixel.denominator;
}

// Gives 0 for a pixel outside the image, a row the cache cannot supply and a sample size other
// than 1, 2 or 4 bytes. A line drawn past the edge therefore still gets one sample for each of its
// pixels.
double ProfileSampler::StoredAt(int x, int y) const
{
    if (x < 0 || y < 0 || x >= m_width || y >= m_height)
        return 0;
    const auto* row = static_cast<const unsigned char*>(m_cache.pvGetLinePtr(y, 0));
    if (row == nullptr)
        return 0;
    const unsigned char* at = row + static_cast<std::size_t>(x) * static_cast<std::size_t>(m_bytes);
    switch (m_bytes) {
    case 1:
        return *at;
    case 2: {
        // Copied byte by byte because the row is plain bytes, with no promise that the address is
        // aligned for a wider type.
        std::uint16_t v = 0;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    case 4: {
        // Four-byte samples are signed, while the one- and two-byte ones are unsigned.
        std::int32_t v = 0;
        std::memcpy(&v, at, sizeof v);
        return v;
    }
    default:
        return 0;
    }
}

double ProfileSampler::DataAt(int x, int y) const
{
    const double v = StoredAt(x, y);
    return m_squared ? v * v : v;
}

// The multiplication comes first and in double, so nothing is cut: 30 squared is 900, and at a
// scale of 1/4 gives 225. A zero denominator gives 0 instead of a division by zero.
double ProfileSampler::Scaled(double value) const
{
    return m_denominator == 0 ? 0.0 : value * m_numerator / m_denominator;
}

std::vector<double> ProfileSampler::SampleSegment(CPoint p0, CPoint p1) const
{
    std::vector<double> samples;
    // Tested before the pixel list is built, so an overlong segment costs no memory. polyline
    // takes the empty result as a failed leg.
    if (span(p0, p1) >= kMaxSamples)
        return samples;
    const std::vector<CPoint> pixels = CImageLineData::GetSegmentPixels(p0, p1);
    samples.reserve(pixels.size());
    for (const CPoint& p : pixels)
        samples.push_back(RoundToThousandths(Scaled(DataAt(p.x, p.y))));
    return samples;
}

std::vector<double> ProfileSampler::SampleWideSegment(CPoint p0, CPoint p1, int w) const
{
    std::vector<double> samples;
    if (span(p0, p1) >= kMaxSamples)
        return samples;
    CPoint a;
    CPoint c;
    CPoint unused;
    // Only the shifted start points are kept: a lies w to one side of p0 and c lies w to the
    // other. The shifted far ends are not needed.
    MDrawObject::offsetSegment(p0.x, p0.y, p1.x, p1.y, w, a.x, a.y, unused.x, unused.y);
    MDrawObject::offsetSegment(p0.x, p0.y, p1.x, p1.y, -w, c.x, c.y, unused.x, unused.y);
    const std::vector<CPoint> pixels = CImageLineData::GetSegmentPixels(p0, p1);
    samples.reserve(pixels.size());
    for (const CPoint& p : pixels) {
        // The cross section at the start is moved along by the distance already covered: with p0
        // at (10,10) and p at (13,10), both of its ends move 3 to the right.
        const int ox = p.x - p0.x;
        const int oy = p.y - p0.y;
        samples.push_back(SampleCrossSection(CPoint(c.x + ox, c.y + oy), CPoint(a.x + ox, a.y + oy), true));
    }
    return samples;
}

// The mean of the pixels from p to q. Pixels outside the image count as 0 and pull it down. Scaled
// means are rounded to thousandths, raw ones to whole numbers, so 12.5 becomes 13.
double ProfileSampler::SampleCrossSection(CPoint p, CPoint q, bool scaled) const
{
    if (span(p, q) >= kMaxSamples)
        return 0;
    const std::vector<CPoint> points = CImageLineData::GetSegmentPixels(p, q);
    double sum = 0;
    for (const CPoint& at : points)
        sum += scaled ? Scaled(DataAt(at.x, at.y)) : DataAt(at.x, at.y);
    const double mean = sum / static_cast<double>(points.size());
    return scaled ? RoundToThousandths(mean) : std::trunc(mean + 0.5);
}

// Joins the samples of the legs into one run in which neighbouring legs share the sample at their
// common vertex. `leg` must return one sample more than the leg has steps, or an empty vector on
// failure, which drops the whole profile.
template <class Leg>
std::vector<double> ProfileSampler::polyline(std::span<const CPoint> vertices, Leg leg) const
{
    std::vector<double> samples;
    if (vertices.empty())
        return samples;
    // One sample for the first vertex and one for each step after it: (0,0), (4,0), (4,3) gives 1
    // + 4 + 3 = 8.
    std::int64_t count = 1;
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k)
        count += span(vertices[k], vertices[k + 1]);
    if (count >= kMaxSamples)
        return samples;
    samples.assign(static_cast<std::size_t>(count), 0.0);
    std::size_t offset = 0;
    bool sampled = false;
    for (std::size_t k = 0; k + 1 < vertices.size(); ++k) {
        // Equal vertices make no leg: its steps would divide zero by zero.
        if (vertices[k] == vertices[k + 1])
            continue;
        const std::vector<double> part = leg(vertices[k], vertices[k + 1]);
        if (part.empty())
            return {};
        std::copy(part.begin(), part.end(), samples.begin() + static_cast<std::ptrdiff_t>(offset));
        // One less than the part's length, so the next leg starts on the joint and writes over it:
        // a leg of 5 samples fills 0 to 4 and the next begins at 4.
        offset += part.size() - 1;
        sampled = true;
    }
    // A single vertex, or vertices that are all equal, have a count of 1 and are sampled as one
    // pixel.
    if (!sampled)
        samples.front() = RoundToThousandths(Scaled(DataAt(vertices.front().x, vertices.front().y)));
    return samples;
}

std::vector<double> ProfileSampler::SamplePolyline(std::span<const CPoint> vertices) const
{
    return polyline(vertices, [this](CPoint a, CPoint b) { return SampleSegment(a, b); });
}

// At a joint the cross section of the later leg stands, since polyline writes it over the last one
// of the leg before.
std::vector<double> ProfileSampler::SampleWidePolyline(std::span<const CPoint> vertices, int w) const
{
    return polyline(vertices, [this, w](CPoint a, CPoint b) { return SampleWideSegment(a, b, w); });
}

} // namespace blotara
