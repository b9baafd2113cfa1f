// Legibility.cpp -- the faults that make a window hard to read.
#include <ui/Legibility.h>

#include <cstdio>

namespace ui::testing {

namespace {

std::string rectText(const CRect& r)
{
    char text[96];
    std::snprintf(text, sizeof text, "(%d,%d)-(%d,%d)", int(r.left), int(r.top), int(r.right), int(r.bottom));
    return text;
}

bool inside(const CRect& inner, const CRect& outer)
{
    return inner.left >= outer.left && inner.top >= outer.top && inner.right <= outer.right &&
           inner.bottom <= outer.bottom;
}

bool overlap(const CRect& a, const CRect& b)
{
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

bool empty(const CRect& r)
{
    return r.right <= r.left || r.bottom <= r.top;
}

// The cap height a text needs at a device's resolution.
int minimumCap(int pixelsPerInch)
{
    return (kMinimumCapHeight * (pixelsPerInch > 0 ? pixelsPerInch : 96) + 95) / 96;
}

} // namespace

std::vector<std::string> legibilityFaults(std::span<const DrawnText> texts,
                                          std::span<const PlacedControl> controls)
{
    std::vector<std::string> faults;
    for (const DrawnText& t : texts) {
        // Blanks are drawn to clear a place; they carry nothing to read.
        if (t.text.find_first_not_of(' ') == std::string::npos)
            continue;
        const std::string what = "text '" + t.text + "' at " + rectText(t.cell);
        if (t.capHeight < minimumCap(t.pixelsPerInch))
            faults.push_back(what + ": capitals " + std::to_string(t.capHeight) + " pixels high, below " +
                             std::to_string(minimumCap(t.pixelsPerInch)));
        if (t.clipped && !inside(t.cell, t.clip))
            faults.push_back(what + ": cut by its box " + rectText(t.clip));
        const CRect surface(0, 0, t.surface.cx, t.surface.cy);
        if (!empty(surface) && !inside(t.cell, surface))
            faults.push_back(what + ": outside the client area " + rectText(surface));
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const PlacedControl& c = controls[i];
        if (empty(c.rect))
            continue;
        if (c.capHeight > 0 && c.capHeight < minimumCap(c.pixelsPerInch))
            faults.push_back("control " + c.name + ": capitals " + std::to_string(c.capHeight) +
                             " pixels high, below " + std::to_string(minimumCap(c.pixelsPerInch)));
        if (!c.scrolled && !inside(c.rect, CRect(0, 0, c.parentClient.cx, c.parentClient.cy)))
            faults.push_back("control " + c.name + " at " + rectText(c.rect) +
                             ": outside its parent's client area");
        for (std::size_t j = i + 1; j < controls.size(); ++j) {
            const PlacedControl& d = controls[j];
            if (d.parent != c.parent || empty(d.rect) || !overlap(c.rect, d.rect) || c.scrolled || d.scrolled)
                continue;
            if ((c.container && inside(d.rect, c.rect)) || (d.container && inside(c.rect, d.rect)))
                continue;
            faults.push_back("controls " + c.name + " at " + rectText(c.rect) + " and " + d.name + " at " +
                             rectText(d.rect) + " overlap");
        }
    }
    return faults;
}

} // namespace ui::testing
