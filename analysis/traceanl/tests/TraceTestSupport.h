// TraceTestSupport.h -- traces built from value lists for the first-generation trace tests.
#pragma once

#include <traceanl/ZQTrace.h>

#include <vector>

namespace tracetest {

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
