// Legibility.h -- what makes a window readable, checked on what the drawing model drew and where
// the controls lie: window tests call it on every window they show.
#pragma once

#include <span>
#include <string>
#include <vector>

#include <ui/DC.h>

namespace ui::testing {

/// The smallest cap height a text may have, in pixels at 96 dots per inch.
inline constexpr int kMinimumCapHeight = 7;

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
};

/// One line per fault, empty when the window is legible: text with a cap height below
/// kMinimumCapHeight (scaled from 96 dpi), text cut by its clip or lying outside its device's
/// surface, a control outside its parent's client area, two sibling controls overlapping.
std::vector<std::string> legibilityFaults(std::span<const DrawnText> texts,
                                          std::span<const PlacedControl> controls = {});

} // namespace ui::testing
