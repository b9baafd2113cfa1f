// CanvasMode.h -- one mouse mode of the image canvas: what a press, a move, a release, a double
// click and the keys do while the view is in that mode, which marks it leaves in the picture and
// which text the status shows for it. The canvas keeps the marks and texts itself (a mark stays
// until the canvas clears it, whatever mode follows); the modes hold no state of their own, so
// one object of each serves every canvas.
#pragma once

#include <ui/Types.h>

#include <string>

class CDC;

namespace blotara {

class DispXCanvas;

/// Whether a mark has been placed: an unset rectangle or point holds -1.
inline bool IsSet(const CRect& r)
{
    return !(r.left == -1 && r.bottom == -1);
}
inline bool IsSet(CPoint p)
{
    return !(p.x == -1 && p.y == -1);
}

class CanvasMode {
public:
    virtual ~CanvasMode() = default;

    // Points are canvas pixels. Without a mode the arrow shows and a release lets the mouse go.
    virtual void press(DispXCanvas& canvas, UINT flags, CPoint p) const;
    virtual void move(DispXCanvas& canvas, UINT flags, CPoint p) const;
    virtual void release(DispXCanvas& canvas, UINT flags, CPoint p) const;
    virtual void doubleClick(DispXCanvas&, UINT, CPoint) const { }
    virtual void keyDown(DispXCanvas&, UINT, UINT, UINT) const { }
    virtual void keyUp(DispXCanvas&, UINT, UINT, UINT) const { }
    /// Draws the mode's finished marks onto a fresh picture.
    virtual void drawMarks(DispXCanvas&, CDC&) const { }
    /// What the status shows when the mode is chosen.
    virtual std::string statusText(const DispXCanvas&) const { return {}; }
};

/// The mode object for a mode number (MouseMode); a number without a mode gets the arrow.
const CanvasMode& CanvasModeFor(int mode);

const CanvasMode& selectMode();
const CanvasMode& locatorMode();
const CanvasMode& distanceMode();
const CanvasMode& enlargeMode();
const CanvasMode& reduceMode();
const CanvasMode& zoomAreaMode();
const CanvasMode& previousAreaMode();
const CanvasMode& panMode();
const CanvasMode& magnifierMode();
const CanvasMode& crossMode();
const CanvasMode& toolMode();
const CanvasMode& copyRegionMode();

} // namespace blotara
