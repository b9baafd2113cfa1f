// drawobj/ToolView.h -- what the tool manager needs of the image view beyond what objects need:
// the mouse capture, the cursor, a look at waiting mouse moves, and a full repaint.
#pragma once

#include "drawobj/ObjectView.h"

#include <string>

/// A mouse cursor: one of the system's shapes, or a cursor of the program named by its resource.
struct ToolCursor {
    enum Shape { Arrow, SizeNWSE, SizeNESW, SizeNS, SizeWE, SizeAll, Named };
    Shape shape = Arrow;
    std::string name;

    static ToolCursor named(std::string resource) { return {Named, std::move(resource)}; }
    bool operator==(const ToolCursor&) const = default;
};

class ToolView : public ObjectView {
public:
    /// Mouse messages come to the canvas until releaseCapture.
    virtual void setCapture() = 0;
    virtual void releaseCapture() = 0;
    virtual void setCursor(const ToolCursor& cursor) = 0;
    /// Whether further mouse moves already wait to be handled.
    virtual bool mouseMovesPending() const { return false; }
    /// Renders the image again, then the objects, over the whole canvas.
    virtual void redrawAll() { }
};
