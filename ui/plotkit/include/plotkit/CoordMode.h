// plotkit/CoordMode.h -- how a plot area reads the mouse: interaction modes (mouse shape, what the
// buttons and keys do) and cursors (what follows the mouse and what the readout shows).
#pragma once

#include "plotkit/Types.h"

#include <ui/DC.h>

#include <wx/cursor.h>
#include <wx/image.h>

class C2DGraphVect;
class CCoordCursor;

namespace plotkit {
/// The plot area as its interaction modes and cursors see it (C2DCoordView answers): its graph
/// document and cursor, the conversions between client pixels and data through a prepared
/// context, and the mode changes and edits a press or a key leads to.
class PlotArea {
public:
    virtual C2DGraphVect* GetDocument() const = 0;
    virtual CCoordCursor* pGetCursor() const = 0;
    /// The height of the client area in pixels.
    virtual int iGetClientHeight() const = 0;
    /// Draws the whole plot again at the next paint.
    virtual void vRepaint() = 0;
    virtual CDblPt toData(CDC& dc, CPoint device) const = 0;
    virtual CPoint toDevice(CDC& dc, const CDblPt& data) const = 0;
    virtual void vZoom(const CDblPt& p1, const CDblPt& p2) = 0;
    virtual void vReduce() = 0;
    virtual void vSetNullMode() = 0;
    virtual void vSetZoomMode() = 0;
    virtual void vSetZoomDragMode(const CDblPt& start) = 0;
    virtual void vSetBaselinePtDragMode(const CDblPt& previous, const CDblPt& node, const CDblPt& next) = 0;
    virtual void vSetDrawPeaksMode() = 0;
    virtual void vSetDrawPeaksDragMode(const CDblPt& start) = 0;
    virtual void vMoveBaselinePt(const CDblPt& point) = 0;
    virtual void vDeleteBaselinePt() = 0;
    virtual void vInsertBaselinePt(const CDblPt& point) = 0;

protected:
    ~PlotArea() = default;
};
} // namespace plotkit

/// Numbers of the mode cursors the program supplies (ui::setCursorResource).
enum ModeCursor : int {
    kCursorDrawPeaks = 231,
    kCursorReduce = 232,
    kCursorSplitPeaks = 233,
    kCursorZoomDrag = 234,
    kCursorZoom = 236,
};

class CCoordMode {
public:
    virtual ~CCoordMode() = default;
    virtual wxCursor hGetCursor() const { return wxCursor(wxCURSOR_ARROW); }
    /// Whether the plot cursor follows the mouse for these MK_ flags.
    virtual int bMoveCursor(UINT) const { return TRUE; }
    /// `dc` is the plot area's prepared client context; the point is in client pixels.
    virtual void vLButtonDown(CDC&, plotkit::PlotArea*, UINT, CPoint) { }
    virtual void vLButtonUp(CDC&, plotkit::PlotArea*, UINT, CPoint) { }
    virtual void OnRButtonUp(CDC&, plotkit::PlotArea*, UINT, CPoint) { }
    virtual void vKeyDown(plotkit::PlotArea*, UINT, UINT, UINT) { }
    virtual void vKeyUp(plotkit::PlotArea*, UINT, UINT, UINT) { }
};

class CNullMode : public CCoordMode {
public:
    int bMoveCursor(UINT flags) const override { return (flags & MK_LBUTTON) != 0; }
    /// Picks a baseline node of a lone line profile to drag.
    void vLButtonDown(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
    /// Insert puts a baseline node at the cursor.
    void vKeyUp(plotkit::PlotArea* view, UINT key, UINT repeat, UINT flags) override;
};

class CZoomMode : public CCoordMode {
public:
    wxCursor hGetCursor() const override;
    void vLButtonDown(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
};

class CZoomDragMode : public CCoordMode {
public:
    wxCursor hGetCursor() const override;
    void vLButtonUp(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
};

class CReduceMode : public CCoordMode {
public:
    wxCursor hGetCursor() const override;
    void vLButtonDown(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
};

class CBaselinePtDragMode : public CCoordMode {
public:
    void vLButtonUp(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
    /// Delete removes the node being dragged.
    void vKeyUp(plotkit::PlotArea* view, UINT key, UINT repeat, UINT flags) override;
};

class CSplitPeaksMode : public CCoordMode {
public:
    wxCursor hGetCursor() const override;
    void vLButtonUp(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
};

class CDrawPeaksMode : public CCoordMode {
public:
    wxCursor hGetCursor() const override;
    void vLButtonDown(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
};

class CDrawPeaksDragMode : public CCoordMode {
public:
    wxCursor hGetCursor() const override;
    void vLButtonUp(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
};

/// What follows the mouse over the plot. Points start as "no value" (x = kNoValue).
class CCoordCursor {
public:
    virtual ~CCoordCursor() = default;
    void vSetFirstVal(const CDblPt& p) { m_first = p; }
    CDblPt GetFirstVal() const { return m_first; }
    CDblPt GetLastVal() const { return m_last; }
    int bIsVisible() const { return m_visible; }
    void vShow(int show) { m_visible = show ? 1 : 0; }
    static bool hasValue(const CDblPt& p) { return p.dGetX() < kNoValue; }

    /// Both points lose their values; TRUE when the last one had a value.
    virtual int bReset();
    virtual void vDraw(CDC&, plotkit::PlotArea*) { }
    virtual void vUnDraw(CDC&, plotkit::PlotArea*) { }
    /// Follows the mouse to `point` (client pixels) and returns the points the readout shows.
    virtual CDblPtVect Move(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) = 0;

protected:
    CDblPt m_first{kNoValue, kNoValue};
    CDblPt m_last{kNoValue, kNoValue};
    int m_visible = 0;
};

/// A vertical line at the mouse over the whole plot; it puts back the pixels it covered.
class CBarCursor : public CCoordCursor {
public:
    CBarCursor() = default;
    CBarCursor(const CBarCursor& other) : CCoordCursor(other) { }
    CBarCursor& operator=(const CBarCursor& other)
    {
        CCoordCursor::operator=(other);
        m_column = wxImage();
        return *this;
    }
    virtual void vReset();
    void vDraw(CDC& dc, plotkit::PlotArea* view) override;
    void vUnDraw(CDC& dc, plotkit::PlotArea* view) override;
    CDblPtVect Move(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;

private:
    void saveColumn(CDC& dc, int x, int height);
    void restoreColumn(CDC& dc, int x);

    // The pixels under the line, one pixel wide and as high as the client area (copies start
    // without one: the picture it came from is the other cursor's).
    wxImage m_column;
    int m_columnHeight = 0;
};

/// A rubber-band rectangle from the first value to the mouse.
class CRectCursor : public CCoordCursor {
public:
    CDblPtVect Move(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
};

/// A baseline node dragged between its neighbours.
class CPtDragCursor : public CCoordCursor {
public:
    virtual void vReset();
    void vSetNextVal(const CDblPt& p) { m_next = p; }
    void vSetRefVal(const CDblPt& p) { m_ref = p; }
    CDblPtVect Move(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;

private:
    void drawFigure(CDC& dc, const CDblPt& at, plotkit::PlotArea* view, CSize half);

    CDblPt m_next{kNoValue, kNoValue};
    CDblPt m_ref{0.0, 0.0};
};

/// Two full-height lines and a joining line: the span of a peak being drawn.
class CRangeCursor : public CCoordCursor {
public:
    CDblPtVect Move(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
};

/// Draws nothing; reports the point under the mouse.
class CNullCursor : public CCoordCursor {
public:
    CDblPtVect Move(CDC& dc, plotkit::PlotArea* view, UINT flags, CPoint point) override;
};
