// display/DispXView.h -- the window that shows one image zoomed and scrolled: it keeps the canvas
// as large as the zoomed image (its window within the window system's limit) and moves it to
// scroll, drives its own scroll bars, runs every zoom operation and tells its frame of each change
// so the other views follow.
#pragma once

#include "display/DispXCanvas.h"
#include "display/GeoMapper.h"
#include "display/ZoomRules.h"

#include <ui/View.h>

class Img;

namespace blotara {

class DisplayDoc;

class DispXCanvas;
class DispXMap;
class EventScroll;

/// The display frame as the view it holds sees it (DispXFrame answers): the window the view lies
/// in, and where it sends the zoom and scroll events it makes so that the other views of its
/// document follow.
class ViewHolder {
public:
    virtual wxWindow* holderWindow() = 0;
    virtual void SendEvent(CObject* event) = 0;

protected:
    ~ViewHolder() = default;
};

class DispXView : public CView, public GeoMapper, public CanvasView {
    DECLARE_DYNAMIC(DispXView)
public:
    DispXView(Img* image, ViewHolder* frame, DisplayDoc* doc, int channel);
    ~DispXView() override;

    DispXCanvas* GetCanvas() const { return m_canvas; }
    wxWindow* viewWindow() override { return this; }
    DispXView* dispView() override { return this; }
    const GeoMapper& geometry() const override { return *this; }
    DispXMap* GetMapWindow() const;
    double PhysicalFactor() const;

    // ---- conversions through the canvas (the client corners of the view in canvas pixels)
    CPoint ViewToCanvasPoint(CPoint p) const override { return ViewToCanvas(p); }
    /// The canvas pixel that the canvas window's top-left pixel shows: (0, 0) unless the zoomed
    /// image is larger than a window can be.
    CPoint CanvasOrigin() const override { return m_canvasOrigin; }
    CSize ClientSize() const override;
    /// The image point under the view's client centre, clamped.
    CPoint CentreImagePoint() const;
    CRect GetVisibleImageRect() const;

    // ---- zoom
    void MagnifyAtCenter(int n);
    void ReduceAtCenter(int n);
    void ZoomToActualSize() override;
    void SetMagnification(double factor) override;
    void SetMagnificationAt(int x, int y, double factor);
    void FitToWindow(int redraw) override;
    void SetZoomAt(int x, int y, int numerator, int denominator) override;
    void ZoomStep(int x, int y, int direction) override;
    void ZoomAtCenter(int direction);
    static std::optional<ZoomFraction> ZoomToFraction(double f, double tolerance)
    {
        return blotara::ZoomToFraction(f, tolerance);
    }
    void NormaliseZoom();

    // ---- scrolling
    void CenterOn(int x, int y);
    void ScrollToImagePos(int x, int y) override;
    void ScrollBy(int dx, int dy) override;
    void MoveCanvasBy(int dx, int dy);
    void HandleScrollBar(int message, int code, int position);

    // ---- zoom areas
    void PushZoomArea() override;
    void PopZoomArea() override;
    void ResetZoomArea() override;

    // ---- layout and repaint
    void UpdateLayout() override;
    void UpdateMargins();
    void UpdateScrollRanges();
    void PlaceCanvas();
    void RecalcDisplaySize();
    /// Hands the visible area to the map window and tells the owner the view changed.
    void RefreshView() override;
    void RedrawCanvas();

    void SetMouseMode(int mode) override;
    int GetMouseMode() const override { return m_mouseMode; }
    int ForwardCanvasCommand(int code);
    void OpenMapWindow();
    void ToggleMapWindow() override;
    void UpdateMapWindow();
    void MoveMapWindowHome();

    // ---- replay of another view's events
    int ApplyZoomEvent(double factor, int x, int y);
    int ApplyZoomStackEvent(int type);
    int ApplyScrollEvent(const EventScroll& event);

protected:
    void OnSize(UINT, int cx, int cy) override;
    void OnHScroll(UINT code, UINT pos, wxScrollBar*) override;
    void OnVScroll(UINT code, UINT pos, wxScrollBar*) override;
    void OnLButtonDown(UINT, CPoint) override;
    void OnRButtonDown(UINT, CPoint) override;

private:
    void zoomAbout(CPoint imagePoint, ZoomFraction zoom);
    void storeZoom(ZoomFraction zoom);
    void sendScroll(int type, int x, int y, int message = 0, int code = 0, int position = 0);
    void scrollBarMessage(int message, int code, int position, bool notify);
    void setRedraw(bool on);

    ViewHolder* m_frame = nullptr;
    DispXCanvas* m_canvas = nullptr;
    int m_mouseMode = 0;
    CPoint m_canvasOrigin{0, 0};
    bool m_redraw = true;
};

} // namespace blotara
