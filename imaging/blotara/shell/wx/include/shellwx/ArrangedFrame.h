// shellwx/ArrangedFrame.h -- what an image view asks of the frame around it: how the frame arranges
// the channels' views.
#pragma once

class ArrangedFrame {
public:
    /// A blotara::ImageArrangement value: single view, overlay or side by side.
    virtual int Arrangement() const = 0;

protected:
    ~ArrangedFrame() = default;
};
