// PrinterRecordingDC.cpp -- text of a printer recording measured on a small off-screen picture.
#include <ui/PrinterRecordingDC.h>

#include <ui/WxDC.h>

#include <wx/bitmap.h>
#include <wx/dcmemory.h>

struct CPrinterRecordingDC::Measure {
    // The picture only gives the context a surface; measuring draws nothing on it.
    wxBitmap bitmap{1, 1, 24};
    wxMemoryDC dc{bitmap};
};

CPrinterRecordingDC::CPrinterRecordingDC(int pixelsPerInch, CSize size)
    : CRecordingDC(pixelsPerInch, size), m_measure(std::make_unique<Measure>())
{ }

CPrinterRecordingDC::~CPrinterRecordingDC() = default;

int CPrinterRecordingDC::applyFont() const
{
    // The font replay realises for these device pixels: font sizes are in pixels, so the
    // measuring context's own resolution does not enter the widths.
    const int height = deviceFontHeight();
    m_measure->dc.SetFont(CWxDC::toWxFont(GetCurrentFont().logFont(), height, devPixelsPerInch()));
    return CWxDC::fontEm(height, devPixelsPerInch());
}

CSize CPrinterRecordingDC::devTextExtent(std::string_view text) const
{
    applyFont();
    return CWxDC::textExtentOn(m_measure->dc, text);
}

TEXTMETRIC CPrinterRecordingDC::devTextMetrics() const
{
    applyFont();
    return CWxDC::textMetricsOn(m_measure->dc, GetCurrentFont().logFont().lfWeight);
}

int CPrinterRecordingDC::devCapHeight() const
{
    const int em = applyFont();
    return CWxDC::capHeightOf(m_measure->dc.GetFont(), em);
}
