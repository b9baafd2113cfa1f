// plotkit/Trace.h -- the readout model of a plot area: the x value and one y value per graph
// under the cursor.
#pragma once

#include "plotkit/Types.h"

#include <ui/DC.h>
#include <ui/Document.h>
#include <ui/LogFont.h>

#include <array>

/// What a readout pane offers its model: drawing one value at once, without a full repaint.
class C2DTraceSink {
public:
    virtual ~C2DTraceSink() = default;
    virtual void vSetXValue(double x) = 0;
    virtual void vSetYValue(double y, int index) = 0;
};

class C2DTrace : public CDocument {
    DECLARE_DYNCREATE(C2DTrace)
public:
    /// One y value per graph of a pane.
    static constexpr int kMaxValues = 20;

    C2DTrace();
    /// Every value becomes "no value"; the views are told (hint 0).
    void vReset();
    /// Stores the value and has the first view draw it.
    void vSetXValue(double x);
    /// As vSetXValue; an index outside the values is ignored.
    void vSetYValue(double y, int index);
    double dGetXValue() const { return m_x; }
    /// "No value" outside the values.
    double dGetYValue(int index) const;
    void vSetFont(CLogFont font) { m_font = font; }
    CLogFont GetFont() const { return m_font; }
    int iGetWndHeight(CDC& dc);

private:
    C2DTraceSink* firstSink() const;

    CLogFont m_font{100, "Arial", 0};
    double m_x = kNoValue;
    std::array<double, kMaxValues> m_y;
};
