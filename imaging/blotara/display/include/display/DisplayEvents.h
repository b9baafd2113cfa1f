// display/DisplayEvents.h -- the records through which the views of one document stay in step,
// the screen record the display windows read their pixels per inch from, and the small interfaces
// through which the documents answer the canvas.
#pragma once

#include "display/ModeText.h"

#include <ui/Object.h>
#include <ui/Types.h>

#include <cstdint>

namespace blotara {

/// A zoom set about image point (x, y); x = y = -1 means about the view's centre on replay.
class EventZoomReduce : public CObject {
    DECLARE_DYNAMIC(EventZoomReduce)
public:
    int x = 0;
    int y = 0;
    int numerator = 1;
    int denominator = 1;
    double factor = 0.0;
};

/// 1 a zoom-area state was pushed, 2 popped, 3 all pushed states cleared.
class EventZoomStack : public CObject {
    DECLARE_DYNAMIC(EventZoomStack)
public:
    std::int16_t type = 0;
};

/// 1 canvas moved by (x, y) (replay only), 2 scroll offset from image units, 3 scrolled by (x, y)
/// window pixels, 4 the view changed, 5 a scroll-bar message.
class EventScroll : public CObject {
    DECLARE_DYNAMIC(EventScroll)
public:
    std::int16_t type = 0;
    int x = -1;
    int y = -1;
    int message = 0;
    int code = 0;
    int position = 0;
};

/// Scroll-bar messages as the events carry them.
inline constexpr int kMessageHScroll = 0x114;
inline constexpr int kMessageVScroll = 0x115;

/// Mouse messages as the status reports carry them.
inline constexpr unsigned kMessageMouseMove = 0x200;
inline constexpr unsigned kMessageButtonDown = 0x201;
inline constexpr unsigned kMessageButtonUp = 0x202;

/// What the display windows know of the screen. Injectable, so tests run at a known resolution.
struct ScreenRecord {
    int pixelsPerInchX = 96;
    int pixelsPerInchY = 96;
    int horizontalResolution = 1280;
    int verticalResolution = 1024;
    int horizontalSizeMm = 338;
    int verticalSizeMm = 270;
    int bitsPerPixel = 24;
    int planes = 1;
    int colours = -1;
    bool palette = false;
};
const ScreenRecord& GetScreenRecord();
void SetScreenRecord(const ScreenRecord& record);

/// The bounds of the draw object at an image point, for the copy-region mode; the object
/// documents implement it.
class ObjectBoundsSource {
public:
    virtual ~ObjectBoundsSource() = default;
    /// True and the object's bounding rectangle (image pixels) when an object lies at `point`.
    virtual bool HitObjectBounds(CPoint point, CRect& bounds) = 0;
};

/// The display manager (the frame of one displayed image) as the canvas sees it: the window
/// above a display's container implements it. The canvas's overlay and side-by-side commands
/// switch its layout, and its menu marks the layout shown.
class DisplayLayoutManager {
public:
    virtual ~DisplayLayoutManager() = default;
    virtual void ShowOverlay() = 0;
    virtual void ShowSideBySide() = 0;
    virtual DisplayLayoutState GetLayoutState() const = 0;
};

} // namespace blotara
