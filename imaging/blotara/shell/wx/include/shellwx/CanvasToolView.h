// shellwx/CanvasToolView.h -- the display canvas of an image view as the draw objects and their
// tools see it: a device context in image pixels over the canvas's picture, the canvas zoom, the
// image size, repaints, the mouse capture and the cursor.
#pragma once

#include <drawobj/ToolView.h>

class CView;
namespace blotara {
class DispXCanvas;
}

class CanvasToolView : public ToolView {
public:
    /// `canvas` and `view` must outlive this object (the image view owns both).
    CanvasToolView(blotara::DispXCanvas& canvas, CView& view);

    CDC* getImageDC() override;
    void releaseImageDC(CDC* dc) override;
    double getZoom() const override;
    CSize getImageSize() const override;
    void invalidateImageRect(const CRect& rect) override;
    bool getCursorScreenPos(CPoint& point) const override;
    CRect getCanvasScreenRect() const override;
    ui::DocumentView* documentView() override;

    void setCapture() override;
    void releaseCapture() override;
    void setCursor(const ToolCursor& cursor) override;
    bool mouseMovesPending() const override;
    void redrawAll() override;

private:
    blotara::DispXCanvas& m_canvas;
    CView& m_view;
};
