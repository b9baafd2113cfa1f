// Base caller: L/M rate conversion of a float series by linear interpolation.
#pragma once

#include <span>
#include <vector>

namespace qkcore {

/// Resamples npts samples so that every block of M inputs becomes L outputs; the whole output is
/// computed by the constructor. The last output of a block may interpolate towards the first
/// sample after the block: it is read from x when x holds it, otherwise the block's last sample is
/// repeated. Outputs beyond the complete blocks (npts not a multiple of M) are 0.
class LMConvert {
public:
    LMConvert() = default;
    /// x must hold at least npts samples; L and M must be positive (otherwise nothing is produced).
    LMConvert(std::span<const float> x, int npts, int l, int m);

    int nout() const { return m_nout; }
    /// Output sample i, 0 <= i < nout() (not validated).
    float output(int i) const { return m_outp[static_cast<std::size_t>(i)]; }
    void release();
    void debug() const;

private:
    int m_npts = 0;
    int m_l = 0;
    int m_m = 0;
    int m_ninc = 0;
    int m_ncoef = 0;
    int m_nout = 0;
    std::vector<float> m_outp;
    std::vector<int> m_inc;
    std::vector<float> m_coef;
};

} // namespace qkcore
