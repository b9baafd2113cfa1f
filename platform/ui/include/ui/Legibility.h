// Legibility.h -- what makes a window readable, checked on what the drawing model drew and where
// the controls lie: window tests call it on every window they show.
#pragma once

#include <functional>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include <ui/DC.h>
#include <ui/DrawWatch.h>

namespace ui::testing {

/// The smallest cap height a text may have, in pixels at 96 dots per inch.
inline constexpr int kMinimumCapHeight = 7;
/// The least contrast ratio (lighter relative luminance plus 0.05 over the darker's) between a
/// text's ink and its background.
inline constexpr double kMinimumContrast = 3.0;

/// A control as its parent places it: its rectangle in the parent's client coordinates, the
/// parent's client size, and the cap height of its own text (0 when it shows none). A container
/// (a group frame) may hold its siblings.
struct PlacedControl {
    std::string name;
    CRect rect;
    CSize parentClient;
    int capHeight = 0;
    int pixelsPerInch = 96;
    bool container = false;
    /// A surface its parent scrolls by moving it (an image canvas): it may reach past the
    /// parent's client area, which clips it, and lie under its siblings.
    bool scrolled = false;
    /// Siblings share a parent id; only siblings can overlap.
    const void* parent = nullptr;
    /// The width its own label needs and the width the control gives it (its width less its
    /// padding and any box or mark beside the label); 0 when it has no label to fit.
    int labelWidth = 0;
    int labelRoom = 0;
};

/// What the screen showed of the checked window, 3 bytes a pixel row by row, and where each
/// window that was drawn on has its client origin in it (nothing when it is not shown there).
struct ShownPicture {
    int width = 0;
    int height = 0;
    std::span<const unsigned char> rgb;
    std::function<std::optional<CPoint>(const void* window)> origin;
};

/// One line per fault, empty when the window is legible: text with a cap height below
/// kMinimumCapHeight (scaled from 96 dpi), text cut by its clip or lying outside its device's
/// surface, text crossed by a plotted line of its window, a control outside its parent's client
/// area, two sibling controls overlapping, a control's label wider than the room it has; with a
/// picture also a picture of one colour and text whose ink stands out from its background by
/// less than kMinimumContrast.
std::vector<std::string> legibilityFaults(std::span<const DrawnText> texts,
                                          std::span<const PlacedControl> controls = {},
                                          std::span<const DrawnLine> lines = {},
                                          const ShownPicture* picture = nullptr);

} // namespace ui::testing
