// shellwx/DrawEmbossed.h -- the embossed look of a disabled menu image, as a pixel operation.
#pragma once

#include <wx/colour.h>
#include <wx/image.h>

namespace blotara {

/// Draws `image` embossed onto `target` at (x, y). The image is first put on white (transparent
/// pixels stay white); without `colourMask` every pixel that is not white becomes black, as a
/// one-bit mask does. That mask is then applied twice with the raster operation 0x00B8074A,
/// ((target ^ brush) & mask) ^ brush per bit: the brush where the mask is black, the target where
/// it is white. First `highlight` at (x + 1, y + 1), then `shadow` at (x, y), so the picture grows
/// one pixel to the right and bottom. Pixels outside `target` are left out.
void DrawEmbossed(wxImage& target, const wxImage& image, int x, int y, bool colourMask,
                  const wxColour& highlight, const wxColour& shadow);

/// The same with the system's 3-D highlight and shadow colours.
void DrawEmbossedImage(wxImage& target, const wxImage& image, int x, int y, bool colourMask);

} // namespace blotara
