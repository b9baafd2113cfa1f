// ZQEvent.cpp -- an event's bounds, its copy of the samples, and its measures.
#include <traceanl/ZQEvent.h>

#include <algorithm>

namespace traceanl {

// Keeps one stretch of a trace as an event: its bounds in trace scans and an owned copy of the
// samples, where index 0 is outerBounds[0]. Humps are added first with trace positions; setup then
// copies the samples and passes them to the hump list, which turns the apexes into indexes. The
// area, the summit and the value search all read that copy.
ZQEvent::ZQEvent(const ZQEvent& other)
{
    *this = other;
}

ZQEvent& ZQEvent::operator=(const ZQEvent& other)
{
    if (this == &other)
        return *this;
    std::copy(other.outerBounds, other.outerBounds + 2, outerBounds);
    std::copy(other.innerBounds, other.innerBounds + 2, innerBounds);
    summitPosition = other.summitPosition;
    traceCode = other.traceCode;
    minData = other.minData;
    maxData = other.maxData;
    humps = other.humps;
    delete[] data;
    data = nullptr;
    // The width comes from the other's bounds, and each event deletes its own buffer, so the
    // samples are copied rather than shared.
    if (other.data) {
        data = new double[other.getOuterWidth()];
        std::copy(other.data, other.data + other.getOuterWidth(), data);
    }
    numPeaks = other.numPeaks;
    return *this;
}

ZQEvent::~ZQEvent()
{
    delete[] data;
}

void ZQEvent::setup(int code, int* outer, int* inner, double, const double* trace)
{
    outerBounds[0] = outer[0];
    outerBounds[1] = outer[1];
    innerBounds[0] = inner[0];
    innerBounds[1] = inner[1];
    traceCode = code;
    delete[] data;
    data = nullptr;
    const int width = getOuterWidth();
    if (width <= 1 || !trace)
        return;
    data = new double[width];
    for (int i = 0; i < width; ++i) {
        const double v = trace[outerBounds[0] + i];
        data[i] = v;
        maxData = std::max(maxData, v);
        minData = std::min(minData, v);
    }
    humps.finishUp(outerBounds[0], data, width);
}

double ZQEvent::getArea() const
{
    double area = 0.0;
    if (data)
        for (int i = 0; i < getOuterWidth(); ++i)
            area += data[i] - minData;
    return area;
}

int ZQEvent::getSummitPosition() const
{
    if (summitPosition != -1)
        return summitPosition;
    if (!data)
        return outerBounds[0];
    const int width = getOuterWidth();
    return outerBounds[0] + static_cast<int>(std::max_element(data, data + width) - data);
}

int ZQEvent::pointWithValueCloseTo(double v, int lo, int hi) const
{
    if (lo == 0 && hi == 0)
        return 0;
    const double* s = data;
    for (;;) {
        if (v > s[lo] && v > s[hi])
            return s[hi] > s[lo] ? hi : lo;
        if (v < s[lo] && v < s[hi])
            return s[hi] >= s[lo] ? lo : hi;
        // Here v lies between the two end values, so equal ends would make the interpolation below
        // divide by zero.
        if (lo == hi || s[hi] == s[lo])
            return hi;
        // Linear interpolation: with 0 at index 0 and 100 at index 10, v = 30 tries index 3. A
        // result on either end cannot narrow the range further and is returned.
        const int m = static_cast<int>(lo + (v - s[lo]) * (hi - lo) / (s[hi] - s[lo]));
        if (m == lo || m == hi)
            return m;
        if ((v - s[m]) * (v - s[lo]) <= 0)
            hi = m;
        else
            lo = m;
    }
}

} // namespace traceanl
