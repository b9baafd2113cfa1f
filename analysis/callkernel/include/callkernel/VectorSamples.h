// VectorSamples.h -- a band event's own copy of its samples in a vector of exactly their length,
// with what is worked out of its peaks kept until they may change: the store of a caller whose
// events are kept in large numbers, where an in-place buffer would swell each one.
#pragma once

#include <callkernel/KeptPeaks.h>

#include <cstddef>
#include <vector>

namespace callkernel {

class VectorSamples {
public:
    /// Copies [first, last), which may lie inside these samples (a stretch of them kept).
    void assign(const double* first, const double* last)
    {
        kept = {};
        const double* own = values.data();
        if (first >= own && last <= own + values.size() && !values.empty()) {
            values.erase(values.begin() + (last - own), values.end());
            values.erase(values.begin(), values.begin() + (first - own));
        } else {
            values.assign(first, last);
        }
    }
    /// Room for n samples whose values the caller writes (the old ones are not kept); the store.
    double* overwrite(std::size_t n)
    {
        kept = {};
        values.resize(n);
        return values.data();
    }

    std::size_t size() const { return values.size(); }
    bool empty() const { return values.empty(); }
    const double* data() const { return values.data(); }
    const double* begin() const { return values.data(); }
    const double* end() const { return values.data() + values.size(); }
    const double& operator[](std::size_t i) const { return values[i]; }
    // Every access that can write drops what is kept of the peaks.
    double* data() { return dropKept(); }
    double* begin() { return dropKept(); }
    double* end() { return dropKept() + values.size(); }
    double& operator[](std::size_t i) { return dropKept()[i]; }

    /// What is kept of the peaks (see KeptPeaks).
    KeptPeaks& keptPeaks() const { return kept; }

private:
    double* dropKept()
    {
        kept = {};
        return values.data();
    }

    std::vector<double> values;
    mutable KeptPeaks kept;
};

} // namespace callkernel
