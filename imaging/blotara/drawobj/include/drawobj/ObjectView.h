// drawobj/ObjectView.h -- what a draw object needs of the view it is shown in: a device context
// mapped to image pixels for measuring text, and the zoom.
#pragma once

class CDC;

class ObjectView {
public:
    virtual ~ObjectView() = default;
    /// A device context mapped to image pixels, or null when the view has none; the caller hands
    /// it back with releaseImageDC.
    virtual CDC* getImageDC() = 0;
    virtual void releaseImageDC(CDC* dc) = 0;
    virtual double getZoom() const = 0;
};
