// TraceTestSupport.h -- traces built from value lists for the first-generation trace tests.
#pragma once

#include <traceanl/ZQTrace.h>

#include <cmath>
#include <utility>
#include <vector>

namespace tracetest {

// n samples of Gaussian bands of one sigma, given as (centre, height).
inline std::vector<double> gaussians(int n, const std::vector<std::pair<double, double>>& peaks, double sigma)
{
    std::vector<double> v(n, 0.0);
    for (auto [centre, height] : peaks)
        for (int i = 0; i < n; ++i)
            v[i] += height * std::exp(-(i - centre) * (i - centre) / (2 * sigma * sigma));
    return v;
}

// A trace that exposes its protected operations to the tests.
class Trace : public traceanl::ZQTrace {
public:
    using ZQTrace::adoptFilteredData;
    using ZQTrace::deAnomaliousDip;
    using ZQTrace::findWidestGap;
    using ZQTrace::ZQTrace;
    explicit Trace(const std::vector<double>& v, double rate = 0.0) : ZQTrace(static_cast<int>(v.size()))
    {
        for (std::size_t i = 0; i < v.size(); ++i)
            (*this)[static_cast<int>(i)] = v[i];
        setSampleRate(rate);
    }
    std::vector<double> values() const
    {
        std::vector<double> v;
        for (int i = 0; i < getNumData(); ++i)
            v.push_back((*this)[i]);
        return v;
    }
};

} // namespace tracetest
