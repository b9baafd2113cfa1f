// shellwx/ArrangedFrame.h -- what an image view asks of the frame around it: how the frame arranges
// the channels' views, and which Inspector pane it remembers.
#pragma once

struct CRuntimeClass;

class ArrangedFrame {
public:
    /// A blotara::ImageArrangement value: single view, overlay or side by side.
    virtual int Arrangement() const = 0;
    /// The Inspector pane the frame remembers; null for none.
    virtual const CRuntimeClass* InspectorPaneClass() const = 0;

protected:
    ~ArrangedFrame() = default;
};
