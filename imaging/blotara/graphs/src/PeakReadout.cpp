// PeakReadout.cpp -- one peak's numbers as the review pane writes them.
#include "graphs/PeakReadout.h"

#include <algorithm>
#include <cmath>
#include <locale>
#include <sstream>

namespace blotara {

namespace {

std::string fixed3(double value)
{
    std::ostringstream out;
    out.imbue(std::locale::classic());
    out.setf(std::ios::fixed, std::ios::floatfield);
    out.precision(3);
    out << value;
    return out.str();
}

} // namespace

PeakReadout peakReadout(const CPeakList& peaks, int index)
{
    PeakReadout r;
    const int count = peaks.GetSize();
    if (count == 0)
        return r;
    index = std::clamp(index, 0, count - 1);
    double total = 0.0;
    for (int k = 0; k < count; ++k)
        total += peaks[k]->dGetArea();
    const CPeak& p = *peaks[index];
    r.peak = std::to_string(index + 1);
    r.apex = "Pixel: " + std::to_string(p.iGetApex());
    r.start = "Pixel: " + std::to_string(p.iGetStart());
    r.end = "Pixel: " + std::to_string(p.iGetEnd() - 1);
    r.area = fixed3(p.dGetArea());
    r.height = fixed3(p.dGetHeight());
    // No share of nothing: a total of 0 (or one that is not finite) shows 0.
    const double percent = p.dGetArea() / total * 100.0;
    r.percent = total != 0.0 && std::isfinite(percent) ? fixed3(percent) : fixed3(0.0);
    const unsigned long flags = p.ulGetSeparation();
    r.separation = std::string(1, flags & 1 ? 'B' : 'V') + (flags & 2 ? 'B' : 'V');
    return r;
}

} // namespace blotara
