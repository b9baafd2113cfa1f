// Gdi.cpp -- creation of the drawing objects.
#include <ui/Gdi.h>

#include <cstdlib>
#include <cstring>

// Records drawing attributes in the pen, brush and font objects themselves and marks each one
// created. The font creators form a chain: CreatePointFont works out a height and calls
// CreateFont, which packs its arguments into a LOGFONT for CreateFontIndirect, where the record is
// stored. GetLogFont hands that record back once the font is marked created.
BOOL CPen::CreatePen(int style, int width, COLORREF colour)
{
    m_style = style;
    m_width = width < 0 ? 0 : width;
    m_colour = colour;
    m_created = true;
    return 1;
}

BOOL CBrush::CreateSolidBrush(COLORREF colour)
{
    m_style = BS_SOLID;
    m_colour = colour;
    m_created = true;
    return 1;
}

BOOL CBrush::CreateHollowBrush()
{
    m_style = BS_NULL;
    m_created = true;
    return 1;
}

BOOL CFont::CreateFontIndirect(const LOGFONT* font)
{
    if (!font)
        return 0;
    m_font = *font;
    // A face name that fills the field is cut, never left unterminated.
    m_font.lfFaceName[LF_FACESIZE - 1] = '\0';
    m_created = true;
    return 1;
}

BOOL CFont::CreateFont(int height, int width, int escapement, int orientation, int weight, BYTE italic,
                       BYTE underline, BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision,
                       BYTE quality, BYTE pitchAndFamily, const char* face)
{
    LOGFONT lf;
    lf.lfHeight = height;
    lf.lfWidth = width;
    lf.lfEscapement = escapement;
    lf.lfOrientation = orientation;
    lf.lfWeight = weight;
    lf.lfItalic = italic;
    lf.lfUnderline = underline;
    lf.lfStrikeOut = strikeOut;
    lf.lfCharSet = charSet;
    lf.lfOutPrecision = outPrecision;
    lf.lfClipPrecision = clipPrecision;
    lf.lfQuality = quality;
    lf.lfPitchAndFamily = pitchAndFamily;
    if (face)
        std::strncpy(lf.lfFaceName, face, LF_FACESIZE - 1);
    return CreateFontIndirect(&lf);
}

BOOL CFont::CreatePointFont(int pointSize, const char* face, int pixelsPerInch)
{
    // Tenths of a point to a character height in pixels, rounded as GDI rounds.
    const long long scaled = static_cast<long long>(std::abs(pointSize)) * pixelsPerInch;
    // 720 is 72 points per inch times ten tenths, and adding 360 rounds to nearest: size 100 at 96
    // pixels per inch gives (9600 + 360) / 720 = 13.
    const int height = static_cast<int>((scaled + 360) / 720);
    // A negative height asks for a character height, without internal leading.
    return CreateFont(-height, 0, 0, 0, FW_NORMAL, 0, 0, 0, 0, 0, 0, 0, 0, face);
}

// Returns 0 and leaves the caller's record untouched if there is nothing to copy.
int CFont::GetLogFont(LOGFONT* font) const
{
    if (!font || !m_created)
        return 0;
    *font = m_font;
    return static_cast<int>(sizeof(LOGFONT));
}
