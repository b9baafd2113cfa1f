// LogFont.cpp -- CLogFont's constructors, comparison and the mapping of its point size onto a device.
#include "ui/LogFont.h"

#include "ui/DC.h"
#include "ui/Display.h"

#include <cstdlib>
#include <cstring>

namespace {

// Clears the whole field first, so a name cut at LF_FACESIZE - 1 characters is still terminated
// and a null face gives an empty name.
void copyFace(char (&to)[LF_FACESIZE], const char* face)
{
    std::memset(to, 0, sizeof to);
    if (face)
        std::strncpy(to, face, LF_FACESIZE - 1);
}

} // namespace

CLogFont::CLogFont()
{
    lfWeight = FW_NORMAL;
    copyFace(lfFaceName, "Arial");
}

CLogFont::CLogFont(int pointSize, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
                   BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
                   BYTE pitchAndFamily, const char* face)
    : m_pointSize(std::abs(pointSize))
{
    lfEscapement = escapement;
    lfOrientation = orientation;
    lfWeight = weight;
    lfItalic = italic;
    lfUnderline = underline;
    lfStrikeOut = strikeOut;
    lfCharSet = charSet;
    lfOutPrecision = outPrecision;
    lfClipPrecision = clipPrecision;
    lfQuality = quality;
    lfPitchAndFamily = pitchAndFamily;
    copyFace(lfFaceName, face);
}

CLogFont::CLogFont(int pointSize, const char* face, BYTE pitchAndFamily) : m_pointSize(std::abs(pointSize))
{
    lfWeight = FW_NORMAL;
    lfPitchAndFamily = pitchAndFamily;
    copyFace(lfFaceName, face);
}

// The copied record carries no point size, so it stays 0; both vMap overloads compute the height
// from m_pointSize, not from the lfHeight copied here.
CLogFont::CLogFont(const LOGFONT& font) : LOGFONT(font), m_pointSize(0) { }

// A null pointer or the object itself leaves the font unchanged.
void CLogFont::operator=(const CLogFont* other)
{
    if (other && other != this)
        *this = *other;
}

// Compares the mapped height and width too, so the same font before and after vMap can compare
// unequal.
bool CLogFont::operator==(const CLogFont& o) const
{
    return m_color == o.m_color && m_pointSize == o.m_pointSize && lfHeight == o.lfHeight &&
           lfWidth == o.lfWidth && lfEscapement == o.lfEscapement && lfOrientation == o.lfOrientation &&
           lfWeight == o.lfWeight && lfItalic == o.lfItalic && lfUnderline == o.lfUnderline &&
           lfStrikeOut == o.lfStrikeOut && lfCharSet == o.lfCharSet && lfOutPrecision == o.lfOutPrecision &&
           lfClipPrecision == o.lfClipPrecision && lfQuality == o.lfQuality &&
           lfPitchAndFamily == o.lfPitchAndFamily && std::strncmp(lfFaceName, o.lfFaceName, LF_FACESIZE) == 0;
}

// Turns the point size into a height in the caller's logical units: the font is selected at its
// nominal size, measured, converted to pixels and then converted back through the caller's own
// mapping.
void CLogFont::vMap(CDC& dc)
{
    // Tenths of a point become twentieths: size 120, or 12 points, gives -240.
    lfHeight = -std::abs(2 * m_pointSize);
    lfWidth = 0;
    // One logical unit is one twentieth of a point while the font is measured.
    const int oldMode = dc.SetMapMode(MM_ANISOTROPIC);
    const CPoint oldWindowOrg = dc.SetWindowOrg(0, 0);
    // 1440 units are 72 points of 20 units each, set against one inch of device pixels below; at
    // 96 pixels per inch, 240 units come to 16 pixels.
    const CSize oldWindowExt = dc.SetWindowExt(1440, 1440);
    const CPoint oldViewportOrg = dc.SetViewportOrg(0, 0);
    const CSize oldViewportExt =
        dc.SetViewportExt(dc.GetDeviceCaps(LOGPIXELSX), dc.GetDeviceCaps(LOGPIXELSY));

    CFont font;
    font.CreateFontIndirect(this);
    CFont* oldFont = dc.SelectObject(&font);
    TEXTMETRIC metrics;
    dc.GetTextMetrics(&metrics);
    // The font must be out of the context before it is deleted, as GDI requires.
    dc.SelectObject(oldFont);
    font.DeleteObject();

    // Height less internal leading is the character height, the same measure a negative lfHeight
    // asks for.
    POINT size{metrics.tmAveCharWidth, metrics.tmHeight - metrics.tmInternalLeading};
    dc.LPtoDP(&size);

    // Back in the caller's units, measured with the extents' magnitudes so the sign of an axis
    // does not turn the height around; then the caller's mapping exactly as it was.
    dc.SetMapMode(oldMode);
    dc.SetWindowExt(std::abs(oldWindowExt.cx), std::abs(oldWindowExt.cy));
    dc.SetViewportExt(std::abs(oldViewportExt.cx), std::abs(oldViewportExt.cy));
    dc.DPtoLP(&size);
    // The origins come back only after DPtoLP, so the size was converted as a length, with no
    // offset added.
    dc.SetWindowOrg(oldWindowOrg);
    dc.SetViewportOrg(oldViewportOrg);
    dc.SetWindowExt(oldWindowExt);
    dc.SetViewportExt(oldViewportExt);

    lfHeight = -std::abs(size.y);
    lfWidth = 0;
}

// Measures as the other overload does but on a recording context of its own, so there is no
// caller's mapping to restore and the height stays in display pixels.
void CLogFont::vMap()
{
    CRecordingDC display(ui::displayPixelsPerInch());
    lfHeight = -std::abs(2 * m_pointSize);
    lfWidth = 0;
    display.SetMapMode(MM_ANISOTROPIC);
    display.SetWindowExt(1440, 1440);
    display.SetViewportExt(display.GetDeviceCaps(LOGPIXELSX), display.GetDeviceCaps(LOGPIXELSY));
    CFont font;
    font.CreateFontIndirect(this);
    CFont* oldFont = display.SelectObject(&font);
    TEXTMETRIC metrics;
    display.GetTextMetrics(&metrics);
    display.SelectObject(oldFont);
    POINT size{metrics.tmAveCharWidth, metrics.tmHeight - metrics.tmInternalLeading};
    display.LPtoDP(&size);
    lfHeight = -std::abs(size.y);
    lfWidth = 0;
}
