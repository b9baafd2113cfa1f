// drawobj/ObjectView.h -- what draw objects and their manager need of the view they are shown
// in: a device context mapped to image pixels, the zoom, the image's size, repaint requests, and
// the document view that updates follow.
#pragma once

#include <ui/Types.h>

class CDC;
namespace ui {
class DocumentView;
}

class ObjectView {
public:
    virtual ~ObjectView() = default;
    /// A device context mapped to image pixels, or null when the view has none; the caller hands
    /// it back with releaseImageDC.
    virtual CDC* getImageDC() = 0;
    virtual void releaseImageDC(CDC* dc) = 0;
    virtual double getZoom() const = 0;

    /// The size of the image shown, in pixels.
    virtual CSize getImageSize() const { return {0, 0}; }
    /// Asks for `rect` (image pixels) to be painted again.
    virtual void invalidateImageRect(const CRect&) { }
    /// The mouse cursor's position on the screen; false when it cannot be read.
    virtual bool getCursorScreenPos(CPoint&) const { return false; }
    /// The canvas window's rectangle on the screen (as large as the zoomed image).
    virtual CRect getCanvasScreenRect() const { return {}; }
    /// The view as its document's observers know it (the sender of updates); null when it is none.
    virtual ui::DocumentView* documentView() { return nullptr; }
};
