// shell/ImageDocView.h -- what an image document asks of a window that shows one of its images:
// which channel it shows, whether it is on screen, and two things to do.
#pragma once

#include <ui/Types.h>

#include <cstdint>
#include <span>

/// One line drawn over the image, in image pixels.
struct ImageLineSegment {
    std::int32_t x1 = 0, y1 = 0, x2 = 0, y2 = 0;
    COLORREF colour = 0;
};

class ImageDocView {
public:
    virtual ~ImageDocView() = default;
    /// The index of the channel image it shows; negative when it shows the document's active image.
    virtual int ShownChannelIndex() const = 0;
    virtual bool IsViewVisible() const = 0;
    /// Replaces the lines highlighted over the image.
    virtual void HighlightImageLines(std::span<const ImageLineSegment> lines) = 0;
    /// The document's images changed under the view.
    virtual void OnImageContentsChanged() = 0;
};
