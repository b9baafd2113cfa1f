// Base caller: L/M rate conversion tables and output.
#include <qkcore/LMConvert.h>

#include <algorithm>
#include <cstdio>

namespace qkcore {

// Resamples a series by the ratio l / m with linear interpolation. The positions repeat after
// every m inputs, so the constructor works out one block of l offsets and weight pairs and applies
// it to each whole block. All the work happens here; release empties the tables and debug prints
// them.
LMConvert::LMConvert(std::span<const float> x, int npts, int l, int m)
{
    npts = std::clamp(npts, 0, static_cast<int>(x.size()));
    m_npts = npts;
    m_l = l;
    m_m = m;
    if (l <= 0 || m <= 0)
        return;
    m_ninc = l;
    m_ncoef = 2 * l;
    m_nout = static_cast<int>(static_cast<long long>(npts) * l / m);
    m_inc.assign(static_cast<std::size_t>(l), 0);
    m_coef.assign(static_cast<std::size_t>(2 * l), 0.0f);
    for (int k = 0; k < l; ++k) {
        // Output k lies at input position k * m / l. With l = 3 and m = 2, the offsets are 0, 0, 1
        // and the right-hand weights 0, 2/3, 1/3.
        const long long t = static_cast<long long>(k) * m;
        m_inc[static_cast<std::size_t>(k)] = static_cast<int>(t / l);
        m_coef[static_cast<std::size_t>(2 * k)] = static_cast<float>(l - t % l) / static_cast<float>(l);
        m_coef[static_cast<std::size_t>(2 * k + 1)] = static_cast<float>(t % l) / static_cast<float>(l);
    }
    m_outp.assign(static_cast<std::size_t>(m_nout), 0.0f);
    const long long blocks = npts / m;
    const long long last = static_cast<long long>(x.size()) - 1;
    for (long long b = 0; b < blocks; ++b) {
        for (int k = 0; k < l; ++k) {
            const long long left = b * m + m_inc[static_cast<std::size_t>(k)];
            // The last sample has no right neighbour, so it serves as its own.
            const long long right = std::min(left + 1, last);
            m_outp[static_cast<std::size_t>(b * l + k)] =
                m_coef[static_cast<std::size_t>(2 * k)] * x[static_cast<std::size_t>(left)] +
                m_coef[static_cast<std::size_t>(2 * k + 1)] * x[static_cast<std::size_t>(right)];
        }
    }
}

// Only the vectors are emptied; m_nout and the other counts keep their values.
void LMConvert::release()
{
    m_outp.clear();
    m_inc.clear();
    m_coef.clear();
}

void LMConvert::debug() const
{
    std::printf("LMConvert @ %p\n", static_cast<const void*>(this));
    std::printf("\tm_npts =%3d\n", m_npts);
    std::printf("\tm_l    =%3d\n", m_l);
    std::printf("\tm_m    =%3d\n", m_m);
    std::printf("\tm_nout =%3d\n", m_nout);
    std::printf("\tm_ninc =%3d\n", m_ninc);
    std::printf("\tm_ncoef=%3d\n", m_ncoef);
    std::printf("\tm_inc:\n");
    for (int v : m_inc)
        std::printf("\t  %2d\n", v);
    std::printf("\tm_coef:\n");
    for (std::size_t k = 0; k + 1 < m_coef.size(); k += 2)
        std::printf("\t  %4.2f %4.2f\n", m_coef[k], m_coef[k + 1]);
    std::printf("\tm_outp:\n");
    for (float v : m_outp)
        std::printf("\t  %7.1f\n", v);
}

} // namespace qkcore
