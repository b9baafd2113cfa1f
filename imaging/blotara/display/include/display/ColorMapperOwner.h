// display/ColorMapperOwner.h -- what the colour mapper's windows read of the dialog that holds them.
#pragma once

namespace blotara {

class ZQColorMapper;

/// What the colour mapper's windows read of the dialog that holds them: the mapper being edited
/// and how its channels are shown.
class ColorMapperOwner {
public:
    virtual ZQColorMapper& Mapper() = 0;
    /// The channels of the image being mapped.
    virtual int ChannelCount() const = 0;
    /// Whether channel c is drawn in the preview.
    virtual bool PreviewFlag(int c) const = 0;
    /// Whether the channels are drawn overlaid, each in its own palette; otherwise several
    /// channels are drawn in grey.
    virtual bool OverlayView() const = 0;

protected:
    ~ColorMapperOwner() = default;
};

} // namespace blotara
