// display/ColorMapperWindows.h -- the child windows of the Gray/Color Adjust window: the preview of
// the visible region, the per-channel histogram with its curve, and the colour swatches.
#pragma once

#include <display/ChannelHistogram.h>
#include <display/ColorMapperOwner.h>

#include <array>
#include <memory>
#include <vector>

#include <wx/window.h>

class DiscardImage;

namespace blotara {

/// The preview region through the working ranges, curves and palettes, sub-sampled to fit the
/// window and then stretched; the channels are combined by bitwise OR.
class ColorMapperPreviewWnd : public wxWindow {
public:
    ColorMapperPreviewWnd(ColorMapperOwner& owner, wxWindow* parent, int id, const wxPoint& pos,
                          const wxSize& size);
    /// The next paint fits the window to the preview region again.
    void Unfit() { m_fitted = false; }
    /// Fits once per region: the preview images are sub-sampled to the window.
    void FitToClient();
    /// The combined picture of the flagged channels at the sub-sampled size (empty when none).
    wxImage Picture();

private:
    void OnPaint(wxPaintEvent&);

    ColorMapperOwner& m_owner;
    bool m_fitted = false;
};

/// A histogram of every channel over the preview region, drawn for the current channel.
class ColorMapperHistogramWnd : public wxWindow {
public:
    ColorMapperHistogramWnd(ColorMapperOwner& owner, wxWindow* parent, int id, const wxPoint& pos,
                            const wxSize& size);
    /// Counts every channel of `sources` over `region`; the displayed ranges become the data ranges.
    void ComputeHistograms(std::vector<std::unique_ptr<DiscardImage>>& sources, const CRect& region);
    void SetCurrentChannel(int channel) { m_current = channel; }
    int CurrentChannel() const { return m_current; }
    void SetRangeMin(int channel, int position);
    void SetRangeMax(int channel, int position);
    int RangeStart(int c) const { return m_rangeStart[idx(c)]; }
    int RangeEnd(int c) const { return m_rangeEnd[idx(c)]; }
    int DataMin(int c) const { return m_dataMin[idx(c)]; }
    int DataMax(int c) const { return m_dataMax[idx(c)]; }
    const ChannelHistogram& Histogram(int c) const { return m_hist[idx(c)]; }
    /// Repaints at once unless busy.
    void RequestRedraw(bool erase = true);
    void SetBusy(bool busy) { m_busy = busy; }
    /// The picture the window paints (empty while no channel is current).
    wxImage Picture() const;

private:
    static std::size_t idx(int c) { return static_cast<std::size_t>(c < 0 || c > 3 ? 0 : c); }
    void OnPaint(wxPaintEvent&);

    ColorMapperOwner& m_owner;
    std::array<ChannelHistogram, 4> m_hist;
    int m_current = -1;
    std::array<int, 4> m_rangeEnd{256, 256, 256, 256};
    std::array<int, 4> m_rangeStart{};
    std::array<int, 4> m_dataMin{};
    std::array<int, 4> m_dataMax{};
    bool m_busy = false;
};

/// A small field of one colour: entry 254 of a channel's working palette (with "S" when its curve
/// is on), or a fixed colour for channel -1.
class ColorMapperSwatch : public wxWindow {
public:
    ColorMapperSwatch(ColorMapperOwner& owner, wxWindow* parent, int id, const wxPoint& pos,
                      const wxSize& size, int channel, std::uint32_t fixedColour);
    void SetFixedColour(std::uint32_t colour)
    {
        m_fixed = colour;
        Refresh();
    }

private:
    void OnPaint(wxPaintEvent&);

    ColorMapperOwner& m_owner;
    int m_channel;
    std::uint32_t m_fixed;
};

} // namespace blotara
