// NamedCursors.cpp -- the pictures of the named cursors. Every tool cursor is a cross hair whose
// centre is the hot spot, with a small figure of what the tool makes below right of it; the editing
// cursors centre their figure on the hot spot. Black lines get a white rim so that they show on
// dark and light images alike.
#include "ui/NamedCursors.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <map>
#include <numbers>
#include <string>
#include <utility>

namespace ui {
namespace {

constexpr int N = CursorPicture::kSize;

class Canvas {
public:
    explicit Canvas(int hotX, int hotY)
    {
        pic.hotX = hotX;
        pic.hotY = hotY;
    }

    void dot(int x, int y)
    {
        if (x >= 0 && y >= 0 && x < N && y < N)
            pic.pixels[static_cast<size_t>(y * N + x)] = CursorPicture::Black;
    }

    void line(int x0, int y0, int x1, int y1)
    {
        const int dx = std::abs(x1 - x0), dy = -std::abs(y1 - y0);
        const int sx = x0 < x1 ? 1 : -1, sy = y0 < y1 ? 1 : -1;
        int err = dx + dy;
        for (;;) {
            dot(x0, y0);
            if (x0 == x1 && y0 == y1)
                return;
            const int e2 = 2 * err;
            if (e2 >= dy) {
                err += dy;
                x0 += sx;
            }
            if (e2 <= dx) {
                err += dx;
                y0 += sy;
            }
        }
    }

    void polyline(std::initializer_list<std::pair<int, int>> points, bool closed)
    {
        const auto* p = points.begin();
        for (size_t i = 1; i < points.size(); ++i)
            line(p[i - 1].first, p[i - 1].second, p[i].first, p[i].second);
        if (closed && points.size() > 2)
            line(p[points.size() - 1].first, p[points.size() - 1].second, p[0].first, p[0].second);
    }

    void rect(int left, int top, int right, int bottom)
    {
        polyline({{left, top}, {right, top}, {right, bottom}, {left, bottom}}, true);
    }

    void fillRect(int left, int top, int right, int bottom)
    {
        for (int y = top; y <= bottom; ++y)
            line(left, y, right, y);
    }

    /// Fills the polygon (even-odd rule, pixel centres) and draws its outline.
    void fillPolygon(std::initializer_list<std::pair<int, int>> points)
    {
        const auto* p = points.begin();
        const size_t n = points.size();
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                bool inside = false;
                for (size_t i = 0, j = n - 1; i < n; j = i++) {
                    const double yi = p[i].second, yj = p[j].second, xi = p[i].first, xj = p[j].first;
                    if ((yi > y) != (yj > y) && x < (xj - xi) * (y - yi) / (yj - yi) + xi)
                        inside = !inside;
                }
                if (inside)
                    dot(x, y);
            }
        polyline(points, true);
    }

    /// An arc of the ellipse about (cx, cy), from angle `from` to `to` in degrees (counter-clockwise
    /// on screen, 0 pointing right).
    void arc(int cx, int cy, double rx, double ry, double from, double to)
    {
        const int steps = 180;
        int px = 0, py = 0;
        for (int i = 0; i <= steps; ++i) {
            const double a = (from + (to - from) * i / steps) * std::numbers::pi / 180.0;
            const int x = cx + static_cast<int>(std::lround(rx * std::cos(a)));
            const int y = cy - static_cast<int>(std::lround(ry * std::sin(a)));
            if (i > 0)
                line(px, py, x, y);
            px = x;
            py = y;
        }
    }

    /// The cross hair of the tool cursors, centred on the hot spot.
    void crossHair()
    {
        line(pic.hotX - 7, pic.hotY, pic.hotX + 7, pic.hotY);
        line(pic.hotX, pic.hotY - 7, pic.hotX, pic.hotY + 7);
    }

    /// Rims every black pixel with white, so the figure shows on any background.
    CursorPicture finish()
    {
        CursorPicture out = pic;
        for (int y = 0; y < N; ++y)
            for (int x = 0; x < N; ++x) {
                if (pic.at(x, y) != CursorPicture::Clear)
                    continue;
                bool nearBlack = false;
                for (int dy = -1; dy <= 1 && !nearBlack; ++dy)
                    for (int dx = -1; dx <= 1; ++dx) {
                        const int nx = x + dx, ny = y + dy;
                        if (nx >= 0 && ny >= 0 && nx < N && ny < N &&
                            pic.at(nx, ny) == CursorPicture::Black) {
                            nearBlack = true;
                            break;
                        }
                    }
                if (nearBlack)
                    out.pixels[static_cast<size_t>(y * N + x)] = CursorPicture::White;
            }
        return out;
    }

private:
    CursorPicture pic;
};

// Tool cursors: the cross hair about (8, 8), the figure in the square from (15, 15) to (30, 30).
constexpr int kToolHot = 8;

Canvas toolCanvas()
{
    Canvas c(kToolHot, kToolHot);
    c.crossHair();
    return c;
}

/// A two-headed arrow along a horizontal or vertical line through (cx, cy), reaching `reach`.
void doubleArrow(Canvas& c, int cx, int cy, int reach, bool horizontal)
{
    if (horizontal) {
        c.line(cx - reach, cy, cx + reach, cy);
        c.polyline({{cx - reach + 3, cy - 3}, {cx - reach, cy}, {cx - reach + 3, cy + 3}}, false);
        c.polyline({{cx + reach - 3, cy - 3}, {cx + reach, cy}, {cx + reach - 3, cy + 3}}, false);
    } else {
        c.line(cx, cy - reach, cx, cy + reach);
        c.polyline({{cx - 3, cy - reach + 3}, {cx, cy - reach}, {cx + 3, cy - reach + 3}}, false);
        c.polyline({{cx - 3, cy + reach - 3}, {cx, cy + reach}, {cx + 3, cy + reach - 3}}, false);
    }
}

CursorPicture drawNamed(std::string_view name)
{
    if (name == "NULLTOOL") {
        // The plain pointer of the tool that makes nothing; its tip is the hot spot, one pixel in
        // so that the tip keeps its rim.
        Canvas c(1, 1);
        c.fillPolygon({{1, 1}, {1, 17}, {5, 13}, {8, 20}, {10, 19}, {7, 12}, {12, 12}});
        return c.finish();
    }
    if (name == "MOVEPOINT") {
        // A vertex (a small square about a dot) with arrows to all four sides.
        Canvas c(15, 15);
        doubleArrow(c, 15, 15, 12, true);
        doubleArrow(c, 15, 15, 12, false);
        c.rect(12, 12, 18, 18);
        c.dot(15, 15);
        return c.finish();
    }
    if (name == "MOVEGVLINE") {
        // A grid line (two close parallels) pushed to either side.
        Canvas c(15, 15);
        c.line(14, 3, 14, 27);
        c.line(16, 3, 16, 27);
        doubleArrow(c, 15, 15, 12, true);
        return c.finish();
    }
    if (name == "ROTATETOOL") {
        // Most of a circle about the hot spot, ending in an arrow head.
        Canvas c(15, 15);
        c.arc(15, 15, 10, 10, 60, 360);
        c.polyline({{21, 19}, {25, 15}, {29, 19}}, false);
        c.fillRect(14, 14, 16, 16);
        return c.finish();
    }

    Canvas c = toolCanvas();
    if (name == "ELPSTOOL") {
        c.arc(23, 23, 8, 5, 0, 360);
    } else if (name == "RECTTOOL") {
        c.rect(15, 17, 30, 29);
    } else if (name == "LINETOOL") {
        c.line(15, 30, 30, 15);
    } else if (name == "POLYGONTOOL") {
        c.polyline({{16, 28}, {19, 16}, {29, 19}, {26, 30}}, true);
    } else if (name == "SEGMTOOL") {
        // An open chain of straight segments with its corners marked.
        c.polyline({{15, 29}, {19, 17}, {24, 26}, {30, 15}}, false);
        for (auto [x, y] : std::array<std::pair<int, int>, 4>{{{15, 29}, {19, 17}, {24, 26}, {30, 15}}})
            c.fillRect(x - 1, y - 1, x + 1, y + 1);
    } else if (name == "REGNTOOL") {
        // A closed freehand outline.
        c.polyline({{17, 22},
                    {19, 16},
                    {24, 17},
                    {29, 15},
                    {30, 21},
                    {27, 25},
                    {29, 30},
                    {22, 29},
                    {18, 30},
                    {16, 26}},
                   true);
    } else if (name == "GRIDTOOL") {
        c.rect(15, 15, 30, 30);
        c.line(20, 15, 20, 30);
        c.line(25, 15, 25, 30);
        c.line(15, 20, 30, 20);
        c.line(15, 25, 30, 25);
    } else if (name == "RGRIDTOOL") {
        // A regular grid: separate cells in rows and columns.
        for (int row = 0; row < 3; ++row)
            for (int col = 0; col < 3; ++col)
                c.rect(15 + col * 6, 15 + row * 6, 18 + col * 6, 18 + row * 6);
    } else if (name == "GROUPTOOL") {
        c.rect(15, 15, 25, 23);
        c.rect(20, 20, 30, 29);
        c.fillRect(21, 21, 24, 22);
    } else if (name == "MAGICWANDTOOL") {
        // A wand with a spark at its tip.
        c.line(16, 30, 25, 21);
        c.line(17, 30, 26, 21);
        c.line(27, 15, 27, 21);
        c.line(24, 18, 30, 18);
        c.line(25, 16, 29, 20);
        c.line(29, 16, 25, 20);
    } else if (name == "TEXTTOOL") {
        // A capital T with serifs.
        c.fillRect(16, 15, 29, 16);
        c.line(16, 17, 16, 18);
        c.line(29, 17, 29, 18);
        c.fillRect(22, 17, 23, 29);
        c.line(19, 30, 26, 30);
    }
    return c.finish();
}

constexpr std::array<std::string_view, 15> kNames = {"ELPSTOOL",      "GRIDTOOL",   "GROUPTOOL", "LINETOOL",
                                                     "MAGICWANDTOOL", "MOVEGVLINE", "MOVEPOINT", "NULLTOOL",
                                                     "POLYGONTOOL",   "RECTTOOL",   "REGNTOOL",  "RGRIDTOOL",
                                                     "ROTATETOOL",    "SEGMTOOL",   "TEXTTOOL"};

std::string upper(std::string_view s)
{
    std::string out(s);
    for (char& ch : out)
        ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
    return out;
}

} // namespace

std::span<const std::string_view> namedCursorNames()
{
    return kNames;
}

const CursorPicture* namedCursorPicture(std::string_view name)
{
    static const std::map<std::string, CursorPicture, std::less<>> table = [] {
        std::map<std::string, CursorPicture, std::less<>> t;
        for (std::string_view n : kNames)
            t.emplace(std::string(n), drawNamed(n));
        return t;
    }();
    const auto it = table.find(upper(name));
    return it == table.end() ? nullptr : &it->second;
}

} // namespace ui
