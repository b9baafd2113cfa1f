// display/DisplayDoc.h -- the image document as the display draws it: its channel images and which
// of them the overlay shows.
#pragma once

#include "display/ColorMapper.h"

#include <imag/ImgDoc.h>

namespace blotara {

/// An image document the display can draw. Which channels the overlay, the map window, the printout
/// and the clipboard copy show is the document's to say: a document that does not say cannot be
/// made.
class DisplayDoc : public ImgDoc, public ChannelShownSource {
public:
    using ImgDoc::ImgDoc;
    int ChannelCount() const override { return GetSize(); }
};

} // namespace blotara
