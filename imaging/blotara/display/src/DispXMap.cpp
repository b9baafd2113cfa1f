// DispXMap.cpp -- the overview map of a canvas.
#include "display/DispXMap.h"

#include "display/CanvasRender.h"
#include "display/DisplayDoc.h"

#include <imag/DiscardImage.h>
#include <imag/ImgDoc.h>

#include <ui/WxDC.h>

#include <wx/dcclient.h>

#include <algorithm>
#include <cstdlib>

namespace blotara {

// Keeps a reduced overview of the image with an outline around the part the view shows. The
// constructor makes one reduced copy per channel, and updateFromCanvas later refreshes their
// ranges and lookup tables and marks the buffer stale. OnDraw or Picture then rebuilds the buffer
// on demand. The outline is drawn into that buffer by inversion, so the methods that change the
// area first draw it again at the old place to remove it. Mouse drags move either the outline,
// which scrolls the view through the owner, or the map window itself.
DispXMap::DispXMap(MapOwner* owner, wxWindow* parent, Img*, DisplayDoc* doc, int) : m_owner(owner), m_doc(doc)
{
    m_imageWidth = owner->ImageWidth();
    m_imageHeight = owner->ImageHeight();
    if (!Create(parent, 0, CRect(0, 0, 0, 0)))
        return;
    queryDeviceCaps();
    m_geometry = ComputeMapGeometry(m_imageWidth, m_imageHeight, PixelsPerInchX(), PixelsPerInchY());
    if (m_doc) {
        auto& raw = *m_doc->pGetImageArray();
        auto& shown = *m_doc->pGetDiscImage();
        for (std::size_t c = 0; c < raw.size() && c < shown.size(); ++c) {
            auto reduced = std::make_unique<DiscardImage>();
            CRect all(0, 0, m_imageWidth, m_imageHeight);
            reduced->Create(all, 1, raw[c].get(), 100000, 1, 0);
            std::int32_t high = 0, low = 0;
            shown[c]->GetHighLowValue(high, low);
            reduced->vSetHighLowValue(high, low);
            reduced->vSetSkipFactor(m_geometry.reduction, m_geometry.reduction);
            reduced->vSetPrivilegeLevel(1);
            reduced->SetLookupTable(shown[c]->pGetLookupTable());
            reduced->SetSigmoidal(1);
            m_reduced.push_back(std::move(reduced));
        }
    }
    SetSize(0, 0, m_geometry.width, m_geometry.height);
    Bind(wxEVT_MENU, &DispXMap::onCommand, this);
    updateFromCanvas();
}

DispXMap::~DispXMap() = default;

void DispXMap::updateFromCanvas()
{
    SetDisplayKind(m_owner->mapDisplayMode(), m_owner->mapChannel());
    if (m_doc) {
        auto& shown = *m_doc->pGetDiscImage();
        // The shorter list sets the limit, so a channel without a reduced copy is passed over.
        for (std::size_t c = 0; c < m_reduced.size() && c < shown.size(); ++c) {
            std::int32_t high = 0, low = 0;
            shown[c]->GetHighLowValue(high, low);
            m_reduced[c]->vSetHighLowValue(high, low);
            m_reduced[c]->SetLookupTable(shown[c]->pGetLookupTable());
            m_reduced[c]->vReload();
        }
    }
    // Marking is enough for a hidden map, which rebuilds its buffer when it is next drawn or asked
    // for its picture.
    m_stale = true;
    if (IsShown()) {
        CView::Refresh(false);
        Update();
    }
}

void DispXMap::drawImage()
{
    const int w = std::max(m_geometry.width, 1);
    const int h = std::max(m_geometry.height, 1);
    // The buffer is made before the check for channels, because OnDraw and Picture dereference it
    // even when there is nothing to render.
    m_buffer = std::make_unique<CBufferDC>(CSize(w, h), PixelsPerInchX() > 0 ? PixelsPerInchX() : 96);
    if (m_reduced.empty() || m_reduced[0] == nullptr)
        return;
    CanvasSource src = m_owner->MakeSource();
    std::vector<DiscardImage*> caches;
    for (auto& r : m_reduced)
        caches.push_back(r.get());
    // The source comes from the owner with its full-size channels; the reduced ones take their
    // place here, and the zoom becomes one map pixel for each reduction image pixels.
    src.displayImages = caches;
    src.zoom = {1, m_geometry.reduction};
    CanvasPicture pic;
    pic.Resize({0, 0}, m_geometry.width, m_geometry.height);
    if (GetDisplayMode() == kDisplayOverlay && src.mapper && src.shown) {
        // The overlay adds the channels' colours with saturation.
        for (DiscardImage* d : caches)
            d->vSetSkipFactor(m_geometry.reduction, m_geometry.reduction);
        std::vector<DataSource*> sources(caches.begin(), caches.end());
        src.mapper->RenderImage(pic.pixels, 0, 0, pic.width, pic.height, sources, *src.shown, true, 0);
    } else {
        RenderCanvas(src, CRect(0, 0, pic.width, pic.height), pic);
    }
    wxImage img(pic.width, pic.height, false);
    unsigned char* out = img.GetData();
    for (std::uint32_t px : pic.pixels) {
        *out++ = static_cast<unsigned char>(px >> 16);
        *out++ = static_cast<unsigned char>(px >> 8);
        *out++ = static_cast<unsigned char>(px);
    }
    m_buffer->restore(img, {0, 0});
}

void DispXMap::drawVisibleRect(CDC& dc)
{
    if (!m_shown)
        return;
    // An area covering the whole image gets no outline, with one pixel of slack: for an image 1000
    // wide, a width of 999 still counts as whole. Drawing and erasing pass the same test with the
    // same fields, so they stay in pairs.
    if (!(m_x != 0 || m_y != 0 || m_w < m_imageWidth - 1 || m_h < m_imageHeight - 1))
        return;
    const int r = m_geometry.reduction;
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush hollow;
    hollow.CreateHollowBrush();
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&hollow);
    // With a black pen this mode inverts what lies beneath, so a second drawing at the same place
    // restores the pixels.
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    // Two nested outlines make the 2-pixel pen; drawn again, both are gone.
    const CRect outer(m_x / r, m_y / r, (m_x + m_w - 1) / r, (m_y + m_h - 1) / r - 1);
    dc.Rectangle(outer.left, outer.top, outer.right, outer.bottom);
    if (outer.Width() > 2 && outer.Height() > 2)
        dc.Rectangle(outer.left + 1, outer.top + 1, outer.right - 1, outer.bottom - 1);
    dc.SetROP2(oldRop);
    if (oldBrush)
        dc.SelectObject(oldBrush);
    if (oldPen)
        dc.SelectObject(oldPen);
}

void DispXMap::show()
{
    CView::Refresh(false);
    Update();
}

void DispXMap::setVisibleRect(int x1, int y1, int x2, int y2)
{
    // The old outline has to go before the fields change, since its place is computed from them. A
    // stale buffer is left alone because it will be rebuilt with the outline.
    if (m_buffer && !m_stale)
        drawVisibleRect(*m_buffer);
    m_x = x1;
    m_y = y1;
    // Both corners belong to the area, so 0 to 99 makes a width of 100.
    m_w = std::abs(x2 - x1) + 1;
    m_h = std::abs(y2 - y1) + 1;
    m_shown = true;
    if (m_buffer && !m_stale)
        drawVisibleRect(*m_buffer);
    if (IsShown())
        show();
}

void DispXMap::hideVisibleArea()
{
    // This must run while m_shown is still true, or drawVisibleRect would return at once and leave
    // the outline in the buffer.
    if (m_buffer && !m_stale)
        drawVisibleRect(*m_buffer);
    m_shown = false;
    m_x = m_y = m_w = m_h = 0;
    if (IsShown())
        show();
}

void DispXMap::moveVisibleArea(int dx, int dy)
{
    if (m_buffer && !m_stale)
        drawVisibleRect(*m_buffer);
    m_x = std::max(m_x + dx, 0);
    m_y = std::max(m_y + dy, 0);
    // The area stops at the image's edge: with an image 1000 wide and an area of 200, a move from
    // 790 by 30 gives 820, which is cut to 800.
    m_x = std::min(m_x, std::abs(m_imageWidth - m_w));
    m_y = std::min(m_y, std::abs(m_imageHeight - m_h));
    if (m_buffer && !m_stale)
        drawVisibleRect(*m_buffer);
    if (IsShown())
        show();
}

bool DispXMap::hitVisibleArea(CPoint p) const
{
    // The pointer is in map pixels and the area in image pixels, so the pointer is scaled up
    // before the comparison.
    const int px = p.x * m_geometry.reduction;
    const int py = p.y * m_geometry.reduction;
    return m_x <= px && px < m_x + m_w - 1 && m_y <= py && py < m_y + m_h - 1;
}

wxImage DispXMap::Picture()
{
    if (!m_buffer || m_stale) {
        drawImage();
        // The outline goes into the fresh buffer once, and only then is the stale mark cleared.
        // From here on the other methods may erase and redraw it there.
        drawVisibleRect(*m_buffer);
        m_stale = false;
    }
    return m_buffer->image();
}

void DispXMap::OnDraw(CDC* dc)
{
    if (!m_buffer || m_stale) {
        drawImage();
        drawVisibleRect(*m_buffer);
        m_stale = false;
    }
    if (auto* wx = dynamic_cast<CWxDC*>(dc))
        m_buffer->blitTo(wx->wxdc());
    // While no visible area is set, the owner is asked to refresh the view.
    if (!m_shown)
        m_owner->refreshView();
}

void DispXMap::OnLButtonDown(UINT flags, CPoint p)
{
    Raise();
    if (flags & MK_SHIFT) {
        m_moving = true;
        // Dragging with Shift moves the window itself, so the last point is kept in screen
        // coordinates; client coordinates would shift along with the window.
        m_last = CPoint(ClientToScreen(wxPoint(p.x, p.y)).x, ClientToScreen(wxPoint(p.x, p.y)).y);
        SetCapture();
        return;
    }
    if (!hitVisibleArea(p))
        return;
    SetCapture();
    m_dragging = true;
    m_last = p;
}

void DispXMap::OnMouseMove(UINT flags, CPoint p)
{
    if (m_moving) {
        const wxPoint s = ClientToScreen(wxPoint(p.x, p.y));
        const wxPoint at = GetPosition();
        Move(at.x + s.x - m_last.x, at.y + s.y - m_last.y);
        m_last = CPoint(s.x, s.y);
        return;
    }
    SetCursor(hitVisibleArea(p) ? wxCursor(wxCURSOR_ARROW) : wxCursor(wxCURSOR_CROSS));
    if (!m_dragging)
        return;
    // The distance is scaled to image pixels: 3 map pixels at a reduction of 8 move the area by
    // 24.
    const int dx = (p.x - m_last.x) * m_geometry.reduction;
    const int dy = (p.y - m_last.y) * m_geometry.reduction;
    m_last = p;
    moveVisibleArea(dx, dy);
    // With Control held the view follows during the drag; without it the view scrolls when the
    // button is released.
    if ((flags & MK_CONTROL) != 0)
        m_owner->scrollViewBy(dx, dy);
}

void DispXMap::OnLButtonUp(UINT, CPoint)
{
    ReleaseCapture();
    if (m_moving) {
        m_moving = false;
        return;
    }
    if (!m_dragging)
        return;
    m_dragging = false;
    m_last = CPoint();
    // Scroll positions are the negative of the image offset, hence the signs.
    m_owner->scrollViewTo(-m_x, -m_y);
}

void DispXMap::OnRButtonDown(UINT flags, CPoint p)
{
    // The menu stays closed during a drag and while Shift, the key for moving the window, is down.
    if ((flags & MK_SHIFT) != 0 || m_moving || m_dragging)
        return;
    wxMenu menu;
    menu.Append(kMapReset, "Reset");
    showPopupMenu(menu, p);
}

void DispXMap::onCommand(wxCommandEvent& event)
{
    switch (event.GetId()) {
    case kMapReset:
        Move(0, 0);
        break;
    case kMapToggle:
        m_owner->toggleMap();
        break;
    default:
        event.Skip();
        break;
    }
}

} // namespace blotara
