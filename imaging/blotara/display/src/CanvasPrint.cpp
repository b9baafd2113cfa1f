// CanvasPrint.cpp -- the canvas's image on a printer page.
#include "blotara/CanvasRender.h"
#include "blotara/DispXCanvas.h"
#include "blotara/DispXContainer.h"
#include "blotara/DispXView.h"
#include "blotara/ZoomRules.h"

#include <ui/Gdi.h>

#include <imag/ImgDoc.h>

#include <wx/app.h>
#include <wx/utils.h>

#include <cmath>
#include <cstdint>

namespace blotara {

void DispXCanvas::PrintImage(CDC* dc)
{
    wxBusyCursor wait;
    // (left, top, width, height) of the image part the view shows.
    const CRect v = m_view->GetVisibleImageRect();
    const int pageWidth = dc->GetDeviceCaps(HORZRES);
    const int pageHeight = dc->GetDeviceCaps(VERTRES);
    const int pagePpi = dc->GetDeviceCaps(LOGPIXELSX);
    if (v.right <= 0 || v.bottom <= 0 || pageWidth <= 0 || pageHeight <= 0 || pagePpi <= 0)
        return;
    const double scale =
        PrintPageScale(m_info.width, m_info.height, ResolutionX(), ResolutionY(), m_view->GetZoomFactor(),
                       pageWidth, pageHeight, pageWidth * 25.4 / pagePpi, pageHeight * 25.4 / pagePpi);
    if (!(scale > 0) || !std::isfinite(scale))
        return;
    CanvasSource source = MakeSource();
    if (source.mapper == nullptr || source.displayImages.empty())
        return;
    // A reduced print reads only the samples it shows; an enlarged one reads every sample once
    // and lets the page device enlarge them.
    ZoomFraction zoom;
    if (scale < 1.0)
        if (auto reduced = ZoomToFraction(scale, 1e-3); reduced && reduced->value() > 0)
            zoom = *reduced;
    source.zoom = zoom;
    const auto toCanvas = [&](int imagePixels) {
        return static_cast<int>(static_cast<std::int64_t>(imagePixels) * zoom.numerator / zoom.denominator);
    };
    const CRect damage(toCanvas(v.left), toCanvas(v.top), toCanvas(v.left + v.right),
                       toCanvas(v.top + v.bottom));
    if (damage.Width() <= 0 || damage.Height() <= 0)
        return;
    CanvasPicture picture;
    picture.Resize(damage.TopLeft(), damage.Width(), damage.Height());
    RenderCanvas(source, damage, picture);
    const CRect dest(0, 0, static_cast<int>(std::lround(v.right * scale)),
                     static_cast<int>(std::lround(v.bottom * scale)));
    dc->StretchPixels(dest, picture.width, picture.height, picture.pixels);
    // The screen picture was drawn at the view's zoom; the display caches were set for the print's.
    MarkStale();
}

std::string DispXCanvas::PrintOptionsCaption() const
{
    const std::string title = m_doc ? m_doc->GetTitle() : std::string();
    return GetDisplayMode() == kDisplayOverlay ? title + " (Overlay))" : title;
}

void DispXCanvas::PrintWithOptions()
{
    DispXContainer::RunPrintOptions(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, GetFrame(),
                                    PrintOptionsCaption(), m_image);
}

} // namespace blotara
