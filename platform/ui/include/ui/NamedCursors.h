// ui/NamedCursors.h -- the program's own named cursors (the drawing tools and the object editing
// shapes) as small monochrome pictures drawn in code, each with its hot spot. The toolkit cursor
// made from a picture comes from ui/View.h's loadNamedCursor.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace ui {

/// A square cursor picture: each pixel transparent, black or white, row by row.
struct CursorPicture {
    enum Pixel : std::uint8_t { Clear = 0, Black = 1, White = 2 };
    static constexpr int kSize = 32;
    std::vector<std::uint8_t> pixels = std::vector<std::uint8_t>(kSize * kSize, Clear);
    int hotX = 0;
    int hotY = 0;

    std::uint8_t at(int x, int y) const { return pixels[static_cast<size_t>(y * kSize + x)]; }
};

/// The names of the named cursors, in the order of the table.
std::span<const std::string_view> namedCursorNames();

/// The picture named `name` (compared without regard to case), or null for a name without one.
const CursorPicture* namedCursorPicture(std::string_view name);

} // namespace ui
