// PluginSamples.cpp -- per-sample state of the plug-in: wells over the caller's arrays and the step
// machine that keeps the procedures in order.
#include <callplug/PluginSamples.h>

#include <cmath>

namespace callplug {

void PluginSamples::reset(int n)
{
    m_samples.clear();
    if (n > 0)
        m_samples.resize(static_cast<std::size_t>(n));
}

PluginSample* PluginSamples::sample(int s)
{
    if (s < 0 || s >= count())
        return nullptr;
    return &m_samples[static_cast<std::size_t>(s)];
}

PluginSample* PluginSamples::withWell(int s)
{
    PluginSample* sample = this->sample(s);
    return sample && sample->well ? sample : nullptr;
}

void PluginSamples::setRawData(int s, double** channels, int numChnls, int numScans, float rate,
                               const char* baseOrder)
{
    PluginSample* sample = this->sample(s);
    if (!sample)
        return;
    sample->well.reset();
    sample->peeked = nullptr;
    sample->nextStep = 0;
    // The searches and filter steps hold four channels, and every time threshold is a number of
    // seconds times the rate: other shapes would send them outside the arrays.
    if (numChnls != 4 || numScans < 1 || !channels || !baseOrder || !std::isfinite(rate) || rate <= 0.0f)
        return;
    for (int c = 0; c < numChnls; ++c)
        if (!channels[c])
            return;
    sample->rate = rate;
    // Four letters at most; a shorter text ends the copy at its terminator.
    int k = 0;
    for (; k < 4 && baseOrder[k]; ++k)
        sample->baseOrder[k] = baseOrder[k];
    for (; k < 5; ++k)
        sample->baseOrder[k] = '\0';
    sample->well = std::make_unique<ZQCapSequen>(numChnls, numScans, channels, static_cast<double>(rate));
}

int PluginSamples::setSignalRange(int s, int start, int end)
{
    PluginSample* sample = withWell(s);
    if (!sample || start < 0 || start > end || end >= sample->well->getNumScans())
        return 0;
    sample->well->setSignalStartPnt(start);
    sample->well->setSignalEndPnt(end);
    return 1;
}

unsigned char PluginSamples::execute(int s, int p)
{
    PluginSample* sample = withWell(s);
    if (!sample || p != sample->nextStep)
        return 0;
    if (p >= 1 && !sample->usedSSM)
        sample->usedSSM = std::make_unique<UsedMatrix>();
    if (p < 0 || p >= kNumProcedures)
        return 0;
    double quality = 0.0;
    const bool ok =
        runProcedure(*sample->well, p, sample->usedSSM ? sample->usedSSM->rows.data() : nullptr, quality);
    if (p == kNumProcedures - 1) {
        // The quality is kept whatever it is; a call that could not be started gives exactly 0.
        sample->quality = static_cast<float>(quality);
        if (!ok || sample->quality == 0.0f)
            return 0;
    } else if (!ok) {
        return 0;
    }
    sample->nextStep = p + 1;
    return 1;
}

} // namespace callplug
