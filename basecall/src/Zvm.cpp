// Base caller: the spacing model's tables.
#include <qkcore/Zvm.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace qkcore {

namespace {

struct SourceConstants {
    double crossover; // fraction of its peak at which a band's Gaussian spectrum is cut
    int maxFbw;
    double lifterLo; // lifter is 0 below this quefrency bin ...
    double lifterHi; // ... and 1 above this one
};

SourceConstants constantsFor(int fluor)
{
    return fluor ? SourceConstants{0.23, 175, 7.0, 24.0} : SourceConstants{0.2, 200, 13.0, 23.0};
}

} // namespace

Zvm::Zvm(int fluor)
    : m_a(2 * kPoints), m_b(2 * kPoints), m_c(2 * kPoints + 2), m_gauss(kPoints), m_lifter(kPoints),
      m_omega2(kPoints), m_bwTable(kSpacings)
{
    bdStatics(fluor);
    // The transform bin at which a Gaussian band of spacing k has fallen to the crossover fraction of
    // its peak.
    const SourceConstants c = constantsFor(fluor);
    for (int k = 1; k <= kSpacings; ++k) {
        const double bin =
            std::sqrt(std::log(c.crossover) / -0.5) * 2 / k * kPoints / (2 * std::numbers::pi) + 0.5;
        m_bwTable[k] = std::min(c.maxFbw, static_cast<int>(bin));
    }
}

void Zvm::bdStatics(int fluor)
{
    const SourceConstants c = constantsFor(fluor);
    const double lo = c.lifterLo, hi = c.lifterHi;
    const double a = std::numbers::pi / (hi - lo);
    const double b = std::numbers::pi / 2 - a * hi;
    m_lifter[1] = 0.0;
    m_lifter[kPoints / 2 + 1] = 1.0;
    for (int k = 2; k <= kPoints / 2; ++k) {
        double v = 1.0;
        if (k < lo)
            v = 0.0;
        else if (k <= hi)
            v = (std::sin(a * k + b) + 1) / 2;
        m_lifter[k] = v;
        m_lifter[kPoints + 2 - k] = v;
    }
    const double step = 2 * std::numbers::pi / kPoints;
    for (int k = 1; k <= kPoints; ++k) {
        const double w = step * (k <= kPoints / 2 ? k - 1 : k - (kPoints + 1));
        m_omega2[k] = w * w;
    }
}

} // namespace qkcore
