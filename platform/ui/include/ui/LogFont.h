// LogFont.h -- CLogFont: a logical font with a text colour and a device-independent size in tenths
// of a point, realised on a device context at the right height.
#pragma once

#include "ui/Display.h"
#include "ui/Gdi.h"
#include "ui/Types.h"

class CDC;
class wxWindow;

/// LOGFONT followed by the colour and the point size (17 32-bit words in all). The LOGFONT height
/// is meaningful only after vMap, for the device context it was mapped to. Every new record takes
/// the system's window-text colour as the screen answers it when the record is made.
class CLogFont : public LOGFONT {
public:
    /// 10 points, weight 400, face "Arial", every other number 0.
    CLogFont();
    CLogFont(int pointSize, int escapement, int orientation, int weight, BYTE italic, BYTE underline,
             BYTE strikeOut, BYTE charSet, BYTE outPrecision, BYTE clipPrecision, BYTE quality,
             BYTE pitchAndFamily, const char* face);
    /// `pointSize` in tenths of a point (its magnitude is kept), weight 400.
    CLogFont(int pointSize, const char* face, BYTE pitchAndFamily);
    /// The whole logical font, point size 0.
    explicit CLogFont(const LOGFONT& font);

    CLogFont(const CLogFont& other) = default;
    CLogFont& operator=(const CLogFont& other) = default;
    /// Copies colour, point size, every logical-font number and the face name.
    void operator=(const CLogFont* other);

    /// Every field equal; the face name compares with its case.
    bool operator==(const CLogFont& other) const;
    bool operator!=(const CLogFont& other) const { return !(*this == other); }

    /// Sets the height (and a width of 0) to the point size in the logical units of `dc` as it is
    /// mapped now, measured from the font realised at twentieths of a point; the device context's
    /// mapping is left as it was. The height is the same whichever way the y axis points.
    void vMap(CDC& dc);
    /// The same for the display, the height in display pixels.
    void vMap();
    /// Lets the user edit face, style, size, colour, underline and strike-out in the font dialog
    /// (CF_ flags of ui/FontDialog.h); non-zero when confirmed. Defined in PlatformUiWx: callers
    /// link the window layer.
    int bEdit(wxWindow* parent, DWORD flags);

    COLORREF m_color = GetSysColor(COLOR_WINDOWTEXT);
    std::int32_t m_pointSize = 100; // tenths of a point
};
