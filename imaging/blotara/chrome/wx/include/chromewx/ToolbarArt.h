// chromewx/ToolbarArt.h -- the button images of the image program's toolbars and menus: strips of
// 16 x 15 images, left to right, kept in the program under their bitmap numbers.
#pragma once

#include <wx/bitmap.h>

namespace blotara {

inline constexpr int kToolbarImageWidth = 16;
inline constexpr int kToolbarImageHeight = 15;

/// The strip numbered `id`; an invalid bitmap when the program has none of that number.
wxBitmap LoadToolbarBitmap(int id);
/// Image `index` of strip `id`; invalid when the strip is missing or shorter.
wxBitmap ToolbarImage(int id, int index);

} // namespace blotara
