// ZQCapSequen.cpp -- the base-caller well: construction, its trace factory, the end of usable data and
// the band event of a channel at a scan.
#include <callplug/adapter/ZQCapSequen.h>

#include "ChannelRun.h"
#include "EventIndex.h"

#include <algorithm>
#include <vector>

namespace callplug {

ZQCapSequen::ZQCapSequen(int numChnls, int numScans, double** data, double rate)
    : dataEndPnt(numScans - 1), rawSignalStartPnt(0), rawSignalEndPnt(numScans - 1), rawData(data)
{
    // Inside this constructor the virtual createTraces is this class's: every channel becomes a
    // sequencing trace before it wraps the caller's array.
    construct(numChnls, numScans, data, rate);
}

ZQCapSequen::ZQCapSequen(int numChnls, int numScans)
{
    m_numScans = numScans;
    m_numChnls = numChnls;
    m_signalStartPnt = 0;
    m_signalEndPnt = 0;
    m_approxPeakWidth = -1;
    createTraces(numChnls);
    m_systemSSM = std::make_unique<ZQdbMatrix>(0, numChnls - 1, 0, numChnls - 1);
    m_appliedSSM = std::make_unique<ZQdbMatrix>(0, numChnls - 1, 0, numChnls - 1);
    for (auto& t : m_traces)
        t->init(numScans);
}

ZQCapSequen::ZQCapSequen(const ZQCapSequen& other)
    : tracekit::ZQWell(), refHeight(other.refHeight), dataEndPnt(other.dataEndPnt),
      rawSignalStartPnt(other.rawSignalStartPnt), rawSignalEndPnt(other.rawSignalEndPnt),
      rawData(other.rawData), keepRawData(other.keepRawData)
{
    copy(other);
}

ZQCapSequen::~ZQCapSequen() = default;

ZQCapSequen::EventScope::EventScope(ZQCapSequen& w) : well(w), owner(!w.eventIndex)
{
    if (!owner)
        return;
    if (well.keptIndex) {
        well.eventIndex = std::move(well.keptIndex);
        well.eventIndex->refresh();
    } else {
        well.eventIndex = std::make_unique<EventIndex>(well);
    }
}

ZQCapSequen::EventScope::~EventScope()
{
    if (owner)
        well.keptIndex = std::move(well.eventIndex);
}

EventIndex* ZQCapSequen::eventIndexInUse() const
{
    return eventIndex && eventIndex->usable() ? eventIndex.get() : nullptr;
}

void ZQCapSequen::samplesChanged(int c, int a, int b)
{
    ++sampleEdits;
    if (eventIndex) {
        eventIndex->changed(c, a, b);
        // The walks read their record only while an index is in use, so only then are the edits
        // they must know of noted.
        if (walkRec.active)
            walkRec.noteEdit(c, a, b, sampleEdits);
    }
}

void ZQCapSequen::createTraces(int)
{
    m_traces.clear();
    for (int c = 0; c < m_numChnls; ++c)
        m_traces.push_back(std::make_unique<ZQTraceSequen>());
}

int ZQCapSequen::setSignalEndPnt(int end)
{
    tracekit::ZQWell::setSignalEndPnt(end);
    const int former = dataEndPnt;
    if (!(end >= dataEndPnt && dataEndPnt > 0))
        dataEndPnt = end;
    return former;
}

void ZQCapSequen::deAnomalousNegativePeaks(bool flag)
{
    std::vector<tracekit::ZQTrace*> traces;
    traces.reserve(m_traces.size());
    for (auto& t : m_traces)
        traces.push_back(t.get());
    tracekit::ZQTrace::deAnomalousNegativePeaks(traces, flag);
}

void ZQCapSequen::smoothingDips()
{
    for (int c = 0; c < m_numChnls; ++c)
        getTrace(c).smoothingDips();
}

bool ZQCapSequen::findChannelEvent(int scan, const tracekit::ZQTrace& trace, char chnl, int lo, int hi,
                                   ZQBandEvent& out) const
{
    ChannelRun run;
    if (!findChannelRun(trace, scan, lo, hi, run))
        return false;
    out.set(run.start, run.end, chnl, trace);
    return true;
}

bool ZQCapSequen::findChannelEvent(int chnl, int scan, ZQBandEvent& out) const
{
    if (chnl < 0 || chnl >= m_numChnls)
        return false;
    return findChannelEvent(scan, *m_traces[chnl], static_cast<char>(chnl), m_signalStartPnt, m_signalEndPnt,
                            out);
}

} // namespace callplug
