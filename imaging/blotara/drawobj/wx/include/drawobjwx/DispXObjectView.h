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

    /// The canvas keeps no picture to draw into between its paints, so what objects draw here
    /// goes to a scratch context, and handing it back repaints the canvas, which draws every
    /// object where it now is.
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
    CRecordingDC m_scratch;
};
