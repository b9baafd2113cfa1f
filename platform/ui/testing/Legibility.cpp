// Legibility.cpp -- the faults that make a window hard to read.
#include <ui/Legibility.h>

#include <ui/Contrast.h>
#include <ui/DrawWatch.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <optional>
#include <unordered_map>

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

CRect intersection(const CRect& a, const CRect& b)
{
    return CRect(std::max(a.left, b.left), std::max(a.top, b.top), std::min(a.right, b.right),
                 std::min(a.bottom, b.bottom));
}

// The cap height a text needs at a device's resolution.
int minimumCap(int pixelsPerInch)
{
    return (kMinimumCapHeight * (pixelsPerInch > 0 ? pixelsPerInch : 96) + 95) / 96;
}

// Where the capitals of a text lie in its cell: a line's cell holds the leading above them and
// the descenders below, about as much of each.
CRect inkBox(const DrawnText& t)
{
    const int spare = std::max(0, int(t.cell.Height()) - t.capHeight);
    const int top = int(t.cell.top) + spare / 2;
    return CRect(t.cell.left + 1, top, t.cell.right - 1, top + t.capHeight);
}

// Whether the segment a-b passes through the inside of r.
bool crosses(CPoint a, CPoint b, const CRect& r)
{
    return !empty(r) && ui::segmentCrosses(a, b, r);
}

COLORREF pixelAt(const ShownPicture& p, int x, int y)
{
    const std::size_t i = (std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 3;
    return RGB(p.rgb[i], p.rgb[i + 1], p.rgb[i + 2]);
}

bool complete(const ShownPicture& p)
{
    return p.width > 0 && p.height > 0 && p.rgb.size() >= std::size_t(p.width) * std::size_t(p.height) * 3;
}

// The picture's pixels of a text's cell, as far as its clip and device let it show: the most
// frequent colour is its background, the one that stands out from it most its ink. Nothing when
// the text is not in the picture.
std::optional<std::pair<COLORREF, COLORREF>> inkAndBackground(const DrawnText& t, const ShownPicture& p)
{
    if (!p.origin)
        return std::nullopt;
    const std::optional<CPoint> origin = p.origin(t.window);
    if (!origin)
        return std::nullopt;
    CRect r = t.cell;
    if (t.clipped)
        r = intersection(r, t.clip);
    if (t.surface.cx > 0 && t.surface.cy > 0)
        r = intersection(r, CRect(0, 0, t.surface.cx, t.surface.cy));
    r.OffsetRect(origin->x, origin->y);
    r = intersection(r, CRect(0, 0, p.width, p.height));
    if (r.Width() < 3 || r.Height() < 3)
        return std::nullopt;
    std::unordered_map<COLORREF, int> counts;
    for (int y = r.top; y < r.bottom; ++y)
        for (int x = r.left; x < r.right; ++x)
            ++counts[pixelAt(p, x, y)];
    // A cell of one colour shows no text now: it was painted over after it was drawn (the running
    // task's row between two blinks), so there is no ink to measure.
    if (counts.size() == 1)
        return std::nullopt;
    const COLORREF background =
        std::max_element(counts.begin(), counts.end(), [](const auto& a, const auto& b) {
            return a.second < b.second;
        })->first;
    COLORREF ink = background;
    for (const auto& [colour, count] : counts)
        if (contrastRatio(colour, background) > contrastRatio(ink, background))
            ink = colour;
    return std::pair{ink, background};
}

std::string contrastText(double ratio)
{
    char text[16];
    std::snprintf(text, sizeof text, "%.1f:1", ratio);
    return text;
}

} // namespace

std::vector<std::string> legibilityFaults(std::span<const DrawnText> texts,
                                          std::span<const PlacedControl> controls,
                                          std::span<const DrawnLine> lines, const ShownPicture* picture)
{
    std::vector<std::string> faults;
    const bool shown = picture && complete(*picture);
    if (shown) {
        const COLORREF first = pixelAt(*picture, 0, 0);
        bool one = true;
        for (int y = 0; y < picture->height && one; ++y)
            for (int x = 0; x < picture->width && one; ++x)
                one = pixelAt(*picture, x, y) == first;
        if (one)
            faults.push_back("the picture is all one colour, " + colourText(first));
    }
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
        const CRect ink = inkBox(t);
        for (const DrawnLine& line : lines) {
            if (line.window != t.window)
                continue;
            bool crossed = false;
            for (std::size_t i = 1; i < line.points.size() && !crossed; ++i)
                crossed = crosses(line.points[i - 1], line.points[i], ink);
            if (crossed) {
                faults.push_back(what + ": a plotted line runs through it");
                break;
            }
        }
        if (shown)
            if (const auto colours = inkAndBackground(t, *picture)) {
                const double ratio = contrastRatio(colours->first, colours->second);
                if (ratio < kMinimumContrast)
                    faults.push_back(what + ": ink " + colourText(colours->first) + " on " +
                                     colourText(colours->second) + ", contrast " + contrastText(ratio) +
                                     " below " + contrastText(kMinimumContrast));
            }
    }
    for (std::size_t i = 0; i < controls.size(); ++i) {
        const PlacedControl& c = controls[i];
        if (empty(c.rect))
            continue;
        if (c.capHeight > 0 && c.capHeight < minimumCap(c.pixelsPerInch))
            faults.push_back("control " + c.name + ": capitals " + std::to_string(c.capHeight) +
                             " pixels high, below " + std::to_string(minimumCap(c.pixelsPerInch)));
        if (c.labelWidth > 0 && c.labelWidth > c.labelRoom)
            faults.push_back("control " + c.name + ": its label needs " + std::to_string(c.labelWidth) +
                             " pixels and has " + std::to_string(c.labelRoom) + ", cut at its edges");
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
    // A text drawn again on every paint is one fault.
    std::vector<std::string> unique;
    for (std::string& f : faults)
        if (std::find(unique.begin(), unique.end(), f) == unique.end())
            unique.push_back(std::move(f));
    return unique;
}

} // namespace ui::testing
