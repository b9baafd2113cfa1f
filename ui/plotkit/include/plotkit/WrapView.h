// plotkit/WrapView.h -- one long trace wrapped into panels stacked like lines of text: each panel
// shows one slice of the document's x range with its own plot, axes and label, one readout band
// sits on top, and one scroll bar moves the wrapped range along the full range.
#pragma once

#include "plotkit/GraphView.h"
#include "plotkit/SampleListDoc.h"

#include <vector>

class ZQWrapView;

/// What every part of one wrapped panel knows: how many panels there are and which one it draws.
class ZQWrapPannelPart {
public:
    void setSiblingInfo(short count, short index)
    {
        m_count = count;
        m_index = index;
    }

protected:
    short m_count = 0;
    short m_index = -1;
};

class ZQWrapPannelCoordView : public C2DCoordView, public ZQWrapPannelPart {
    DECLARE_DYNCREATE(ZQWrapPannelCoordView)
public:
    /// Zooms the whole wrapped range so that this panel shows [min x, max x] of the corners.
    void vZoom(const CDblPt& p1, const CDblPt& p2) override;
    void vReduce() override;
    /// A panel never shows a scroll bar of its own: the wrapped view's moves all panels.
    void ShowScrollBar(UINT bar, BOOL show) override;

protected:
    CDblRange shownXRange() const override;
    /// Clicks also make the wrapped view the active view of its frame.
    void OnLButtonDown(UINT flags, CPoint point) override;
    void OnRButtonDown(UINT, CPoint) override;
    void OnLButtonDblClk(UINT, CPoint) override;
    void OnRButtonDblClk(UINT, CPoint) override;
    void OnLButtonUp(UINT flags, CPoint point) override;
    ZQWrapView* wrapView() const;
};

class ZQWrapPannelXAxisView : public C2DXAxisView, public ZQWrapPannelPart {
    DECLARE_DYNCREATE(ZQWrapPannelXAxisView)
public:
    void OnPrint(CDC* dc, CPrintInfo* info) override;

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT, CPoint) override;
    void OnRButtonDown(UINT, CPoint) override;
    void OnLButtonUp(UINT, CPoint) override { }
};

class ZQWrapPannelYAxisView : public C2DYAxisView, public ZQWrapPannelPart {
    DECLARE_DYNCREATE(ZQWrapPannelYAxisView)
public:
protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT, CPoint) override;
    void OnRButtonDown(UINT, CPoint) override;
    void OnLButtonDblClk(UINT, CPoint) override;
    void OnLButtonUp(UINT, CPoint) override { }
};

class ZQWrapPannelLabelView : public CGraphTitleView, public ZQWrapPannelPart {
    DECLARE_DYNCREATE(ZQWrapPannelLabelView)
public:
    void OnPrint(CDC* dc, CPrintInfo* info) override;

protected:
    void OnDraw(CDC* dc) override;
    void OnLButtonDown(UINT, CPoint) override;
    void OnRButtonDown(UINT, CPoint) override;
    void OnLButtonDblClk(UINT, CPoint) override;
    void OnLButtonUp(UINT, CPoint) override { }
};

class ZQWrapView : public CView {
    DECLARE_DYNCREATE(ZQWrapView)
public:
    ZQWrapView();
    /// Deletes the panels' arrays and the graph document (the view owns it).
    ~ZQWrapView() override;
    C2DGraphVect* GetDocument() const;

    void setNumPannels(short count) { m_count = count > 0 ? count : 1; }
    short getNumPannels() const { return m_count; }
    void setSampleList(ZQSampleListDoc* list) { m_sampleList = list; }
    ZQSampleListDoc* getSampleList() const { return m_sampleList; }
    BOOL bIsTraceVisible() const { return m_traceShown; }
    void vResetTraceLayout();
    CRange getXPixRange(short index) const;
    CRange getYPixRange(short index) const;
    void zoomInScrollBar(double x0, double x1);
    void zoomOutScrollBar();
    /// The slice of panel `index` of the document's current x range.
    CDblRange sliceOf(int index, const CDblRange& range) const;
    CDblRange GetFullXRange() const { return m_fullX; }

    void OnInitialUpdate() override;
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnHScroll(UINT code, UINT pos, wxScrollBar* bar) override;

    virtual void ReduceToStartPoint(int level);
    virtual void OnSubVwButtonDblClk(const CDblPt& data, CPoint device, char button);
    /// The plot rectangle of panel `index` inside `rect`.
    virtual CRect assignCoordRects(CDC& dc, const CRect& rect, int index);
    virtual void updateLayout();

    /// Deletes the readout pane, the panels and the graph document.
    void cleanUp();
    void cleanUpViewHolders();

    ZQWrapPannelCoordView* pGetPannel(int i) const { return m_plots[std::size_t(i)]; }
    ZQWrapPannelXAxisView* pGetPannelXAxis(int i) const { return m_xAxes[std::size_t(i)]; }
    C2DTraceView* pGetTraceView() const { return m_traceView; }

    void OnViewZoomin();
    void OnViewZoomout();
    void OnViewSelect();

    /// For derived views that frame themselves as a selected graph pane does: the area inside the
    /// frame, and the frame drawn in blue along the edges of `window`.
    static CRect OnNcCalcSize(const CRect& window);
    static void OnNcPaint(CDC& dc, const CRect& window);

protected:
    void OnDraw(CDC*) override { }
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnLButtonDown(UINT, CPoint) override { SetCapture(); }
    void OnLButtonUp(UINT, CPoint) override { ReleaseCapture(); }
    void OnSize(UINT, int, int) override { updateLayout(); }

    short m_count = 1;
    CDblRange m_fullX;
    CDblRange m_currentX;
    std::vector<ZQWrapPannelCoordView*> m_plots;
    std::vector<ZQWrapPannelXAxisView*> m_xAxes;
    std::vector<ZQWrapPannelYAxisView*> m_yAxes;
    std::vector<ZQWrapPannelLabelView*> m_labels;
    C2DTraceView* m_traceView = nullptr;
    int m_traceShown = 1;
    C2DTrace m_trace;
    ZQSampleListDoc* m_sampleList = nullptr;
};
