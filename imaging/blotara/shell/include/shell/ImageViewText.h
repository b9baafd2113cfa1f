// shell/ImageViewText.h -- the rules of the image view that need no window: its title, the
// channel a side-by-side column shows, the selected region's order and the names the draw-object
// import accepts.
#pragma once

#include <string>
#include <string_view>

namespace blotara {

/// The frame arrangements of an image frame's views.
enum ImageArrangement { kArrangementSingle = 0, kArrangementOverlay = 1, kArrangementSideBySide = 2 };

/// The channel a view shows: 0 in the single arrangement or outside a splitter, else its splitter
/// column; a column past the fifth gives -1 (no single channel).
int ImageViewChannelIndex(int arrangement, bool inSplitter, int column);

struct ImageViewTitleInput {
    std::string_view pathName;
    int channelIndex = -1;
    int arrangement = kArrangementSingle;
    bool visible = true;
    int channelImages = 1;
    bool readOnly = false;
};
/// The document title a view shows: the file name after the path's last separator (empty when
/// the path has none), "  :Channel1" to "  :Channel4" for a single channel of a multi-channel
/// document outside the overlay, and " (Read Only)" for a read-only document.
std::string ImageViewTitle(const ImageViewTitleInput& input);
/// true when the title carries a channel suffix, so the view's channel becomes the document's.
bool ImageViewTitleNamesChannel(const ImageViewTitleInput& input);

/// true for a draw-object file name: its extension (".dox" or ".do") in any letter case.
bool IsDrawObjectImportName(std::string_view path);

} // namespace blotara
