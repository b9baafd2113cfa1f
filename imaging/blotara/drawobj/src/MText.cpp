// MText.cpp -- text objects: measuring, drawing, hit testing, the text record; label placement.
#include "drawobj/MText.h"

#include "drawobj/ObjectArchive.h"
#include "drawobj/ObjectView.h"

#include <ui/Display.h>
#include <ui/LogFont.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

// Measures, draws, hit-tests and stores text anchored at m_corner1. m_corner2 is derived: textBox
// and draw both recompute it from the extent of the text in the drawing font, so measuring changes
// the object, and outlines and handles use whatever the latest measurement left. New objects copy
// a shared default font. The label class adds a placement code and finds its own m_corner1 from
// its measured box and the rectangle of the labelled object. The two Serialize overloads of a
// class have to keep the same field order.
IMPLEMENT_DYNCREATE(MText, MDrawObject)
IMPLEMENT_DYNCREATE(MTextLebel, MText)

namespace {

// Built on first use, so a text object constructed during static initialisation still finds the
// font ready.
CLogFont& defaultTextFont()
{
    static CLogFont font = MText::initialFont();
    return font;
}

// The point size is ten times the height without its sign: -12 gives 120. The height is widened
// before llabs, so the most negative 32-bit value also has a valid absolute value.
void setPointSizeFromHeight(CLogFont& font)
{
    // Heights come from untrusted files: the product is kept in range rather than overflowing.
    const long long size = std::llabs(static_cast<long long>(font.lfHeight)) * 10;
    font.m_pointSize = static_cast<std::int32_t>(std::min<long long>(size, INT32_MAX));
}

/// corner + (dx, dy), kept far inside the integer range: corners and fonts of a file are untrusted.
CPoint cornerPlus(CPoint corner, long long dx, long long dy)
{
    constexpr long long kBound = 1LL << 30;
    // The offsets are 64-bit, so each sum is exact before it is clamped: 2,000,000,000 + 500 comes
    // out as 1,073,741,824.
    return {static_cast<int>(std::clamp(corner.x + dx, -kBound, kBound)),
            static_cast<int>(std::clamp(corner.y + dy, -kBound, kBound))};
}

} // namespace

CLogFont MText::initialFont()
{
    CLogFont font;
    // Height 10 and point size 100 agree with the tenfold relation that getFont and setFont
    // restore.
    font.lfHeight = 10;
    font.m_pointSize = 100;
    font.m_color = GetSysColor(COLOR_WINDOWTEXT);
    return font;
}

// Existing objects keep their fonts, because the constructor copies this one. Null leaves the
// default unchanged.
void MText::setDefaultFont(const CLogFont* font)
{
    if (font)
        defaultTextFont() = *font;
}

MText::MText() : m_font(defaultTextFont())
{
    m_name = "1";
    m_showName = 0;
    m_lineWidth = 0;
}

MText::MText(const std::string& text, CPoint point) : MText()
{
    setText(text);
    m_corner1 = point;
    const int n = static_cast<int>(m_text.size());
    // An estimate that holds until the text is measured: 12 bytes give 5 * 12 / 8 = 7 steps of 10,
    // so a box 70 wide and 10 high.
    m_corner2 = CPoint(point.x + (5 * n / 8) * 10, point.y + 10);
}

MText::MText(const MText& source)
    : MDrawObject(source), m_corner1(source.m_corner1), m_corner2(source.m_corner2), m_font(source.m_font)
{
    // Name display stays off for text, as in setShowName, whatever the base class copied.
    m_showName = 0;
}

MText::~MText() = default;

void MText::Serialize(drawobj::ObjectWriter& ar) const
{
    MDrawObject::Serialize(ar);
    ar.i32(m_corner1.x);
    ar.i32(m_corner1.y);
    ar.i32(m_corner2.x);
    ar.i32(m_corner2.y);
    ar.u32(m_font.m_color);
    ar.i32(m_font.m_pointSize);
    ar.i32(m_font.lfHeight);
    ar.i32(m_font.lfWidth);
    ar.i32(m_font.lfEscapement);
    ar.i32(m_font.lfOrientation);
    ar.i32(m_font.lfWeight);
    for (BYTE b : {m_font.lfItalic, m_font.lfUnderline, m_font.lfStrikeOut, m_font.lfCharSet,
                   m_font.lfOutPrecision, m_font.lfClipPrecision, m_font.lfQuality, m_font.lfPitchAndFamily})
        ar.u8(b);
    // strnlen bounds the scan, so a face name that fills the array without a terminator is written
    // in full and nothing beyond it is read.
    ar.string(std::string(m_font.lfFaceName, strnlen(m_font.lfFaceName, LF_FACESIZE)));
}

void MText::Serialize(drawobj::ObjectReader& ar)
{
    MDrawObject::Serialize(ar);
    m_corner1.x = ar.i32();
    m_corner1.y = ar.i32();
    m_corner2.x = ar.i32();
    m_corner2.y = ar.i32();
    m_font.m_color = ar.u32();
    m_font.m_pointSize = ar.i32();
    m_font.lfHeight = ar.i32();
    m_font.lfWidth = ar.i32();
    m_font.lfEscapement = ar.i32();
    m_font.lfOrientation = ar.i32();
    m_font.lfWeight = ar.i32();
    for (BYTE* b :
         {&m_font.lfItalic, &m_font.lfUnderline, &m_font.lfStrikeOut, &m_font.lfCharSet,
          &m_font.lfOutPrecision, &m_font.lfClipPrecision, &m_font.lfQuality, &m_font.lfPitchAndFamily})
        *b = ar.u8();
    if (ar.loadVersion() == 1) {
        // The oldest files carry the face name as the LOGFONT's fixed 32 bytes, and a height in
        // device units that the point size replaces.
        std::byte face[LF_FACESIZE];
        ar.raw(face);
        std::memcpy(m_font.lfFaceName, face, LF_FACESIZE);
        // The raw bytes need not contain a terminator, so the last one is forced to zero.
        m_font.lfFaceName[LF_FACESIZE - 1] = '\0';
        m_font.lfHeight = m_font.m_pointSize / 10;
        return;
    }
    const std::string face = ar.string();
    // Clearing the array first guarantees the terminator, as the copy takes at most LF_FACESIZE -
    // 1 bytes and cuts a longer name.
    std::memset(m_font.lfFaceName, 0, LF_FACESIZE);
    std::memcpy(m_font.lfFaceName, face.data(), std::min<std::size_t>(face.size(), LF_FACESIZE - 1));
}

LOGFONT MText::drawingFont() const
{
    // A height from a file may be anything; realised fonts stay within 1000 points either way.
    constexpr long long kLargest = 1000;
    LOGFONT font = m_font;
    // A height of 10 becomes 16, and the limits become -1600 and 1600. The factor goes into a
    // copy, so repeated drawing does not compound it in m_font.
    font.lfHeight = static_cast<LONG>(std::clamp<long long>(m_font.lfHeight, -kLargest, kLargest) * 8 / 5);
    return font;
}

CRect MText::textBox()
{
    const int n = static_cast<int>(m_text.size());
    // This estimate stands when the view supplies no device context. With 16 bytes and point size
    // 100 it is 10 * 100 / 10 = 100 wide and 10 high.
    CSize extent(static_cast<int>(static_cast<long long>(5 * n / 8) * m_font.m_pointSize / 10),
                 m_font.m_pointSize / 10);
    auto measureOn = [&](CDC& dc) {
        const LOGFONT lf = drawingFont();
        CFont font;
        font.CreateFontIndirect(&lf);
        CFont* old = dc.SelectObject(&font);
        extent = dc.GetTextExtent(m_text);
        // The old font goes back before the local one is destroyed, since a font must not be
        // deleted while it is selected.
        dc.SelectObject(old);
    };
    if (m_view) {
        if (CDC* dc = m_view->getImageDC()) {
            measureOn(*dc);
            m_view->releaseImageDC(dc);
        }
    } else {
        // Without a view the display is the measure; the drawing model stands for it.
        CDC display;
        measureOn(display);
    }
    // Turned text swaps the extent: 80 by 16 becomes a box 16 wide and 80 high. draw decides the
    // same from lfEscapement, so both angles have to change together for box and drawing to match.
    m_corner2 = m_font.lfOrientation == 0 ? cornerPlus(m_corner1, extent.cx, extent.cy)
                                          : cornerPlus(m_corner1, extent.cy, extent.cx);
    CRect box(std::min(m_corner1.x, m_corner2.x), std::min(m_corner1.y, m_corner2.y),
              std::max(m_corner1.x, m_corner2.x), std::max(m_corner1.y, m_corner2.y));
    widenEmpty(box);
    return box;
}

// Hidden text gives an empty rectangle and is not measured, so m_corner2 keeps its earlier value.
void MText::getBoundingRect(CRect& rect)
{
    rect = m_visible ? textBox() : CRect();
}

// Visibility is ignored, so text that has just been hidden still reports the area to repaint.
void MText::getInvalidRect(CRect& rect)
{
    rect = textBox();
}

// The corners come from the members and not from box, so m_corner2 must be up to date before the
// call.
void MText::boxCorners(const CRect& box, CPoint corners[4]) const
{
    (void)box;
    corners[0] = m_corner1;
    corners[1] = m_corner2;
    corners[2] = CPoint(std::min(m_corner1.x, m_corner2.x), std::max(m_corner1.y, m_corner2.y));
    corners[3] = CPoint(std::max(m_corner1.x, m_corner2.x), std::min(m_corner1.y, m_corner2.y));
}

void MText::draw(CDC* dc, BOOL selected, int tracking)
{
    if (!m_visible || !dc)
        return;
    CGdiObject* oldBrush = dc->SelectStockObject(NULL_BRUSH);
    // Tracking inverts an outline of the current corners without measuring. Drawing the same
    // outline a second time restores the pixels.
    if (tracking) {
        const int rop = dc->SetROP2(R2_NOT);
        dc->Rectangle(m_corner1.x, m_corner1.y, m_corner2.x, m_corner2.y);
        dc->SetROP2(rop);
        if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
            dc->SelectObject(brush);
        return;
    }
    const int bkMode = dc->SetBkMode(TRANSPARENT);
    const COLORREF textColour = dc->SetTextColor(m_font.m_color);
    const LOGFONT lf = drawingFont();
    CFont font;
    font.CreateFontIndirect(&lf);
    CFont* oldFont = dc->SelectObject(&font);
    const CSize extent = dc->GetTextExtent(m_text);
    m_corner2 = m_font.lfEscapement == 0 ? cornerPlus(m_corner1, extent.cx, extent.cy)
                                         : cornerPlus(m_corner1, extent.cy, extent.cx);
    // Escapement is in tenths of a degree. At 900 the text runs upwards, so it starts from the
    // bottom edge; at 2700 it runs downwards and starts from the right edge. Other non-zero angles
    // draw no text.
    if (m_font.lfEscapement == 0)
        dc->TextOut(m_corner1.x, m_corner1.y, m_text);
    else if (m_font.lfEscapement == 900)
        dc->TextOut(m_corner1.x, m_corner2.y, m_text);
    else if (m_font.lfEscapement == 2700)
        dc->TextOut(m_corner2.x, m_corner1.y, m_text);
    dc->SelectObject(oldFont);
    dc->SetTextColor(textColour);
    dc->SetBkMode(bkMode);
    if (auto* brush = dynamic_cast<CBrush*>(oldBrush))
        dc->SelectObject(brush);
    if (selected && !dc->IsPrinting()) {
        const int rop = dc->SetROP2(R2_NOT);
        CPoint corners[4];
        boxCorners(CRect(), corners);
        for (const CPoint& c : corners) {
            CRect r;
            handleRect(r, c);
            dc->Rectangle(&r);
        }
        dc->SetROP2(rop);
    }
}

BOOL MText::hitTest(CPoint point)
{
    if (!m_visible || isLocked())
        return 0;
    m_grabbedPoint = nullptr;
    CRect box = textBox();
    CPoint corners[4];
    boxCorners(box, corners);
    // Handles are tested before the box, so a point on a handle but outside the text still counts
    // as a hit.
    for (const CPoint& c : corners) {
        CRect r;
        handleRect(r, localToImage(c));
        if (r.PtInRect(point))
            return 1;
    }
    getBoundingRect(box);
    return box.PtInRect(point);
}

// The argument is ignored: m_showName stays 0 and the result is 1 either way.
BOOL MText::setShowName(BOOL)
{
    m_showName = 0;
    return 1;
}

std::string MText::assignAutoName(ObjectNaming* manager)
{
    std::string name = "Text";
    makeUniqueName(name, manager, 1);
    m_name = name;
    return name;
}

// Both corners move by the same difference, so the box keeps its size without a new measurement.
void MText::dragTo(CPoint from, CPoint to)
{
    movePoint(m_corner1, to.x - from.x, to.y - from.y);
    movePoint(m_corner2, to.x - from.x, to.y - from.y);
}

// The point size is overwritten from the height first, so a loaded size that disagrees with the
// height does not survive this call. The pointer refers to the member and is valid only as long as
// the object.
const CLogFont* MText::getFont()
{
    setPointSizeFromHeight(m_font);
    return &m_font;
}

void MText::setFont(const CLogFont* font)
{
    if (!font)
        return;
    m_font = *font;
    setPointSizeFromHeight(m_font);
}

MTextLebel::MTextLebel() = default;

MTextLebel::~MTextLebel()
{
    // The label owns its notifier. m_owner is cleared before the notifier is deleted, so code run
    // by that deletion cannot reach it through the label.
    std::unique_ptr<Notifier> owner(std::exchange(m_owner, nullptr));
}

void MTextLebel::Serialize(drawobj::ObjectWriter& ar) const
{
    MText::Serialize(ar);
    ar.i32(m_position);
}

void MTextLebel::Serialize(drawobj::ObjectReader& ar)
{
    MText::Serialize(ar);
    m_position = ar.i32();
}

void MTextLebel::placeAt(const CRect* objectRect, int code)
{
    m_position = code;
    if (!objectRect)
        return;
    CRect box;
    getBoundingRect(box);
    // A hidden label has an empty box and is placed as if it had no size.
    const long long w = box.IsRectEmpty() ? 0 : box.Width();
    const long long h = box.IsRectEmpty() ? 0 : box.Height();
    const long long L = objectRect->left, T = objectRect->top, R = objectRect->right, B = objectRect->bottom;
    // Centred across the object: from 100 to 200 with a width of 40 gives 130. A label 140 wide
    // starts at 80 and overhangs equally on both sides.
    const long long ox = L + ((R - L) - w) / 2;
    long long y;
    // With top 50, bottom 90 and height 10, codes 0 to 4 give y = 40 (above), 65 (middle), 90
    // (below), 50 (inside the top) and 80 (inside the bottom). Another code is remembered but
    // moves nothing.
    switch (code) {
    case 0:
        y = T - h;
        break;
    case 1:
        y = T + ((B - T) - h) / 2;
        break;
    case 2:
        y = B;
        break;
    case 3:
        y = T;
        break;
    case 4:
        y = B - h;
        break;
    default:
        return;
    }
    // m_corner2 keeps its old place until the next measurement.
    m_corner1 = CPoint(static_cast<int>(ox), static_cast<int>(y));
}

// m_owner is left out on purpose of ownership: the destructor deletes it, and two labels sharing
// one notifier would delete it twice.
MTextLebel& MTextLebel::assign(const MTextLebel& s)
{
    m_view = s.m_view;
    m_pivot = s.m_pivot;
    m_showName = s.m_showName;
    m_showComment = s.m_showComment;
    m_visible = s.m_visible;
    m_flags = s.m_flags;
    m_name = s.m_name;
    m_text = s.m_text;
    m_penColor = s.m_penColor;
    m_penSize = s.m_penSize;
    m_cosine = s.m_cosine;
    m_sine = s.m_sine;
    m_offsetX = s.m_offsetX;
    m_offsetY = s.m_offsetY;
    m_rows = s.m_rows;
    m_columns = s.m_columns;
    m_lineWidth = s.m_lineWidth;
    m_position = s.m_position;
    m_font = s.m_font;
    m_corner1 = s.m_corner1;
    m_corner2 = s.m_corner2;
    return *this;
}
