// ToolImage.h -- pictures for tool bar buttons the toolkit has no art for, drawn at the size the
// suite's tool bars use.
#pragma once

#include <wx/bitmap.h>
#include <wx/colour.h>

#include <memory>
#include <string_view>

class wxDC;

namespace ui {

inline constexpr int kToolImageWidth = 16;
inline constexpr int kToolImageHeight = 15;

/// One or two letters in white on a rounded box of `colour`; the font shrinks until they fit.
wxBitmap letterToolImage(std::string_view letters, const wxColour& colour);

/// An empty picture in the button face's colour, and a device to draw on it: the picture is whole
/// once the device is gone (`image()` ends the drawing).
class ToolImageCanvas {
public:
    ToolImageCanvas();
    ~ToolImageCanvas();
    ToolImageCanvas(const ToolImageCanvas&) = delete;
    ToolImageCanvas& operator=(const ToolImageCanvas&) = delete;

    wxDC& dc();
    /// The finished picture; drawing after this call is lost.
    wxBitmap image();

private:
    struct Impl;
    std::unique_ptr<Impl> m_impl;
};

} // namespace ui
