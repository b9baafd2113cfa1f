// Types.h -- the integer names, colours and geometry that window and drawing code is written in.
#pragma once

#include <algorithm>
#include <cstdint>

using BYTE = std::uint8_t;
using WORD = std::uint16_t;
using DWORD = std::uint32_t;
using UINT = unsigned;
using BOOL = int;
using LONG = std::int32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
// The toolkit's headers define these two the same way (and only when not defined yet).
#ifndef TRUE
#define TRUE 1
#endif
#ifndef FALSE
#define FALSE 0
#endif

// Mouse-key flags of mouse messages.
inline constexpr UINT MK_LBUTTON = 0x0001;
// Each flag has a bit of its own, so one UINT carries several: 0x0005 is the left button with
// Shift held.
inline constexpr UINT MK_RBUTTON = 0x0002;
inline constexpr UINT MK_SHIFT = 0x0004;
inline constexpr UINT MK_CONTROL = 0x0008;
inline constexpr UINT MK_MBUTTON = 0x0010;

// Virtual key codes that views act on (letters and digits are their upper-case characters).
inline constexpr UINT VK_BACK = 0x08;
inline constexpr UINT VK_TAB = 0x09;
inline constexpr UINT VK_RETURN = 0x0D;
inline constexpr UINT VK_SHIFT = 0x10;
inline constexpr UINT VK_CONTROL = 0x11;
inline constexpr UINT VK_ESCAPE = 0x1B;
inline constexpr UINT VK_SPACE = 0x20;
inline constexpr UINT VK_PRIOR = 0x21;
inline constexpr UINT VK_NEXT = 0x22;
inline constexpr UINT VK_END = 0x23;
inline constexpr UINT VK_HOME = 0x24;
inline constexpr UINT VK_LEFT = 0x25;
inline constexpr UINT VK_UP = 0x26;
inline constexpr UINT VK_RIGHT = 0x27;
inline constexpr UINT VK_DOWN = 0x28;
inline constexpr UINT VK_INSERT = 0x2D;
inline constexpr UINT VK_DELETE = 0x2E;
inline constexpr UINT VK_ADD = 0x6B;
inline constexpr UINT VK_SUBTRACT = 0x6D;

// Scroll bars and the requests of scroll messages.
inline constexpr int SB_HORZ = 0;
inline constexpr int SB_VERT = 1;
// These three are plain numbers, not bits: SB_HORZ is 0 and SB_BOTH is not SB_HORZ | SB_VERT, so
// compare them with ==.
inline constexpr int SB_BOTH = 3;
inline constexpr UINT SB_LINELEFT = 0;
inline constexpr UINT SB_LINERIGHT = 1;
inline constexpr UINT SB_PAGELEFT = 2;
inline constexpr UINT SB_PAGERIGHT = 3;
inline constexpr UINT SB_THUMBPOSITION = 4;
inline constexpr UINT SB_THUMBTRACK = 5;
inline constexpr UINT SB_LEFT = 6;
inline constexpr UINT SB_RIGHT = 7;
inline constexpr UINT SB_ENDSCROLL = 8;

/// 0x00BBGGRR, as the drawing calls take it.
using COLORREF = std::uint32_t;

// Each channel keeps only its low 8 bits, so 256 becomes 0 rather than 255. The top byte stays
// zero: RGB(1, 2, 3) is 0x00030201.
constexpr COLORREF RGB(int r, int g, int b)
{
    return COLORREF(BYTE(r)) | (COLORREF(BYTE(g)) << 8) | (COLORREF(BYTE(b)) << 16);
}
constexpr BYTE GetRValue(COLORREF c)
{
    return BYTE(c);
}
// The shift brings green to the bottom and the cast drops blue above it: 0x00030201 becomes
// 0x0302, then 0x02.
constexpr BYTE GetGValue(COLORREF c)
{
    return BYTE(c >> 8);
}
constexpr BYTE GetBValue(COLORREF c)
{
    return BYTE(c >> 16);
}

struct POINT {
    LONG x = 0;
    LONG y = 0;
};
struct SIZE {
    LONG cx = 0;
    LONG cy = 0;
};
// right and bottom lie just outside the area: {0, 0, 10, 5} covers x 0 to 9 and y 0 to 4.
struct RECT {
    LONG left = 0;
    LONG top = 0;
    LONG right = 0;
    LONG bottom = 0;
};

// Adds no data and no virtual functions to POINT, so copying one into a plain POINT loses nothing.
class CPoint : public POINT {
public:
    constexpr CPoint() = default;
    constexpr CPoint(int x0, int y0) : POINT{x0, y0} { }
    // Left implicit so that a plain POINT can be passed wherever a CPoint is expected.
    constexpr CPoint(const POINT& p) : POINT(p) { }
    constexpr CPoint operator+(const POINT& o) const { return {x + o.x, y + o.y}; }
    constexpr CPoint operator-(const POINT& o) const { return {x - o.x, y - o.y}; }
    constexpr CPoint operator-() const { return {-x, -y}; }
    CPoint& operator+=(const POINT& o)
    {
        x += o.x;
        y += o.y;
        return *this;
    }
    void Offset(int dx, int dy)
    {
        x += dx;
        y += dy;
    }
    constexpr bool operator==(const CPoint& o) const { return x == o.x && y == o.y; }
};

class CSize : public SIZE {
public:
    constexpr CSize() = default;
    constexpr CSize(int cx0, int cy0) : SIZE{cx0, cy0} { }
    constexpr CSize(const SIZE& s) : SIZE(s) { }
    constexpr bool operator==(const CSize& o) const { return cx == o.cx && cy == o.cy; }
};

class CRect : public RECT {
public:
    constexpr CRect() = default;
    constexpr CRect(int l, int t, int r, int b) : RECT{l, t, r, b} { }
    constexpr CRect(const RECT& r) : RECT(r) { }
    // A size of 10 x 5 at (2, 3) gives the edges 2, 3, 12, 8.
    constexpr CRect(const POINT& topLeft, const SIZE& size)
        : RECT{topLeft.x, topLeft.y, topLeft.x + size.cx, topLeft.y + size.cy}
    { }
    // Negative while the edges are reversed; call NormalizeRect first where the sign matters.
    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    constexpr CSize Size() const { return {Width(), Height()}; }
    constexpr CPoint TopLeft() const { return {left, top}; }
    constexpr CPoint BottomRight() const { return {right, bottom}; }
    // Integer division rounds toward zero: edges 0 and 5 give 2, edges -5 and 0 give -2.
    constexpr CPoint CenterPoint() const { return {(left + right) / 2, (top + bottom) / 2}; }
    // Reversed edges count as empty too, and one such axis is enough.
    constexpr bool IsRectEmpty() const { return right <= left || bottom <= top; }
    // Leaving out the right and bottom edges means that two rectangles sharing an edge never both
    // claim a point. An empty or reversed rectangle contains none.
    constexpr bool PtInRect(const POINT& p) const
    {
        return p.x >= left && p.x < right && p.y >= top && p.y < bottom;
    }
    // Stores the edges as given, without putting them in order.
    void SetRect(int l, int t, int r, int b) { *this = CRect(l, t, r, b); }
    void SetRectEmpty() { *this = CRect(); }
    void OffsetRect(int dx, int dy)
    {
        left += dx;
        right += dx;
        top += dy;
        bottom += dy;
    }
    void OffsetRect(const POINT& p) { OffsetRect(p.x, p.y); }
    // Both opposite sides move, so the width grows by 2 * dx and the height by 2 * dy; negative
    // amounts shrink.
    void InflateRect(int dx, int dy)
    {
        left -= dx;
        right += dx;
        top -= dy;
        bottom += dy;
    }
    // Positive amounts move each side outward, so the width grows by l + r.
    void InflateRect(int l, int t, int r, int b)
    {
        left -= l;
        top -= t;
        right += r;
        bottom += b;
    }
    // Nothing stops the sides from crossing: edges 0 and 10 deflated by 6 become 6 and 4, which
    // IsRectEmpty reports as empty.
    void DeflateRect(int dx, int dy) { InflateRect(-dx, -dy); }
    // Puts each axis in order on its own, as a rectangle dragged up or leftward needs before
    // PtInRect can match: {10, 0, 4, 5} becomes {4, 0, 10, 5}.
    void NormalizeRect()
    {
        if (left > right)
            std::swap(left, right);
        if (top > bottom)
            std::swap(top, bottom);
    }
    // Compares edges, not areas, so two empty rectangles at different places are unequal.
    constexpr bool operator==(const CRect& o) const
    {
        return left == o.left && top == o.top && right == o.right && bottom == o.bottom;
    }
};
