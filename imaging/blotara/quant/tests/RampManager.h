// RampManager.h -- the program's object manager over a 200 x 150 ramp image (pixel 10 + x + 100 y),
// with the sums an independent reader of the ramp expects: the fixture of the volume report tests
// with and without windows.
#pragma once

#include "QuantTestImages.h"

#include "quant/BLOTARA41MDrawObjectMgr.h"

#include <drawobj/MRect.h>
#include <drawobj/ObjectView.h>
#include <ui/DC.h>

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace quanttest {

class RampView : public ObjectView {
public:
    CDC* getImageDC() override { return &dc; }
    void releaseImageDC(CDC*) override { }
    double getZoom() const override { return 1.0; }
    CSize getImageSize() const override { return {200, 150}; }
    bool getCursorScreenPos(CPoint&) const override { return false; }
    CRect getCanvasScreenRect() const override { return {0, 0, 200, 150}; }
    CRecordingDC dc;
};

/// Made before the manager, which draws on it.
struct RampViewHolder {
    RampView view;
};

inline std::uint32_t ramp(int x, int y)
{
    return static_cast<std::uint32_t>(10 + x + 100 * y);
}

/// The ramp summed over the pixels x in [left, right), y in [top, bottom).
inline double rampSum(int left, int top, int right, int bottom)
{
    double sum = 0;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            sum += ramp(x, y);
    return sum;
}

/// A manager on the ramp; objects are added under their own names.
class RampManager : public RampViewHolder, public BLOTARA41MDrawObjectMgr {
public:
    RampManager() : image(makeImage(200, 150, 16, ramp))
    {
        setView(&view);
        getCoordinator()->setImage("ramp", image.get(), this);
    }
    ~RampManager() override { getCoordinator()->setImage("", nullptr, nullptr); }
    RampManager(const RampManager&) = delete;
    RampManager& operator=(const RampManager&) = delete;

    MDrawObject* add(std::unique_ptr<MDrawObject> object, const std::string& name)
    {
        object->setName(name);
        MDrawObject* added = object.get();
        MFactory::ObjectArray array;
        array.push_back(std::move(object));
        addObjects(array, 0);
        return added;
    }
    /// Exactly the named objects selected.
    void select(const std::vector<std::string>& names)
    {
        resetSelection();
        for (const std::string& n : names)
            extendSelectionByName(n);
    }

    std::unique_ptr<MemImg> image;
};

inline std::unique_ptr<MRect> rect(int l, int t, int r, int b)
{
    return std::make_unique<MRect>(CPoint(l, t), CPoint(r, b));
}

} // namespace quanttest
