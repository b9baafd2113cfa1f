// DispXCanvas.cpp -- the image canvas: its picture, its overlays and its mouse modes.
#include "display/DispXCanvas.h"

#include "display/DispXMagnifier.h"
#include "display/DispXMap.h"
#include "display/DisplayDoc.h"
#include "display/DisplayEvents.h"
#include "display/ModeText.h"
#include "modes/CanvasMode.h"

#include <imag/DiscardImage.h>
#include <imag/Img.h>
#include <imag/ImgDoc.h>

#include <ui/Message.h>
#include <ui/WxDC.h>

#include <wx/app.h>
#include <wx/dcmemory.h>
#include <wx/settings.h>
#include <wx/splitter.h>
#include <ui/Splitter.h>
#include <wx/utils.h>

#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace blotara {

// Reads the image's info before Create, because the window size comes from it, capped at
// kMaxCanvasSide per side. If the constructor throws, the destructor does not run, so an image
// meant to be owned is still the caller's to delete.
DispXCanvas::DispXCanvas(Img* image, CanvasView* view, wxWindow* parent, bool ownsImage, DisplayDoc* doc,
                         int channel)
    : m_image(image), m_view(view), m_ownsImage(ownsImage), m_doc(doc), m_channel(channel)
{
    if (image == nullptr || view == nullptr || parent == nullptr)
        throw std::invalid_argument("the image canvas needs an image, a view and a parent window");
    image->getImgInfo(m_info);
    if (!Create(parent, 0,
                CRect(0, 0, std::min(m_info.width, kMaxCanvasSide), std::min(m_info.height, kMaxCanvasSide))))
        throw std::runtime_error("the image canvas window could not be made");
    SetName(ui::kScrolledSurfaceName);
    queryDeviceCaps();
    // The lens side is 1.75 inches in device pixels: 168 at 96 pixels per inch. A device that
    // reports 0 leaves the member's earlier value in place.
    if (PixelsPerInchX() != 0)
        m_magnifierX = static_cast<int>(1.75 * PixelsPerInchX());
    if (PixelsPerInchY() != 0)
        m_magnifierY = static_cast<int>(1.75 * PixelsPerInchY());
    m_physical = ComputePhysicalScale(PixelsPerInchX(), m_info.xResolution.numerator,
                                      m_info.xResolution.denominator, m_info.yResolution.numerator,
                                      m_info.yResolution.denominator, m_info.resolutionUnit);
    // Channels count from 0 here but from 1 in the display kind: channel 2 becomes 3, and a
    // negative channel becomes 1.
    SetDisplayKind(kDisplayOverlay, channel < 0 ? 1 : channel + 1);
}

// The image is deleted only when the canvas was told to own it; a borrowed image must outlive the
// canvas.
DispXCanvas::~DispXCanvas()
{
    if (m_lens)
        m_lens->Destroy();
    if (m_ownsImage)
        delete m_image;
}

// Swaps a borrowed image for another borrowed one. A canvas that owns its image refuses the swap,
// since the old image would otherwise leak. Nothing is repainted here: m_stale makes the next
// ensurePicture render the new image.
void DispXCanvas::SetImage(Img* image)
{
    if (image == nullptr || image == m_image || m_ownsImage)
        return;
    m_image = image;
    image->getImgInfo(m_info);
    m_stale = true;
}

void DispXCanvas::refreshView()
{
    if (m_view)
        m_view->RefreshView();
}

// Takes a distance in image pixels and converts it to window pixels. The sign is turned because
// ScrollBy is fed the opposite way from panMove, which passes the mouse travel as it is.
void DispXCanvas::scrollViewBy(int dx, int dy)
{
    if (m_view)
        m_view->ScrollBy(-m_view->geometry().ImageToWindowX(dx), -m_view->geometry().ImageToWindowY(dy));
}

void DispXCanvas::scrollViewTo(int x, int y)
{
    if (m_view)
        m_view->ScrollToImagePos(x, y);
}

void DispXCanvas::toggleMap()
{
    if (m_view)
        m_view->ToggleMapWindow();
}

// What the canvas does while its view has no mouse mode, and where a mode keeps these defaults:
// the arrow, and a release lets the mouse go.
void CanvasMode::press(DispXCanvas& canvas, UINT, CPoint) const
{
    canvas.SetCursor(wxCursor(wxCURSOR_ARROW));
}

void CanvasMode::move(DispXCanvas& canvas, UINT, CPoint) const
{
    canvas.SetCursor(wxCursor(wxCURSOR_ARROW));
}

void CanvasMode::release(DispXCanvas& canvas, UINT, CPoint) const
{
    canvas.ReleaseCapture();
}

// Null when there is no view or when the view window's parent is not a CanvasFrame, so callers
// test the result before use.
CanvasFrame* DispXCanvas::frame() const
{
    return m_view ? dynamic_cast<CanvasFrame*>(m_view->viewWindow()->GetParent()) : nullptr;
}

// Goes from the frame to its owner and on to the owner's parent window. HandleCommand and
// GetMenuItemState look at the type of that window to learn how the displays are laid out.
wxWindow* DispXCanvas::layoutHolder() const
{
    const CanvasFrame* f = frame();
    return f && f->GetOwner() ? f->GetOwner()->GetParent() : nullptr;
}

CPoint DispXCanvas::WindowToImage(int x, int y, bool clamp) const
{
    return m_view->geometry().CanvasToImage(x, y, clamp);
}

// Clamps to 0..width and 0..height with the far edge included: in an image 100 wide, x = 130
// becomes 100 and x = -5 becomes 0. The inner max is there because std::clamp needs an upper bound
// not below the lower one.
CPoint DispXCanvas::toolPoint(CPoint p) const
{
    const CPoint q = WindowToImage(p.x, p.y, false);
    return {std::clamp(q.x, 0, std::max(m_info.width, 0)), std::clamp(q.y, 0, std::max(m_info.height, 0))};
}

CPoint DispXCanvas::ImageToWindow(int x, int y) const
{
    return m_view->geometry().ImageToCanvas(x, y);
}

// Converts the top-left and bottom-right corners of the client area through canvas pixels into
// image pixels, clamped to the image, so a view larger than the canvas does not yield points
// outside it.
CRect DispXCanvas::GetVisibleImageRect() const
{
    const CSize s = m_view->ClientSize();
    const CPoint a = m_view->ViewToCanvasPoint({0, 0});
    const CPoint b = m_view->ViewToCanvasPoint({s.cx, s.cy});
    const CPoint p1 = WindowToImage(a.x, a.y, true);
    const CPoint p2 = WindowToImage(b.x, b.y, true);
    return CRect(p1.x, p1.y, p2.x, p2.y);
}

CanvasSource DispXCanvas::MakeSource()
{
    CanvasSource src;
    if (m_doc) {
        auto& caches = *m_doc->pGetDiscImage();
        // The list is static so that its storage is still there after the return, should the
        // source merely refer to it. The next call on this thread clears it, so a source is to be
        // used before another is made. The images themselves stay owned by the document.
        static thread_local std::vector<DiscardImage*> list;
        list.clear();
        for (auto& c : caches)
            list.push_back(c.get());
        src.displayImages = list;
        src.mapper = dynamic_cast<const ZQColorMapper*>(m_doc->pGetColorMapper());
        src.shown = m_doc;
    }
    src.displayKind = GetDisplayMode();
    src.channel = m_channel;
    src.imageWidth = m_info.width;
    src.imageHeight = m_info.height;
    src.zoom = {m_view->geometry().GetZoomNumerator(), m_view->geometry().GetZoomDenominator()};
    return src;
}

// Gives the part of the canvas that the view shows, in canvas pixels. With the view starting at
// 300, a client width of 500 and a canvas 600 wide, it spans 300 to 600. An empty result is
// widened to one pixel so that ensurePicture has a real size for its buffer.
CRect DispXCanvas::visibleCanvasRect() const
{
    const CSize s = m_view->ClientSize();
    const CPoint a = m_view->ViewToCanvasPoint({0, 0});
    CRect r(a.x, a.y, a.x + s.cx, a.y + s.cy);
    r.left = std::max<int>(r.left, 0);
    r.top = std::max<int>(r.top, 0);
    r.right = std::min(r.right, m_view->geometry().GetDisplayWidth());
    r.bottom = std::min(r.bottom, m_view->geometry().GetDisplayHeight());
    if (r.IsRectEmpty())
        r = CRect(r.left, r.top, r.left + 1, r.top + 1);
    return r;
}

// Keeps m_buffer equal to the visible part of the canvas. It returns early when nothing is stale
// and the visible rectangle is unchanged, so scrolling or resizing renders again without m_stale
// being set. A fresh render wipes the marks drawn by inversion, which is why overlays and marks
// are drawn again afterwards.
void DispXCanvas::ensurePicture()
{
    const CRect vis = visibleCanvasRect();
    if (m_buffer && !m_stale && vis == m_bufferRect)
        return;
    // A scroll that keeps the size reuses the buffer; a new size needs a new one. A device that
    // reports no resolution is taken as 96 pixels per inch.
    if (!m_buffer || vis.Size() != m_bufferRect.Size())
        m_buffer = std::make_unique<CBufferDC>(vis.Size(), PixelsPerInchX() > 0 ? PixelsPerInchX() : 96);
    // Must be set before anything is drawn, because markDC and the highlight code place their
    // output relative to it.
    m_bufferRect = vis;
    CanvasPicture pic;
    pic.Resize(vis.TopLeft(), vis.Width(), vis.Height());
    const CanvasSource src = MakeSource();
    if (src.mapper)
        RenderCanvas(src, vis, pic);
    wxImage img(pic.width, pic.height, false);
    unsigned char* out = img.GetData();
    for (std::uint32_t px : pic.pixels) {
        *out++ = static_cast<unsigned char>(px >> 16);
        *out++ = static_cast<unsigned char>(px >> 8);
        *out++ = static_cast<unsigned char>(px);
    }
    m_buffer->restore(img, {0, 0});
    m_stale = false;
    drawOverlays(*markDC());
    // A picture drawn afresh has no lines yet: what they cover is saved from it again.
    if (m_highlightShown) {
        // Highlights come after the overlays, so the saved pixels include border and marks, and
        // hiding the lines brings those back too.
        saveHighlightBackgrounds();
        drawHighlightLines();
    }
}

// Prepares the buffer for drawing in canvas pixels: with m_bufferRect.left at 300, canvas x 350
// lands on buffer x 50. The map mode is set back here because ImagePictureDC leaves the same DC
// scaled. m_buffer must exist, and it keeps ownership of the returned DC.
CBufferDC* DispXCanvas::markDC()
{
    m_buffer->SetMapMode(MM_TEXT);
    m_buffer->SetViewportOrg(-m_bufferRect.left, -m_bufferRect.top);
    m_buffer->SetWindowOrg(0, 0);
    return m_buffer.get();
}

CDC* DispXCanvas::ImagePictureDC()
{
    const int cw = m_view->geometry().GetDisplayWidth();
    const int ch = m_view->geometry().GetDisplayHeight();
    if (cw < 1 || ch < 1 || visibleCanvasRect().IsRectEmpty())
        return nullptr;
    ensurePicture();
    CBufferDC* dc = markDC();
    // Switches the DC from canvas pixels to image pixels: with an image 200 wide on a canvas 400
    // wide, x = 50 lands on canvas x 100. The mode is set before the extents, which under GDI
    // rules have no effect in MM_TEXT. The max calls keep the extents from being zero.
    dc->SetMapMode(MM_ANISOTROPIC);
    dc->SetWindowExt(std::max(m_info.width, 1), std::max(m_info.height, 1));
    dc->SetViewportExt(cw, ch);
    return dc;
}

void DispXCanvas::drawOverlays(CDC& dc)
{
    const int cw = m_view->geometry().GetDisplayWidth();
    const int ch = m_view->geometry().GetDisplayHeight();
    // The canvas's 2-pixel border.
    const CRect edges[4] = {CRect(0, 0, cw, 2), CRect(0, ch - 2, cw, ch), CRect(0, 0, 2, ch),
                            CRect(cw - 2, 0, cw, ch)};
    for (const CRect& e : edges)
        dc.FillSolidRect(&e, RGB(0, 0, 0));
    // The attached object draws in image coordinates, so the DC is scaled for it and then put back
    // to MM_TEXT, which the mode's marks below rely on.
    if (!m_magnifying && m_attached) {
        dc.SetMapMode(MM_ANISOTROPIC);
        dc.SetWindowExt(std::max(m_info.width, 1), std::max(m_info.height, 1));
        dc.SetViewportExt(std::max(cw, 1), std::max(ch, 1));
        m_attached->vSetEnableDrawFlag(1);
        m_attached->draw(&dc);
        dc.SetMapMode(MM_TEXT);
    }
    // The current mode puts its marks on the fresh picture once. The mouse handlers count on that:
    // drawing a mark again at the same place is how they take it away.
    CanvasModeFor(m_view->GetMouseMode()).drawMarks(*this, dc);
    m_painting = false;
}

void DispXCanvas::OnDraw(CDC* dc)
{
    m_painting = true;
    // While the magnifier is open the picture is not drawn again: what the lens uncovers comes
    // back from the picture as it was at the press.
    if (!m_magnifying)
        ensurePicture();
    // Copies the buffer to where its canvas rectangle lies in the window, by taking the window's
    // origin off the canvas position. A DC that is not a CWxDC is left untouched.
    if (auto* wx = dynamic_cast<CWxDC*>(dc); wx && m_buffer)
        m_buffer->blitTo(wx->wxdc(), m_bufferRect.left - WindowOrigin().x,
                         m_bufferRect.top - WindowOrigin().y);
    m_painting = false;
}

// Gives the buffer as it stands on screen, with border, marks and visible highlights included.
wxImage DispXCanvas::Picture()
{
    ensurePicture();
    return m_buffer->image();
}

// Repaints from the buffer as it is. m_stale stays untouched, so marks just drawn into the buffer
// appear without rendering the image again; Redraw is the one that forces a new render.
void DispXCanvas::showMarks()
{
    CView::Refresh(false);
    Update();
}

void DispXCanvas::Redraw()
{
    m_stale = true;
    CView::Refresh(false);
    Update();
}

void DispXCanvas::TakeFocus()
{
    SetFocus();
    ShowHighlightLines(false);
    // With this set, the next press does not ask for the focus again and the next double click
    // reaches the mouse mode instead of being spent on the focus.
    m_focusTaken = true;
}

// ---------------------------------------------------------------- highlight segments

CRect DispXCanvas::highlightRect(const HighlightSegment& s) const
{
    // For ends at (10, 20) and (5, 30) on the canvas, the saved block runs from (3, 18) to (13,
    // 33).
    const CPoint a = ImageToWindow(s.x1, s.y1);
    const CPoint b = ImageToWindow(s.x2, s.y2);
    // Normalised, so a segment running left or up has its pixels saved as well; the saved
    // block is one pixel wider and higher than the widened box.
    return CRect(std::min(a.x, b.x) - 2, std::min(a.y, b.y) - 2, std::max(a.x, b.x) + 3,
                 std::max(a.y, b.y) + 3);
}

// The old lines are hidden first, while their saved pixels still match the old list; clearing
// either one earlier would leave the old lines in the buffer.
void DispXCanvas::SetHighlightLines(std::span<const HighlightSegment> segments)
{
    ShowHighlightLines(false);
    m_highlightSaved.clear();
    m_highlights.assign(segments.begin(), segments.end());
    ShowHighlightLines(true);
}

void DispXCanvas::saveHighlightBackgrounds()
{
    m_highlightSaved.clear();
    for (const HighlightSegment& s : m_highlights) {
        const CRect whole = highlightRect(s);
        // Cuts the block to the part the buffer holds and then shifts it to buffer coordinates,
        // because pixels outside the buffer cannot be saved.
        CRect r(std::max(whole.left, m_bufferRect.left), std::max(whole.top, m_bufferRect.top),
                std::min(whole.right, m_bufferRect.right), std::min(whole.bottom, m_bufferRect.bottom));
        r.OffsetRect(-m_bufferRect.left, -m_bufferRect.top);
        SavedBackground saved{r.TopLeft(), wxImage()};
        if (!r.IsRectEmpty())
            saved.pixels = m_buffer->save(r);
        // A segment outside the buffer still gets an entry, with an invalid image, so the saved
        // list matches the segments one to one; ShowHighlightLines skips such entries when it
        // restores.
        m_highlightSaved.push_back(std::move(saved));
    }
}

void DispXCanvas::drawHighlightLines()
{
    CDC& dc = *markDC();
    // Two pixels wide, thinner where two image pixels cover fewer canvas pixels.
    const int width = std::clamp(ImageToWindow(2, 0).x - ImageToWindow(0, 0).x, 0, 2);
    for (const HighlightSegment& s : m_highlights) {
        CPen pen(PS_SOLID, width, s.colour);
        // The former pen is selected again at the end of each pass, before this one is destroyed:
        // GDI does not allow a selected pen to be deleted.
        CPen* oldPen = dc.SelectObject(&pen);
        const CPoint a = ImageToWindow(s.x1, s.y1);
        const CPoint b = ImageToWindow(s.x2, s.y2);
        dc.MoveTo(a.x, a.y);
        dc.LineTo(b.x, b.y);
        if (oldPen)
            dc.SelectObject(oldPen);
    }
}

// Shows or hides the lines by changing the buffer in place. If there is no current picture, or the
// lens is open, it just records the wish in m_highlightShown, and ensurePicture acts on it at the
// next render.
void DispXCanvas::ShowHighlightLines(bool show)
{
    if (!m_buffer || m_stale || m_magnifying) {
        // The next picture drawn shows them, or shows none.
        m_highlightShown = show && !m_highlights.empty();
        return;
    }
    // Saving again in this case would store the lines themselves as background, so lines already
    // shown are merely drawn over.
    if (show == m_highlightShown) {
        if (show) {
            drawHighlightLines();
            showMarks();
        }
        return;
    }
    if (show) {
        // The backgrounds of the whole list are saved before the first line is drawn. Saving and
        // drawing segment by segment would put pixels of one line into the background of another
        // that crosses it.
        saveHighlightBackgrounds();
        drawHighlightLines();
    } else {
        for (const SavedBackground& saved : m_highlightSaved)
            if (saved.pixels.IsOk())
                m_buffer->restore(saved.pixels, saved.topLeft);
    }
    m_highlightShown = show;
    showMarks();
}

void DispXCanvas::discardHighlights()
{
    // Hiding needs the saved pixels, so it goes before the lists are emptied.
    ShowHighlightLines(false);
    m_highlights.clear();
    m_highlightSaved.clear();
}

// ---------------------------------------------------------------- marks

void DispXCanvas::drawSelection(CDC& dc, const CRect& frame, bool copyRegion)
{
    // The corners may come in either order, as after a drag to the left or upwards; the min and
    // max further down sort them for Rectangle.
    const CPoint a = ImageToWindow(frame.left, frame.top);
    const CPoint b = ImageToWindow(frame.right, frame.bottom);
    CPen pen(copyRegion ? PS_DASHDOT : PS_SOLID, 1, RGB(0, 0, 0));
    // A hollow brush leaves the inside alone, so just the outline is inverted.
    CBrush hollow;
    hollow.CreateHollowBrush();
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&hollow);
    // With a black pen both modes invert what is below: NOT (pixel XOR 0) and NOT (pixel OR 0) are
    // both NOT pixel. Drawing the same frame a second time therefore removes it, which the mouse
    // handlers use in place of saved pixels. A pen of another colour would break this.
    const int oldRop = dc.SetROP2(copyRegion ? R2_NOTXORPEN : R2_NOTMERGEPEN);
    // Rectangle leaves out its right and bottom edges, hence the + 1; a selection of a single
    // point still covers one pixel.
    dc.Rectangle(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x) + 1, std::max(a.y, b.y) + 1);
    dc.SetROP2(oldRop);
    if (oldBrush)
        dc.SelectObject(oldBrush);
    if (oldPen)
        dc.SelectObject(oldPen);
}

void DispXCanvas::drawCross(CDC& dc, CPoint ip)
{
    const CPoint c = ImageToWindow(ip.x, ip.y);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    // Inverts as drawSelection does, so a second call with the same point takes the cross away.
    // The arms are 8 canvas pixels long whatever the zoom.
    const int oldRop = dc.SetROP2(R2_NOTMERGEPEN);
    dc.MoveTo(c.x - 8, c.y);
    dc.LineTo(c.x + 8, c.y);
    dc.MoveTo(c.x, c.y - 8);
    dc.LineTo(c.x, c.y + 8);
    dc.SetROP2(oldRop);
    if (oldPen)
        dc.SelectObject(oldPen);
}

void DispXCanvas::drawDistance(CDC& dc, CPoint s, CPoint e)
{
    const CPoint a = ImageToWindow(s.x, s.y);
    const CPoint b = ImageToWindow(e.x, e.y);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CPen* oldPen = dc.SelectObject(&pen);
    const int oldRop = dc.SetROP2(R2_NOTMERGEPEN);
    // Skips the connecting line when both ends fall on the same canvas pixel.
    if (a != b) {
        dc.MoveTo(a.x, a.y);
        dc.LineTo(b.x, b.y);
    }
    // Marks both ends with a cross reaching 10 canvas pixels to each side, independent of the
    // zoom.
    for (CPoint p : {a, b}) {
        dc.MoveTo(p.x - 10, p.y);
        dc.LineTo(p.x + 10, p.y);
        dc.MoveTo(p.x, p.y - 10);
        dc.LineTo(p.x, p.y + 10);
    }
    dc.SetROP2(oldRop);
    if (oldPen)
        dc.SelectObject(oldPen);
}

void DispXCanvas::drawAreaFrame(CDC& dc, CPoint anchor, CPoint current, ZoomFraction zoom)
{
    // Inverts the band, its centre cross and its label, so a second call with the same points and
    // the same zoom removes them. The zoom matters because it is part of the label text. The call
    // also sets m_areaText and m_zoomText, which areaMove and areaUp report afterwards.
    const CPoint a = ImageToWindow(anchor.x, anchor.y);
    const CPoint b = ImageToWindow(current.x, current.y);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush hollow;
    hollow.CreateHollowBrush();
    CPen* oldPen = dc.SelectObject(&pen);
    CBrush* oldBrush = dc.SelectObject(&hollow);
    const int oldRop = dc.SetROP2(R2_NOTXORPEN);
    const CRect r(std::min(a.x, b.x), std::min(a.y, b.y), std::max(a.x, b.x), std::max(a.y, b.y));
    dc.Rectangle(r.left, r.top, r.right, r.bottom);
    const CPoint c = r.CenterPoint();
    // Half the arm length of the centre cross: 8 pixels, or less in a small band. A band 10 pixels
    // wide gets 5, one less than 2 pixels wide gets no horizontal arm.
    const int hx = std::min(r.Width() / 2, 8);
    const int hy = std::min(r.Height() / 2, 8);
    if (hx > 0) {
        dc.MoveTo(c.x - hx, c.y);
        dc.LineTo(c.x + hx, c.y);
    }
    if (hy > 0) {
        dc.MoveTo(c.x, c.y - hy);
        dc.LineTo(c.x, c.y + hy);
    }
    dc.SetROP2(oldRop);
    if (oldBrush)
        dc.SelectObject(oldBrush);
    if (oldPen)
        dc.SelectObject(oldPen);
    // The percentage is relative to physical size: a zoom of 2.0 with a factor of 0.5 reads 400%.
    const double percent = zoom.value() / m_physical.factor * 100.0;
    char text[128];
    std::snprintf(text, sizeof text, "Area Zoom to: %.0lf%%", percent);
    m_areaText = text;
    m_zoomText = ZoomFactorText(zoom, m_physical.factor);
    // The label, white on black, combined by XOR under the rectangle's bottom-left corner: drawn
    // twice it is gone.
    if (r.Width() != 0 && r.Height() != 0 && m_buffer) {
        const wxFont font = wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT);
        // The font can be measured only through a DC with a bitmap selected, so a one-pixel bitmap
        // serves before the label's own size is known.
        wxBitmap probe(1, 1);
        wxMemoryDC measure(probe);
        measure.SetFont(font);
        const wxSize extent = measure.GetTextExtent(m_areaText);
        measure.SelectObject(wxNullBitmap);
        wxBitmap label(std::max(extent.x, 1), std::max(extent.y, 1), 24);
        wxMemoryDC mdc(label);
        mdc.SetBackground(*wxBLACK_BRUSH);
        mdc.Clear();
        mdc.SetFont(font);
        mdc.SetTextForeground(*wxWHITE);
        mdc.DrawText(m_areaText, 0, 0);
        // The bitmap must be let go by the DC before it is converted to an image. In the XOR that
        // follows, the black ground leaves the picture as it is and the white letters invert it.
        mdc.SelectObject(wxNullBitmap);
        m_buffer->combineBits(label.ConvertToImage(),
                              {r.left - m_bufferRect.left, r.bottom - m_bufferRect.top}, true);
    }
}

// ---------------------------------------------------------------- reports and cursors

void DispXCanvas::report(unsigned flags, CPoint p, unsigned message, const std::string& text)
{
    // Adds the view's current mouse mode to what the handler reports. Without a frame the report
    // is dropped, so the handlers need no check of their own.
    if (CanvasFrame* f = frame())
        f->ReportStatus(flags, p.x, p.y, message, m_view->GetMouseMode(), text);
}

void DispXCanvas::setCursor(int id)
{
    SetCursor(ui::loadCursor(id));
}

// Gives the view's present zoom as text, so it has to be called after a zoom change for the new
// value to appear.
std::string DispXCanvas::zoomPercent() const
{
    return ZoomFactorText({m_view->geometry().GetZoomNumerator(), m_view->geometry().GetZoomDenominator()},
                          m_physical.factor);
}

// Zero is inside and the display width and height are outside. The mode handlers use this to
// ignore presses on the empty area beside a canvas smaller than its view.
bool DispXCanvas::onCanvas(CPoint p) const
{
    return p.x >= 0 && p.y >= 0 && p.x < m_view->geometry().GetDisplayWidth() &&
           p.y < m_view->geometry().GetDisplayHeight();
}

void DispXCanvas::UpdateModeStatus(int mode)
{
    // A copy region belongs to its mode: any other mode but none lets it go.
    if (mode != kModeCopyRegion && mode != kModeNone)
        m_copy = CRect(-1, -1, -1, -1);
    CanvasFrame* f = frame();
    if (!f || !f->HasStatusCallback())
        return;
    // Both texts are refreshed before statusText runs, because the mode builds its text from this
    // canvas.
    m_zoomText = zoomPercent();
    m_copyText = "Select the region for copy to clipboard";
    const std::string text = CanvasModeFor(mode).statusText(*this);
    f->ReportStatus(0, 0, 0, 0, mode, text);
}

// Returns the canvas to having no marks: points and rectangles go back to -1, drags end and the
// texts are emptied. The status is updated last so that it is built from the cleared state.
void DispXCanvas::ClearModeMarks()
{
    if (m_buffer && !m_stale) {
        CBufferDC* dc = markDC();
        if (IsSet(m_sel) && !m_dragging)
            drawSelection(*dc, m_sel, false);
        if (IsSet(m_mark) && !m_tracking)
            drawCross(*dc, m_mark);
        if (IsSet(m_start) && IsSet(m_end) && !m_tracking)
            drawDistance(*dc, m_start, m_end);
    }
    m_sel = CRect(-1, -1, -1, -1);
    m_mark = m_prevMark = CPoint(-1, -1);
    m_start = m_end = CPoint(-1, -1);
    m_dragging = m_tracking = false;
    m_selText.clear();
    m_valueText.clear();
    m_distText.clear();
    m_copy = CRect(-1, -1, -1, -1);
    // The marks were drawn for the mode that was current: the picture is drawn again without them.
    m_stale = true;
    showMarks();
    UpdateModeStatus(m_view->GetMouseMode());
}

// Carries out a menu command and returns TRUE when the id was taken; FALSE leaves it to the
// caller.
BOOL DispXCanvas::HandleCommand(int id)
{
    // Pairs of command id and mouse mode. The modes do not follow the ids in order: 160 selects
    // mode 8, while 180 selects mode 6.
    static const int modes[][2] = {{100, 0}, {110, 1}, {120, 2}, {130, 3}, {140, 4},  {150, 5},
                                   {160, 8}, {170, 9}, {180, 6}, {190, 7}, {250, 11}, {10073, 13}};
    for (const auto& m : modes)
        if (m[0] == id) {
            m_view->SetMouseMode(m[1]);
            return TRUE;
        }
    // The index is id - 256, so 256 gives 8.0, 263 gives 1.0 and 266 gives 0.25. The list and the
    // range tested below must keep the same length.
    static const double magnifications[] = {8.0, 7.0, 6.0, 5.0, 4.0, 3.0, 2.0, 1.0, 0.5, 0.3, 0.25};
    if (id >= 256 && id <= 266) {
        m_view->SetMagnification(magnifications[id - 256]);
        return TRUE;
    }
    if (id == 277 || id == 278) {
        // Both layouts are the manager's business; when the canvas sits in another kind of window,
        // the command counts as not handled.
        auto* manager = dynamic_cast<DisplayLayoutManager*>(layoutHolder());
        if (!manager)
            return FALSE;
        if (id == 277)
            manager->ShowOverlay();
        else
            manager->ShowSideBySide();
        return TRUE;
    }
    switch (id) {
    case 200: {
        wxBusyCursor wait;
        m_view->ResetZoomArea();
        return TRUE;
    }
    case 210:
        OpenMapWindow();
        return TRUE;
    case 220:
    case 251:
        ToggleMapWindow();
        return TRUE;
    case 230:
        MoveMapWindowHome();
        return TRUE;
    case 240:
        UpdateMapWindow();
        return TRUE;
    case 252:
        // The container's own File Print: a hint would reach the other views, whose canvases
        // would hand it back.
        if (CanvasFrame* f = frame())
            if (auto* container = dynamic_cast<CanvasPrinter*>(f->GetOwner()))
                container->OnFilePrint();
        return TRUE;
    case 254:
        m_view->ZoomToActualSize();
        return TRUE;
    case 255:
        m_view->FitToWindow(1);
        return TRUE;
    case 267:
        // Colour mapping belongs to the application: its main window opens it on the active image.
        ui::sendCommand(wxTheApp ? wxTheApp->GetTopWindow() : nullptr, 267);
        return TRUE;
    default:
        return FALSE;
    }
}

// ---------------------------------------------------------------- map window

void DispXCanvas::OpenMapWindow()
{
    wxBusyCursor wait;
    // The map window is created at the first opening and kept until CloseMapWindow. A window that
    // already exists may show an older state, so it is brought up to date instead. The display
    // kind is set before Show, so the first paint already uses it.
    if (!m_map) {
        m_map = new DispXMap(this, m_view->viewWindow(), m_image, m_doc, m_channel);
        m_map->Hide();
    } else {
        m_map->updateFromCanvas();
    }
    m_map->SetDisplayKind(GetDisplayMode(), GetChannelNumber());
    m_map->Show();
    m_map->Raise();
    m_view->RefreshView();
}

// m_map is cleared because Destroy ends the window's life; the next OpenMapWindow then builds a
// new one.
void DispXCanvas::CloseMapWindow()
{
    if (!m_map)
        return;
    m_map->Hide();
    m_map->Destroy();
    m_map = nullptr;
}

// A map that exists but is hidden counts as closed, so it is opened again rather than destroyed.
void DispXCanvas::ToggleMapWindow()
{
    if (m_map && m_map->IsShown())
        CloseMapWindow();
    else
        OpenMapWindow();
}

void DispXCanvas::UpdateMapWindow()
{
    if (m_map)
        m_map->updateFromCanvas();
}

void DispXCanvas::MoveMapWindowHome()
{
    if (m_map)
        m_map->Move(0, 0);
}

// ---------------------------------------------------------------- routing

CPoint DispXCanvas::WindowOrigin() const
{
    return m_view->CanvasOrigin();
}

// With the origin at (300, 0), window point (10, 10) is canvas point (310, 10).
CPoint DispXCanvas::fromWindow(CPoint windowPoint) const
{
    const CPoint o = WindowOrigin();
    return {windowPoint.x + o.x, windowPoint.y + o.y};
}

// Covers the whole canvas in screen coordinates, not just the visible part, so it can reach beyond
// the window and start at negative positions when the view is scrolled.
CRect DispXCanvas::CanvasScreenRect() const
{
    const wxPoint at = ClientToScreen(wxPoint(0, 0));
    const CPoint o = WindowOrigin();
    const int left = at.x - o.x;
    const int top = at.y - o.y;
    return CRect(left, top, left + m_view->geometry().GetDisplayWidth(),
                 top + m_view->geometry().GetDisplayHeight());
}

// The modes and tools work in canvas pixels: a point in the window becomes one from the
// canvas's origin here, where the events come in.
void DispXCanvas::OnLButtonDown(UINT flags, CPoint windowPoint)
{
    const CPoint p = fromWindow(windowPoint);
    // Highlights go before the notifier and the mode see the press, so a mode's inverted marks are
    // not drawn over lines that are later restored from saved pixels.
    discardHighlights();
    if (!m_focusTaken) {
        SetFocus();
        m_focusTaken = true;
    }
    if (m_map)
        m_map->Raise();
    const CPoint ip = WindowToImage(p.x, p.y, true);
    // The notifier gets the point in image pixels and goes first: a result other than 0 ends the
    // press here. The mode gets the canvas point instead.
    if (CanvasFrame* f = frame())
        if (Notifier* n = f->frameNotifier())
            if (n->lButtonDown(flags, ip) != 0)
                return;
    CanvasModeFor(m_view->GetMouseMode()).press(*this, flags, p);
}

void DispXCanvas::OnLButtonUp(UINT flags, CPoint windowPoint)
{
    const CPoint p = fromWindow(windowPoint);
    const CPoint ip = WindowToImage(p.x, p.y, true);
    if (CanvasFrame* f = frame())
        if (Notifier* n = f->frameNotifier())
            if (n->lButtonUp(flags, ip) != 0)
                return;
    CanvasModeFor(m_view->GetMouseMode()).release(*this, flags, p);
}

void DispXCanvas::OnLButtonDblClk(UINT flags, CPoint windowPoint)
{
    const CPoint p = fromWindow(windowPoint);
    // While the canvas has not taken the focus, a double click is used up by taking it and does
    // not reach the mode.
    if (!m_focusTaken) {
        SetFocus();
        m_focusTaken = true;
        return;
    }
    CanvasModeFor(m_view->GetMouseMode()).doubleClick(*this, flags, p);
}

// Moves go straight to the mode, without asking the notifier and without touching the focus.
void DispXCanvas::OnMouseMove(UINT flags, CPoint windowPoint)
{
    CanvasModeFor(m_view->GetMouseMode()).move(*this, flags, fromWindow(windowPoint));
}

// The notifier is asked first, as with the mouse buttons; a result other than 0 keeps the key from
// the mode.
void DispXCanvas::OnKeyDown(UINT key, UINT repeat, UINT flags)
{
    if (CanvasFrame* f = frame())
        if (Notifier* n = f->frameNotifier())
            if (n->keyDown(key, repeat, flags) != 0)
                return;
    CanvasModeFor(m_view->GetMouseMode()).keyDown(*this, key, repeat, flags);
}

void DispXCanvas::OnKeyUp(UINT key, UINT repeat, UINT flags)
{
    if (CanvasFrame* f = frame())
        if (Notifier* n = f->frameNotifier())
            if (n->keyUp(key, repeat, flags) != 0)
                return;
    CanvasModeFor(m_view->GetMouseMode()).keyUp(*this, key, repeat, flags);
}

// ---------------------------------------------------------------- region selection

void DispXCanvas::selectDown(UINT flags, CPoint p)
{
    setCursor(kCursorSelect);
    if (!onCanvas(p) || !m_image)
        return;
    SetCapture();
    CBufferDC* dc = markDC();
    // Inverting the previous frame again removes it, and this has to happen while m_sel still
    // holds the old corners.
    if (IsSet(m_sel))
        drawSelection(*dc, m_sel, false);
    const CPoint ip = WindowToImage(p.x, p.y, true);
    m_sel = CRect(ip.x, ip.y, ip.x, ip.y);
    // Equal current and previous positions mean that no move has followed the press yet.
    m_pressMouse = m_curMouse = m_prevMouse = p;
    m_dragging = true;
    m_selText = blotara::SelectionText(m_sel.left, m_sel.top, m_sel.right, m_sel.bottom);
    report(flags, ip, kMessageButtonDown, m_selText);
    drawSelection(*dc, m_sel, false);
    showMarks();
}

void DispXCanvas::selectMove(UINT flags, CPoint p)
{
    setCursor(kCursorSelect);
    // A move that does not move (the window system may report one with the press) changes nothing.
    if (!m_dragging || p == m_curMouse)
        return;
    CBufferDC* dc = markDC();
    if (m_prevMouse != m_curMouse)
        drawSelection(*dc, m_sel, false);
    m_prevMouse = m_curMouse;
    const CPoint ip = WindowToImage(p.x, p.y, true);
    // Left and top stay at the press point while right and bottom follow the mouse, so the
    // rectangle is not normalised: a press at x = 50 dragged to x = 20 gives left 50 and right 20.
    m_sel.right = ip.x;
    m_sel.bottom = ip.y;
    m_curMouse = p;
    m_selText = blotara::SelectionText(m_sel.left, m_sel.top, m_sel.right, m_sel.bottom);
    report(flags, ip, kMessageMouseMove, m_selText);
    drawSelection(*dc, m_sel, false);
    showMarks();
}

void DispXCanvas::selectUp(UINT flags, CPoint p)
{
    setCursor(kCursorSelect);
    // Capture is let go before the drag test, so this also happens for a press that started no
    // drag.
    ReleaseCapture();
    if (!m_dragging)
        return;
    CBufferDC* dc = markDC();
    if (m_prevMouse != m_curMouse)
        drawSelection(*dc, m_sel, false);
    drawSelection(*dc, m_sel, false);
    const CPoint ip = WindowToImage(p.x, p.y, true);
    m_sel.right = ip.x;
    m_sel.bottom = ip.y;
    m_pressMouse = m_curMouse = m_prevMouse = CPoint();
    m_dragging = false;
    m_selText = blotara::SelectionText(m_sel.left, m_sel.top, m_sel.right, m_sel.bottom);
    report(flags, ip, kMessageButtonUp, m_selText);
    showMarks();
}

// ---------------------------------------------------------------- pixel locator

std::string DispXCanvas::valueText(CPoint ip, UINT flags)
{
    double value = 0.0;
    std::int32_t raw = 0;
    m_image->openData();
    // The type of the third argument picks the overload: the same pixel is read once as a double
    // and once as a 32-bit integer. Both reads lie between openData and closeData.
    m_image->getPixel(ip.x, ip.y, value, 1);
    m_image->getPixel(ip.x, ip.y, raw, 1);
    m_image->closeData();
    ImgInfo info;
    m_image->getImgInfo(info);
    // The units field may fill its array with no terminating zero, so the length is bounded by the
    // array size.
    const std::string units(info.fileUnits, strnlen(info.fileUnits, sizeof info.fileUnits));
    return ValueText(ip.x, ip.y, value, raw, units, (flags & MK_CONTROL) != 0);
}

void DispXCanvas::locatorDown(UINT flags, CPoint p)
{
    setCursor(kCursorMark);
    if (!onCanvas(p) || !m_image)
        return;
    SetCapture();
    CBufferDC* dc = markDC();
    if (IsSet(m_mark))
        drawCross(*dc, m_mark);
    // Both points start out equal, so a move that follows has a valid previous mark.
    m_mark = m_prevMark = WindowToImage(p.x, p.y, true);
    m_curMouse = m_prevMouse = p;
    m_tracking = true;
    // The control key, passed on in the flags, changes how ValueText writes the value.
    m_valueText = valueText(m_mark, flags);
    report(flags, m_mark, kMessageButtonDown, m_valueText);
    drawCross(*dc, m_mark);
    showMarks();
}

void DispXCanvas::locatorMove(UINT flags, CPoint p)
{
    setCursor(kCursorMark);
    if (!m_tracking || p == m_curMouse)
        return;
    CBufferDC* dc = markDC();
    if (m_prevMouse != m_curMouse)
        drawCross(*dc, m_prevMark);
    m_prevMark = m_mark;
    m_prevMouse = m_curMouse;
    m_mark = WindowToImage(p.x, p.y, true);
    m_curMouse = p;
    m_valueText = valueText(m_mark, flags);
    report(flags, m_mark, kMessageMouseMove, m_valueText);
    drawCross(*dc, m_mark);
    showMarks();
}

void DispXCanvas::locatorUp(UINT flags, CPoint p)
{
    setCursor(kCursorMark);
    ReleaseCapture();
    if (!m_tracking)
        return;
    if (m_prevMouse != m_curMouse)
        drawCross(*markDC(), m_prevMark);
    m_prevMark = CPoint(-1, -1);
    m_mark = WindowToImage(p.x, p.y, true);
    m_valueText = valueText(m_mark, flags);
    report(flags, m_mark, kMessageButtonUp, m_valueText);
    m_tracking = false;
    showMarks();
}

// ---------------------------------------------------------------- pixel distance

void DispXCanvas::distanceDown(UINT flags, CPoint p)
{
    setCursor(kCursorMeasure);
    if (!onCanvas(p) || !m_image)
        return;
    SetCapture();
    CBufferDC* dc = markDC();
    // Removes the earlier measurement by inverting it again; m_start and m_end must still hold its
    // ends at this point.
    if (IsSet(m_start) && IsSet(m_end))
        drawDistance(*dc, m_start, m_end);
    m_start = m_end = WindowToImage(p.x, p.y, true);
    m_curMouse = m_prevMouse = p;
    m_tracking = true;
    m_distText = blotara::DistanceText(m_start, m_end, m_physical.resolutionX, m_physical.resolutionY,
                                       (flags & MK_CONTROL) != 0);
    report(flags, m_start, kMessageButtonDown, m_distText);
    drawDistance(*dc, m_start, m_end);
    showMarks();
}

void DispXCanvas::distanceMove(UINT flags, CPoint p)
{
    setCursor(kCursorMeasure);
    if (!m_tracking || p == m_curMouse)
        return;
    CBufferDC* dc = markDC();
    // Before the first move both ends coincide, and their two crosses, inverted on the same
    // pixels, have cancelled out, so there is nothing to remove. Later the old line must go before
    // m_end changes.
    if (m_prevMouse != m_curMouse)
        drawDistance(*dc, m_start, m_end);
    m_prevMouse = m_curMouse;
    m_end = WindowToImage(p.x, p.y, true);
    m_curMouse = p;
    m_distText = blotara::DistanceText(m_start, m_end, m_physical.resolutionX, m_physical.resolutionY,
                                       (flags & MK_CONTROL) != 0);
    report(flags, m_end, kMessageMouseMove, m_distText);
    drawDistance(*dc, m_start, m_end);
    showMarks();
}

void DispXCanvas::distanceUp(UINT flags, CPoint p)
{
    setCursor(kCursorMeasure);
    ReleaseCapture();
    if (!m_tracking)
        return;
    CBufferDC* dc = markDC();
    if (m_prevMouse != m_curMouse)
        drawDistance(*dc, m_start, m_end);
    // Puts back what the call before has just removed, so the measurement stays visible after the
    // release until the next press or ClearModeMarks.
    drawDistance(*dc, m_start, m_end);
    m_end = WindowToImage(p.x, p.y, true);
    m_curMouse = m_prevMouse = CPoint();
    m_distText = blotara::DistanceText(m_start, m_end, m_physical.resolutionX, m_physical.resolutionY,
                                       (flags & MK_CONTROL) != 0);
    report(flags, m_end, kMessageButtonUp, m_distText);
    m_tracking = false;
    showMarks();
}

// ---------------------------------------------------------------- copy region

void DispXCanvas::copyDown(UINT flags, CPoint p)
{
    setCursor(kCursorSelect);
    if (!onCanvas(p) || !m_image)
        return;
    SetCapture();
    CBufferDC* dc = markDC();
    const CPoint ip = WindowToImage(p.x, p.y, true);
    CRect bounds;
    // A press on an object takes its bounds as the copy region straight away. No drag follows, so
    // capture is given back at once and m_dragging stays false.
    if (m_objects && m_objects->HitObjectBounds(ip, bounds)) {
        if (IsSet(m_copy))
            drawSelection(*dc, m_copy, true);
        m_copy = bounds;
        drawSelection(*dc, m_copy, true);
        m_dragging = false;
        ReleaseCapture();
        showMarks();
        return;
    }
    if (IsSet(m_copy))
        drawSelection(*dc, m_copy, true);
    m_copy = CRect(ip.x, ip.y, ip.x, ip.y);
    // The report carries the copy region's own numbers.
    report(flags, ip, 0, blotara::SelectionText(m_copy.left, m_copy.top, m_copy.right, m_copy.bottom));
    drawSelection(*dc, m_copy, true);
    m_dragging = true;
    showMarks();
}

void DispXCanvas::copyMove(UINT flags, CPoint p)
{
    if (!m_dragging) {
        setCursor(kCursorSelect);
        return;
    }
    setCursor(kCursorScissors);
    CBufferDC* dc = markDC();
    // m_copy must still hold the rectangle drawn last; inverting it again removes that frame
    // before the corner moves.
    drawSelection(*dc, m_copy, true);
    const CPoint ip = WindowToImage(p.x, p.y, true);
    m_copy.right = ip.x;
    m_copy.bottom = ip.y;
    report(flags, ip, 0, blotara::SelectionText(m_copy.left, m_copy.top, m_copy.right, m_copy.bottom));
    drawSelection(*dc, m_copy, true);
    showMarks();
}

// Ends the drag but leaves m_copy and its frame in place. The region lasts until UpdateModeStatus
// is called for another mode, ClearModeMarks runs or a new one is begun.
void DispXCanvas::copyUp(UINT, CPoint)
{
    setCursor(kCursorSelect);
    if (m_dragging) {
        ReleaseCapture();
        m_dragging = false;
    }
}

// ---------------------------------------------------------------- zoom modes

void DispXCanvas::zoomClick(UINT flags, CPoint p, int direction, bool reportZoom)
{
    // The control key reverses the step, and the cursor is picked after the reversal so that it
    // shows what the click will do.
    const bool ctrl = (flags & MK_CONTROL) != 0;
    if (ctrl)
        direction = -direction;
    setCursor(direction > 0 ? kCursorEnlarge : kCursorReduce);
    m_view->ZoomStep(m_view->geometry().WindowToImageX(p.x), m_view->geometry().WindowToImageY(p.y),
                     direction);
    if (reportZoom) {
        // Read after ZoomStep, so the report carries the new zoom rather than the one before the
        // click.
        m_zoomText = zoomPercent();
        report(0, p, kMessageButtonDown, m_zoomText);
    }
}

void DispXCanvas::areaDown(UINT flags, CPoint p)
{
    setCursor((flags & MK_LBUTTON) ? kCursorSelect : kCursorZoomArea);
    if (!onCanvas(p))
        return;
    m_areaDragging = true;
    m_bigEnough = false;
    // In this mode m_anchor is in image pixels, while the pan mode stores canvas pixels in the
    // same member. Three equal points mean an empty band.
    m_anchor = m_current = m_previous = WindowToImage(p.x, p.y, true);
    SetCapture();
    // Kept so that areaUp can bring both texts back when the band is not accepted.
    m_savedZoomText = m_zoomText;
    m_savedAreaText = m_areaText;
    // The cast comes before the division, since 1 / 2 in integers would be 0. A zoom of 1/2 with a
    // physical factor of 0.5 reads 100%.
    const double percent = static_cast<double>(m_view->geometry().GetZoomNumerator()) /
                           m_view->geometry().GetZoomDenominator() / m_physical.factor * 100.0;
    char text[128];
    std::snprintf(text, sizeof text, "Area Zoom to: %.0lf%%", percent);
    m_areaText = text;
    m_zoomText = zoomPercent();
    report(flags, m_anchor, kMessageButtonDown, m_areaText);
}

namespace {
// The image rectangle under the view's client area, with both corners clamped to the image;
// areaMove and areaUp hand it to ComputeAreaZoom.
CRect visibleCorners(const CanvasView& v, const DispXCanvas& c)
{
    const CSize s = v.ClientSize();
    const CPoint a = v.ViewToCanvasPoint({0, 0});
    const CPoint b = v.ViewToCanvasPoint({s.cx, s.cy});
    const CPoint p1 = c.WindowToImage(a.x, a.y, true);
    const CPoint p2 = c.WindowToImage(b.x, b.y, true);
    return CRect(p1.x, p1.y, p2.x, p2.y);
}
} // namespace

void DispXCanvas::areaMove(UINT flags, CPoint p)
{
    setCursor(m_areaDragging ? kCursorSelect : kCursorZoomArea);
    if (!m_areaDragging)
        return;
    const CRect visible = visibleCorners(*m_view, *this);
    const CSize canvas(m_view->geometry().GetDisplayWidth(), m_view->geometry().GetDisplayHeight());
    // The zoom of the band on screen is worked out again so that drawAreaFrame repeats the very
    // same label; another number would leave remains of the old text behind. On the first move the
    // band is still empty and has no label.
    AreaZoom z = ComputeAreaZoom(visible, m_anchor, m_current, canvas.cx, canvas.cy,
                                 m_view->geometry().GetZoomFactor(), m_physical.factor);
    CBufferDC* dc = markDC();
    drawAreaFrame(*dc, m_anchor, m_current, z.zoom);
    m_bigEnough = AreaBigEnough(m_anchor, m_current);
    m_previous = m_current;
    m_current = WindowToImage(p.x, p.y, true);
    z = ComputeAreaZoom(visible, m_anchor, m_current, canvas.cx, canvas.cy,
                        m_view->geometry().GetZoomFactor(), m_physical.factor);
    drawAreaFrame(*dc, m_anchor, m_current, z.zoom);
    // Comes after the second drawAreaFrame, because the first call set m_areaText for the old
    // band.
    report(flags, m_current, kMessageMouseMove, m_areaText);
    showMarks();
}

void DispXCanvas::areaUp(UINT flags, CPoint p)
{
    setCursor(kCursorZoomArea);
    if (!m_areaDragging)
        return;
    ReleaseCapture();
    m_areaDragging = false;
    const CPoint release = WindowToImage(p.x, p.y, true);
    const CRect visible = visibleCorners(*m_view, *this);
    const CSize canvas(m_view->geometry().GetDisplayWidth(), m_view->geometry().GetDisplayHeight());
    // The band on the screen is the one of the last move.
    const AreaZoom drawn = ComputeAreaZoom(visible, m_anchor, m_current, canvas.cx, canvas.cy,
                                           m_view->geometry().GetZoomFactor(), m_physical.factor);
    // Drawing the last band once more removes it. If the mouse came back to the anchor there is no
    // band to remove.
    if (m_current != m_anchor) {
        drawAreaFrame(*markDC(), m_anchor, m_current, drawn.zoom);
        showMarks();
    }
    m_current = m_previous = release;
    bool accepted = false;
    ZoomFraction zoom;
    // A release on the anchor is a plain click: accepted stays false and the zoom is left alone.
    if (release != m_anchor) {
        const AreaZoom z = ComputeAreaZoom(visible, m_anchor, release, canvas.cx, canvas.cy,
                                           m_view->geometry().GetZoomFactor(), m_physical.factor);
        // The band must pass both tests: large enough in itself, and leading to a zoom that
        // ComputeAreaZoom accepts.
        m_bigEnough = AreaBigEnough(m_anchor, release) && z.accepted;
        accepted = m_bigEnough;
        zoom = z.zoom;
        m_areaText = m_zoomText;
        report(flags, release, kMessageButtonUp, m_areaText);
    }
    if (!accepted) {
        // A rejected band brings back the texts from before the press and then the status line of
        // the mode.
        m_zoomText = m_savedZoomText;
        m_areaText = m_savedAreaText;
        UpdateModeStatus(m_view->GetMouseMode());
    } else {
        // The present state is pushed before the zoom changes; pushed later, previousDown would
        // come back to the new zoom instead of the old one.
        m_view->PushZoomArea();
        const CRect r(std::min(m_anchor.x, release.x), std::min(m_anchor.y, release.y),
                      std::max(m_anchor.x, release.x), std::max(m_anchor.y, release.y));
        // The new centre is the middle of the normalised band: from 100 to 301 it is 100 + 201 / 2
        // = 200 in integers.
        m_view->SetZoomAt(r.left + (r.right - r.left) / 2, r.top + (r.bottom - r.top) / 2, zoom.numerator,
                          zoom.denominator);
        m_zoomText = zoomPercent();
    }
    m_bigEnough = false;
    m_current = CPoint();
    m_ctrlSwitch = false;
}

void DispXCanvas::previousDown(UINT, CPoint p)
{
    setCursor(kCursorPreviousArea);
    if (!onCanvas(p))
        return;
    m_previousPressed = true;
    SetCapture();
    {
        wxBusyCursor wait;
        // The block around this ends the busy cursor as soon as the view has gone back, before the
        // report.
        m_view->PopZoomArea();
    }
    m_zoomText = zoomPercent();
    report(0, p, kMessageButtonDown, m_zoomText);
    // With no earlier area left to return to, the status text switches to that of the zoom-area
    // mode; the mouse mode itself is not changed here.
    if (!m_view->geometry().HasPushedStates())
        UpdateModeStatus(kModeZoomArea);
}

void DispXCanvas::previousUp(UINT, CPoint p)
{
    // Set only by a press on the canvas, so a release without one neither reports nor gives up the
    // capture.
    if (!m_previousPressed)
        return;
    m_previousPressed = false;
    ReleaseCapture();
    m_zoomText = zoomPercent();
    report(0, p, kMessageButtonUp, m_zoomText);
    m_ctrlSwitch = false;
}

void DispXCanvas::panDown(UINT flags, CPoint p)
{
    setCursor(kCursorHand);
    if (!onCanvas(p))
        return;
    m_panning = true;
    // Holds the grabbed point in canvas pixels, not image pixels as in the area zoom.
    m_anchor = p;
    SetCapture();
    m_view->UpdateLayout();
    report(flags, p, kMessageButtonDown, m_panText);
}

void DispXCanvas::panMove(UINT flags, CPoint p)
{
    setCursor(kCursorHand);
    if (!m_panning)
        return;
    report(flags, p, kMessageMouseMove, m_panText);
    // The distance is measured from the point grabbed at the press, and m_anchor is not moved
    // along, because p is already counted from the canvas's current origin.
    m_view->ScrollBy(p.x - m_anchor.x, p.y - m_anchor.y);
    m_view->RefreshView();
}

void DispXCanvas::panUp(UINT flags, CPoint p)
{
    setCursor(kCursorHand);
    if (!m_panning)
        return;
    report(flags, p, kMessageButtonUp, m_panText);
    m_panning = false;
    // Shared with the area zoom, which reads it in image pixels, so the canvas position is not
    // left behind.
    m_anchor = CPoint();
    ReleaseCapture();
    m_view->UpdateLayout();
    m_view->RefreshView();
}

// ---------------------------------------------------------------- magnifier

CPoint DispXCanvas::canvasInView() const
{
    // Where the canvas's top-left corner lies in the view. If the view's corner shows canvas point
    // (300, 0), the result is (-300, 0); adding it turns canvas pixels into view pixels.
    const CPoint a = m_view->ViewToCanvasPoint({0, 0});
    return CPoint(-a.x, -a.y);
}

void DispXCanvas::magnifierDown(UINT flags, CPoint p)
{
    setCursor(kCursorMagnifier);
    if (!onCanvas(p) || m_magnifying)
        return;
    m_magText = "Magnifier Mode: x" + std::to_string(m_magnification);
    report(flags, p, kMessageButtonDown, m_magText);
    {
        wxBusyCursor wait;
        // The snapshot is taken before m_magnifying is set, so the picture is brought up to date
        // with its overlays. From then on OnDraw leaves the buffer alone and the lens reads
        // m_savedView, which is placed in view pixels.
        ensurePicture();
        const wxImage img = m_buffer->image();
        const CPoint at = canvasInView();
        m_savedView.Resize(CPoint(at.x + m_bufferRect.left, at.y + m_bufferRect.top), img.GetWidth(),
                           img.GetHeight());
        const unsigned char* in = img.GetData();
        for (std::uint32_t& px : m_savedView.pixels) {
            px = (std::uint32_t{in[0]} << 16) | (std::uint32_t{in[1]} << 8) | in[2];
            in += 3;
        }
    }
    const CSize client = m_view->ClientSize();
    // The lens is never wider than the client area or the canvas: 168 wanted pixels in a client
    // area 120 wide give 120.
    const int w = std::min({m_magnifierX, static_cast<int>(client.cx), m_view->geometry().GetDisplayWidth()});
    const int h =
        std::min({m_magnifierY, static_cast<int>(client.cy), m_view->geometry().GetDisplayHeight()});
    const CPoint at = canvasInView();
    try {
        // Centres the lens on the mouse in view pixels: p.x = 200 with the canvas at -50 and a
        // width of 168 gives a left edge of 66.
        m_lens = new DispXMagnifier(this, m_view->viewWindow(), at.x + p.x - w / 2, at.y + p.y - h / 2, w, h);
    } catch (const std::exception&) {
        m_lens = nullptr;
    }
    // Without a lens the snapshot is dropped, and the mode stays idle with no capture taken.
    if (!m_lens) {
        m_savedView = CanvasPicture();
        return;
    }
    m_lens->Raise();
    if (m_map)
        m_map->Raise();
    // Has to be set before the call to magnifierMove below, which does nothing while it is false.
    m_magnifying = true;
    m_lastMouse = p;
    m_lastLens = m_lens->Place();
    SetCursor(wxCursor(wxCURSOR_BLANK));
    SetCapture();
    // The lens shows the point at once rather than an empty window until the mouse moves.
    magnifierMove(flags, p, true);
}

void DispXCanvas::magnifierMove(UINT flags, CPoint p, bool fromKey)
{
    if (!m_magnifying || !m_lens) {
        setCursor(kCursorMagnifier);
        return;
    }
    // A frozen lens stays where it is until Ctrl is let go.
    if (!fromKey && !m_frozen)
        m_lastMouse = p;
    // Calls from a key, and moves under a frozen lens, work with the last position stored, so p is
    // replaced by it.
    p = m_lastMouse;
    const CPoint at = canvasInView();
    const CSize client = m_view->ClientSize();
    // A frozen lens keeps the limits stored by the last move; otherwise they are the part of the
    // canvas inside the client area, in view pixels.
    CRect limits = m_limits;
    if (!m_frozen || limits.IsRectEmpty()) {
        limits.left = std::max(at.x, 0);
        limits.top = std::max(at.y, 0);
        limits.right = std::min(at.x + m_view->geometry().GetDisplayWidth(), static_cast<int>(client.cx));
        limits.bottom = std::min(at.y + m_view->geometry().GetDisplayHeight(), static_cast<int>(client.cy));
    }
    if (limits.IsRectEmpty())
        return;
    // Right and bottom are outside the limits, hence the - 1: limits of 0 to 400 keep the point
    // within 0 to 399.
    const CPoint q(std::clamp(at.x + p.x, limits.left, limits.right - 1),
                   std::clamp(at.y + p.y, limits.top, limits.bottom - 1));
    // Read before ShowPicture, because the area to repaint is the one the lens covered until now;
    // its new place is read afterwards.
    const CRect old = m_lens->Place();
    const int w = old.Width();
    const int h = old.Height();
    const MagnifierPlace place = PlaceMagnifier(q, limits, w, h, m_magnification);
    CanvasPicture lens;
    DrawLens(m_savedView, CRect(place.left, place.top, place.left + w, place.top + h),
             CPoint(place.offsetX, place.offsetY), m_magnification, lens);
    m_lens->ShowPicture(lens);
    m_limits = limits;
    // What the lens covered before comes back from the picture the canvas keeps.
    wxRect back(old.left - at.x - WindowOrigin().x, old.top - at.y - WindowOrigin().y, w, h);
    // Just the area the lens covered is repainted, and since m_magnifying is set, OnDraw takes it
    // from the buffer without rendering.
    Refresh(false, &back);
    Update();
    m_lastLens = m_lens->Place();
    m_magText = blotara::MagnifierText(m_lastLens.left - at.x, m_lastLens.top - at.y, m_lastLens.right - at.x,
                                       m_lastLens.bottom - at.y, m_magnification);
    report(flags, p, kMessageMouseMove, m_magText);
}

void DispXCanvas::magnifierUp(UINT, CPoint p)
{
    if (!m_magnifying)
        return;
    m_magText = "Magnifier Mode: x" + std::to_string(m_magnification);
    report(0, p, kMessageButtonUp, m_magText);
    m_magText = "Magnifier x" + std::to_string(m_magnification);
    report(0, CPoint(0, 0), 0, m_magText);
    setCursor(kCursorMagnifier);
    ReleaseCapture();
    // The place must be read while the lens still exists; m_lastLens stands in when it is already
    // gone.
    const CRect last = m_lens ? m_lens->Place() : m_lastLens;
    if (m_lens)
        m_lens->Destroy();
    m_lens = nullptr;
    const CPoint at = canvasInView();
    wxRect back(last.left - at.x - WindowOrigin().x, last.top - at.y - WindowOrigin().y, last.Width(),
                last.Height());
    Refresh(false, &back);
    Update();
    // Cleared after the Update above, so that repaint still copies the kept picture instead of
    // rendering a new one.
    m_magnifying = false;
    m_lastMouse = CPoint();
    m_frozen = false;
    m_limits = CRect();
    wxBusyCursor wait;
    // Frees the pixels of the snapshot; the next press takes a new one.
    m_savedView = CanvasPicture();
}

void DispXCanvas::magnifierKey(UINT key, UINT repeat, UINT flags)
{
    // Auto-repeat of a held key is ignored, so one press changes the magnification by one step.
    if (repeat > 1)
        return;
    if (key == VK_CONTROL) {
        // The real key state is asked as well as the key code, and a lens already frozen is not
        // frozen again.
        if (!m_magnifying || m_frozen || !m_lens || !wxGetKeyState(WXK_CONTROL))
            return;
        m_frozen = true;
        m_savedCursor = wxGetMousePosition();
        const CPoint at = canvasInView();
        const CRect r = m_lens->Place();
        // The corners are given in image pixels here, whereas magnifierMove writes them in canvas
        // pixels.
        const CPoint a = WindowToImage(r.left - at.x, r.top - at.y, true);
        const CPoint b = WindowToImage(r.right - at.x, r.bottom - at.y, true);
        m_magText = blotara::MagnifierText(a.x, a.y, b.x, b.y, m_magnification);
        report(flags, m_lastMouse, 0, m_magText);
        return;
    }
    if (key != VK_ADD && key != VK_SUBTRACT)
        return;
    m_magnification = StepMagnification(m_magnification, key == VK_ADD ? +1 : -1);
    // Redraws an open lens at its last position with the new factor. With no lens open it merely
    // sets the cursor; the factor is kept for the next press and goes to the status line below.
    magnifierMove(flags, m_lastMouse, true);
    m_magText = "Magnifier x" + std::to_string(m_magnification);
    if (!m_magnifying)
        report(0, CPoint(0, 0), 0, m_magText);
}

// ---------------------------------------------------------------- menu update

MenuItemState DispXCanvas::GetMenuItemState(int id) const
{
    // Gathers the state that menu items depend on and leaves the decision to CanvasMenuItemState,
    // so a new condition needs a field in the context as well as a rule there.
    CanvasMenuContext context;
    context.mode = m_view->GetMouseMode();
    context.zoomAreasStacked = m_view->geometry().HasPushedStates();
    context.mapVisible = m_map && m_map->IsShown();
    context.zoomFactor = m_view->geometry().GetZoomFactor();
    wxWindow* holder = layoutHolder();
    // A dynamic_cast of a null holder gives null, so a canvas without a frame passes through both
    // tests and the context keeps its initial holder. Both splitter classes count as the same
    // kind.
    if (auto* manager = dynamic_cast<DisplayLayoutManager*>(holder)) {
        context.holder = DisplayHolder::Manager;
        context.layout = manager->GetLayoutState();
    } else if (dynamic_cast<wxSplitterWindow*>(holder) || dynamic_cast<CSplitterWnd*>(holder)) {
        context.holder = DisplayHolder::SplitWindow;
    }
    return CanvasMenuItemState(id, context);
}

} // namespace blotara
