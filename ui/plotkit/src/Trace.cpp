// Trace.cpp -- the readout model.
#include "plotkit/Trace.h"

#include <cstdlib>

// Stores the current x and a fixed number of y values, with kNoValue for those not set. Setters
// store first and then pass the value to the first view if it is a sink, whereas a reset notifies
// all views.
IMPLEMENT_DYNCREATE(C2DTrace, CDocument)

C2DTrace::C2DTrace()
{
    m_y.fill(kNoValue);
}

void C2DTrace::vReset()
{
    m_x = kNoValue;
    m_y.fill(kNoValue);
    UpdateAllViews(nullptr, 0);
}

C2DTraceSink* C2DTrace::firstSink() const
{
    return GetViews().empty() ? nullptr : dynamic_cast<C2DTraceSink*>(GetViews().front());
}

void C2DTrace::vSetXValue(double x)
{
    m_x = x;
    if (C2DTraceSink* sink = firstSink())
        sink->vSetXValue(x);
}

void C2DTrace::vSetYValue(double y, int index)
{
    if (index < 0 || index >= kMaxValues)
        return;
    m_y[static_cast<std::size_t>(index)] = y;
    if (C2DTraceSink* sink = firstSink())
        sink->vSetYValue(y, index);
}

double C2DTrace::dGetYValue(int index) const
{
    return index >= 0 && index < kMaxValues ? m_y[static_cast<std::size_t>(index)] : kNoValue;
}

int C2DTrace::iGetWndHeight(CDC& dc)
{
    // Text mapping with zero origins makes one unit one pixel before the font is mapped. lfHeight
    // may be negative, hence the abs; a height of -16 gives 24.
    dc.SetMapMode(MM_TEXT);
    dc.SetWindowOrg(0, 0);
    dc.SetViewportOrg(0, 0);
    m_font.vMap(dc);
    return std::abs(m_font.lfHeight) * 3 / 2;
}
