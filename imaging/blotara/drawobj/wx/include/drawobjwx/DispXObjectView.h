// drawobjwx/DispXObjectView.h -- the display's image view as the view of the draw objects and the
// tool manager: image size and zoom, repaints, the mouse capture and cursor on its canvas.
#pragma once

#include <drawobj/ToolView.h>
#include <ui/DC.h>

namespace blotara {
class DispXView;
}

class DispXObjectView : public ToolView {
public:
    explicit DispXObjectView(blotara::DispXView* view) : m_view(view) { }

    /// Draws into the canvas's picture in image pixels, as a window context would, so figures
    /// drawn by inversion (rubber bands, moved objects) show and go again.
    CDC* getImageDC() override;
    void releaseImageDC(CDC* dc) override;
    double getZoom() const override;
    CSize getImageSize() const override;
    void invalidateImageRect(const CRect& rect) override;
    bool getCursorScreenPos(CPoint& at) const override;
    CRect getCanvasScreenRect() const override;

    void setCapture() override;
    void releaseCapture() override;
    void setCursor(const ToolCursor& cursor) override;
    bool mouseMovesPending() const override;
    void redrawAll() override;

private:
    blotara::DispXView* m_view;
};
