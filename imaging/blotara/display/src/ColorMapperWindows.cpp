// ColorMapperWindows.cpp -- preview, histogram and swatches of the Gray/Color Adjust window.
#include "display/ColorMapperWindows.h"

#include "display/AdjustRules.h"
#include "display/ColorMapper.h"
#include "display/PreviewPicture.h"

#include <imag/DiscardImage.h>

#include <wx/dcbuffer.h>
#include <wx/dcclient.h>

namespace blotara {
namespace {

// Unpacks pixels held as 0x00RRGGBB into the image's RGB bytes: 0x00123456 becomes 0x12, 0x34,
// 0x56. The loop runs over px.size(), so px must hold no more than w * h entries, row after row;
// both callers size it to exactly that.
wxImage imageOf(const std::vector<std::uint32_t>& px, int w, int h)
{
    wxImage img(w, h);
    unsigned char* d = img.GetData();
    for (std::size_t i = 0; i < px.size(); ++i) {
        d[3 * i] = static_cast<unsigned char>(px[i] >> 16);
        d[3 * i + 1] = static_cast<unsigned char>(px[i] >> 8);
        d[3 * i + 2] = static_cast<unsigned char>(px[i]);
    }
    return img;
}

} // namespace

// ---- preview

ColorMapperPreviewWnd::ColorMapperPreviewWnd(ColorMapperOwner& owner, wxWindow* parent, int id,
                                             const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_SUNKEN), m_owner(owner)
{
    // wxAutoBufferedPaintDC needs this style; it also stops the background being erased before a
    // paint, which would flicker.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ColorMapperPreviewWnd::OnPaint, this);
}

// Gives the preview images a skip factor fitted to the client area. While m_fitted stays set,
// later paints and size changes keep the factor already chosen.
void ColorMapperPreviewWnd::FitToClient()
{
    if (m_fitted)
        return;
    m_fitted = true;
    auto& images = m_owner.Mapper().PreviewImages();
    if (images.empty() || !images.front())
        return;
    const wxSize client = GetClientSize();
    const PreviewFit fit = FitPreview(m_owner.Mapper().PreviewRegion(), client.x, client.y);
    for (auto& image : images)
        if (image)
            image->vSetSkipFactor(fit.factor, fit.factor);
}

// Builds the preview by OR-ing the rendered channels into a buffer as large as the first image's
// data rectangle. FitToClient goes first so the skip factor is set before the rectangle and the
// pixels are read. Without a first image, or with an empty rectangle, the result is an invalid
// wxImage, which OnPaint takes as nothing to draw.
wxImage ColorMapperPreviewWnd::Picture()
{
    FitToClient();
    auto& images = m_owner.Mapper().PreviewImages();
    if (images.empty() || !images.front())
        return {};
    const CRect data = images.front()->GetDataRect();
    const int w = data.Width(), h = data.Height();
    if (w <= 0 || h <= 0)
        return {};
    ZQColorMapper& map = m_owner.Mapper();
    // The channel count and the number of images need not agree; the smaller one keeps c valid for
    // both.
    const int n = std::min(m_owner.ChannelCount(), static_cast<int>(images.size()));
    std::vector<std::uint32_t> picture(static_cast<std::size_t>(w) * static_cast<std::size_t>(h), 0);
    for (int c = 0; c < n; ++c) {
        if (!m_owner.PreviewFlag(c) || !images[static_cast<std::size_t>(c)])
            continue;
        // Outside the overlay view several channels show through the marked grey of slot 4.
        const int slot =
            !m_owner.OverlayView() && m_owner.ChannelCount() > 1 ? kPaletteInvertedGrey : map.WorkingIndex(c);
        const auto one = RenderPreviewChannel(*images[static_cast<std::size_t>(c)], map.Low(c), map.High(c),
                                              map.CurveOn(c) != 0, map.Curve(c), map.WorkingPalette(slot));
        // Colours merge bit by bit: 0x00800000 and 0x00004000 give 0x00804000. A channel may
        // render to another size than the first image, so the loop stops at the shorter buffer.
        for (std::size_t i = 0; i < picture.size() && i < one.size(); ++i)
            picture[i] |= one[i];
    }
    return imageOf(picture, w, h);
}

void ColorMapperPreviewWnd::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    dc.SetBackground(*wxBLACK_BRUSH);
    dc.Clear();
    const wxImage pic = Picture();
    if (!pic.IsOk())
        return;
    const wxSize client = GetClientSize();
    const CRect to = PreviewPlacement(pic.GetWidth(), pic.GetHeight(), client.x, client.y);
    if (to.Width() <= 0 || to.Height() <= 0)
        return;
    dc.DrawBitmap(wxBitmap(pic.Scale(to.Width(), to.Height(), wxIMAGE_QUALITY_NORMAL)), to.left, to.top);
}

// ---- histogram

ColorMapperHistogramWnd::ColorMapperHistogramWnd(ColorMapperOwner& owner, wxWindow* parent, int id,
                                                 const wxPoint& pos, const wxSize& size)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE), m_owner(owner)
{
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Bind(wxEVT_PAINT, &ColorMapperHistogramWnd::OnPaint, this);
}

// A channel without a source is left with an empty histogram. The range goes back to the data
// limits here, so one set earlier through SetRangeMin or SetRangeMax is lost.
void ColorMapperHistogramWnd::ComputeHistograms(std::vector<std::unique_ptr<DiscardImage>>& sources,
                                                const CRect& region)
{
    for (std::size_t c = 0; c < m_hist.size(); ++c) {
        m_hist[c] = ChannelHistogram{};
        if (c < sources.size() && sources[c])
            m_hist[c].Compute(*sources[c], region, 1.0 / 256);
        m_dataMax[c] = m_hist[c].dataMax;
        m_dataMin[c] = m_hist[c].dataMin;
        m_rangeEnd[c] = m_hist[c].dataMax;
        m_rangeStart[c] = m_hist[c].dataMin;
    }
    RequestRedraw();
}

// The range can reach below the data minimum but not cut into the data: with a minimum of 100,
// position 50 gives 50 and position 150 gives 100.
void ColorMapperHistogramWnd::SetRangeMin(int channel, int position)
{
    if (channel < 0)
        return;
    m_rangeStart[idx(channel)] = std::min(position, m_dataMin[idx(channel)]);
    RequestRedraw();
}

// The upper counterpart: with a data maximum of 900, position 1000 gives 1000 and position 800
// gives 900.
void ColorMapperHistogramWnd::SetRangeMax(int channel, int position)
{
    if (channel < 0)
        return;
    m_rangeEnd[idx(channel)] = std::max(position, m_dataMax[idx(channel)]);
    RequestRedraw();
}

void ColorMapperHistogramWnd::RequestRedraw(bool)
{
    if (m_busy)
        return;
    // Refresh marks the window dirty and Update paints it at once, without waiting for the event
    // loop.
    Refresh();
    Update();
}

wxImage ColorMapperHistogramWnd::Picture() const
{
    const wxSize client = GetClientSize();
    if (m_current < 0 || client.x <= 0 || client.y <= 0)
        return {};
    ZQColorMapper& map = m_owner.Mapper();
    const int c = m_current;
    HistogramLook look;
    look.rangeStart = m_rangeStart[idx(c)];
    look.rangeEnd = m_rangeEnd[idx(c)];
    look.low = map.Low(c);
    look.high = map.High(c);
    look.curveOn = map.CurveOn(c) != 0;
    look.curve = &map.Curve(c);
    // The same choice as in the preview, written the other way round; the two must agree, or
    // histogram and preview would show a channel in different colours.
    const int slot =
        m_owner.OverlayView() || m_owner.ChannelCount() == 1 ? map.WorkingIndex(c) : kPaletteInvertedGrey;
    look.palette = &map.WorkingPalette(slot);
    std::vector<std::uint32_t> px(static_cast<std::size_t>(client.x) * static_cast<std::size_t>(client.y));
    DrawHistogram(px, client.x, client.y, m_hist[idx(c)], look);
    return imageOf(px, client.x, client.y);
}

void ColorMapperHistogramWnd::OnPaint(wxPaintEvent&)
{
    wxAutoBufferedPaintDC dc(this);
    const wxImage pic = Picture();
    if (!pic.IsOk()) {
        dc.SetBackground(*wxWHITE_BRUSH);
        dc.Clear();
        return;
    }
    dc.DrawBitmap(wxBitmap(pic), 0, 0);
}

// ---- swatches

ColorMapperSwatch::ColorMapperSwatch(ColorMapperOwner& owner, wxWindow* parent, int id, const wxPoint& pos,
                                     const wxSize& size, int channel, std::uint32_t fixedColour)
    : wxWindow(parent, id, pos, size, wxBORDER_NONE), m_owner(owner), m_channel(channel), m_fixed(fixedColour)
{
    Bind(wxEVT_PAINT, &ColorMapperSwatch::OnPaint, this);
}

void ColorMapperSwatch::OnPaint(wxPaintEvent&)
{
    wxPaintDC dc(this);
    if (!IsShown())
        return;
    ZQColorMapper& map = m_owner.Mapper();
    // A negative channel marks a swatch of fixed colour; otherwise the colour is read from the
    // working palette at each paint, so a repaint is enough to follow a palette change.
    const std::uint32_t e = m_channel < 0 ? m_fixed : map.WorkingPalette(map.WorkingIndex(m_channel))[254];
    dc.SetBackground(wxBrush(wxColour(static_cast<unsigned char>(e >> 16), static_cast<unsigned char>(e >> 8),
                                      static_cast<unsigned char>(e))));
    dc.Clear();
    if (m_channel >= 0 && map.CurveOn(m_channel)) {
        const wxSize s = GetClientSize();
        const wxSize t = dc.GetTextExtent("S");
        const int x = (s.x - t.x) / 2, y = (s.y - t.y) / 2;
        dc.SetBackgroundMode(wxBRUSHSTYLE_TRANSPARENT);
        dc.SetTextForeground(*wxWHITE);
        // White one pixel to the right, then black on top, keeps the letter readable on dark and
        // light swatches.
        dc.DrawText("S", x + 1, y);
        dc.SetTextForeground(*wxBLACK);
        dc.DrawText("S", x, y);
    }
}

} // namespace blotara
