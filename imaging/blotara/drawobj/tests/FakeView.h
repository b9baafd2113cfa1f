// FakeView.h -- a 400 x 300 view without a window for manager tests: it hands out one recording
// device context, records repaint requests, and reports a mouse cursor the test places.
#pragma once

#include "drawobj/ObjectView.h"

#include <ui/DC.h>

#include <vector>

class FakeView : public ObjectView {
public:
    CDC* getImageDC() override
    {
        ++opened;
        return &dc;
    }
    void releaseImageDC(CDC*) override { ++released; }
    double getZoom() const override { return zoom; }
    CSize getImageSize() const override { return size; }
    void invalidateImageRect(const CRect& rect) override { invalidated.push_back(rect); }
    bool getCursorScreenPos(CPoint& at) const override
    {
        at = cursor;
        return hasCursor;
    }
    CRect getCanvasScreenRect() const override { return canvas; }

    CRecordingDC dc;
    double zoom = 1.0;
    int opened = 0;
    int released = 0;
    std::vector<CRect> invalidated;
    CPoint cursor;
    bool hasCursor = false;
    CRect canvas{1000, 500, 1400, 800};
    CSize size{400, 300};
};
