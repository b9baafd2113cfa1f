// CanvasPrint.cpp -- the canvas's image on a printer page.
#include "display/CanvasRender.h"
#include "display/DispXCanvas.h"
#include "display/DispXContainer.h"
#include "display/DispXFrame.h"
#include "display/DispXView.h"
#include "display/DisplayDoc.h"
#include "display/ZoomRules.h"

#include <ui/Gdi.h>

#include <imag/ImgDoc.h>

#include <wx/app.h>
#include <wx/utils.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <span>

namespace blotara {

CRect DispXCanvas::PrintClip() const
{
    const auto* frame = GetFrame();
    const auto* container = dynamic_cast<const DispXContainer*>(frame ? frame->GetParent() : nullptr);
    CRect selected;
    if (container)
        container->GetSelectedRegion(selected);
    if (!selected.IsRectEmpty())
        return selected;
    // (left, top, width, height) of the image part the view shows.
    const CRect v = GetView()->GetVisibleImageRect();
    return CRect(v.left, v.top, v.left + v.right, v.top + v.bottom);
}

double DispXCanvas::PrintScale(CDC* dc) const
{
    const int pageWidth = dc->GetDeviceCaps(HORZRES);
    const int pageHeight = dc->GetDeviceCaps(VERTRES);
    const int pagePpi = dc->GetDeviceCaps(LOGPIXELSX);
    if (pageWidth <= 0 || pageHeight <= 0 || pagePpi <= 0)
        return 0.0;
    const double scale =
        PrintPageScale(m_info.width, m_info.height, ResolutionX(), ResolutionY(), GetView()->GetZoomFactor(),
                       pageWidth, pageHeight, pageWidth * 25.4 / pagePpi, pageHeight * 25.4 / pagePpi);
    return scale > 0 && std::isfinite(scale) ? scale : 0.0;
}

void DispXCanvas::PrepareDC(CDC* dc, double scale)
{
    // The printed region one pixel before the clip, as the strips print it.
    const CRect clip = PrintClip();
    const CRect region(clip.left - 1, clip.top - 1, clip.right - 1, clip.bottom - 1);
    const int w = std::max(region.Width(), 1);
    const int h = std::max(region.Height(), 1);
    dc->SetMapMode(MM_ISOTROPIC);
    dc->SetWindowOrg(region.left, region.top);
    dc->SetWindowExt(w, h);
    dc->SetViewportExt(std::max(static_cast<int>(w * scale), 1), std::max(static_cast<int>(h * scale), 1));
    dc->SetViewportOrg(0, m_printOffset);
    // Draw objects reaching past the printed region stop at its edge (two rows more below).
    dc->RemoveClip();
    dc->IntersectClipRect(CRect(region.left, region.top, region.right, region.bottom + 2));
}

void DispXCanvas::PrintImage(CDC* dc)
{
    wxBusyCursor wait;
    const double scale = PrintScale(dc);
    if (scale <= 0)
        return;
    CanvasSource source = MakeSource();
    PrintCanvasStrips(source, PrintClip(), scale,
                      [dc](const CRect& dest, int w, int h, std::span<const std::uint32_t> pixels) {
                          dc->StretchPixels(dest, w, h, pixels);
                      });
    // The screen picture was drawn at the view's zoom; the display caches were set for the print's.
    MarkStale();
    // The draw objects, in image pixels over the image.
    if (m_attached) {
        PrepareDC(dc, scale);
        m_attached->vSetEnableDrawFlag(1);
        m_attached->draw(dc);
    }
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
