// BaseConfidence.cpp -- the confidence of every called base: the bases of the seeded span are the
// core, others are scored by how far their height, shape and spacing stray from the core's, and
// every base by how far its width and interval stray from the read's trends.
#include <callplug/adapter/ZQCapSequen.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <cstddef>
#include <memory_resource>
#include <vector>

namespace callplug {

namespace {

// exp(-d2 / 2V); with no spread (V of 0) the limit: 1 for no deviation, 0 for any.
double gaussFactor(double d2, double V)
{
    if (V > 0)
        return std::exp(-0.5 * d2 / V);
    return d2 == 0 ? 1.0 : 0.0;
}

} // namespace

void ZQCapSequen::assignBaseConfidence()
{
    // The list is walked once into a table: the passes below then load their bases independently
    // of each other instead of each waiting on the link before it. The table lives on the stack
    // for reads of usual length, as a heap block of a new size here moves where the large blocks
    // of later steps land.
    std::array<std::byte, 16384> room;
    std::pmr::monotonic_buffer_resource local(room.data(), room.size());
    std::pmr::vector<ZQBase*> bases(&local);
    bases.reserve(static_cast<std::size_t>(std::max(baseList.getNumBases(), 0)));
    for (ZQBase* b = baseList.firstBasePnter(1); b; b = b->pnterToNext(1))
        bases.push_back(b);
    baseList.assignSpanConfidence();
    std::vector<ZQBase*> core;
    for (ZQBase* b : bases)
        if (b->getConfidence() == 1.0)
            core.push_back(b);
    const double k = static_cast<double>(core.size());
    if (core.size() <= 1)
        return;
    double m = 0.0;
    for (const ZQBase* b : core)
        m += b->getHeight(0);
    m /= k;
    double VH = 0.0, VA = 0.0, VS = 0.0;
    for (const ZQBase* b : core) {
        VH += (b->getHeight(0) - m) * (b->getHeight(0) - m);
        VA += b->getPkAsymmetryIndex(0) * b->getPkAsymmetryIndex(0);
        VS += b->getSpcAsymmetryIndex() * b->getSpcAsymmetryIndex();
    }
    VH = VH / (k - 1) * 20.00000001;
    VA = VA / (k - 1) * 40.00000001;
    VS = VS / (k - 1) * 20.00000001;
    for (ZQBase* b : bases) {
        if (b->getTraceCode(0) == 4) {
            b->setConfidence(0.25);
        } else if (b->getConfidence() < 1.0) {
            const double h = b->getHeight(0) - m, a = b->getPkAsymmetryIndex(0),
                         s = b->getSpcAsymmetryIndex();
            b->setConfidence(gaussFactor(h * h, VH) * gaussFactor(a * a, VA) * gaussFactor(s * s, VS));
        }
        if (b->getNumPeaks() > 1)
            b->setConfidence(b->getConfidence() * b->getProbability(0));
    }
    const double numBases = baseList.getNumBases();
    // Each base's deviation is formed once and read again when the spread is known.
    std::vector<double> dev;
    auto trend = [&](int order, bool fitted, const double* c, auto deviation) {
        if (!fitted)
            return;
        dev.clear();
        double V = 0.0;
        for (const ZQBase* b : bases) {
            const double d = deviation(b, synthesize(c, order, b->getLocatn(0), 0.0));
            dev.push_back(d);
            V += d * d;
        }
        V = V / numBases * 10.00000001;
        for (std::size_t i = 0; i < bases.size(); ++i)
            bases[i]->setConfidence(bases[i]->getConfidence() * gaussFactor(dev[i] * dev[i], V));
    };
    double cW[3], cI[4];
    trend(2, baseList.polynomialFitPeakWidth(2, cW), cW,
          [](const ZQBase* b, double predicted) { return predicted - b->getSigma(0); });
    trend(3, baseList.polynomialFitInterval(3, cI), cI,
          [](const ZQBase* b, double predicted) { return predicted - b->getAveInterval(); });
}

} // namespace callplug
