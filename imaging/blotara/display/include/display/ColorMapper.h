// display/ColorMapper.h -- the colour mapping of an image document: per channel a display range, a
// contrast curve and one of sixteen 256-colour palettes; one channel shows through its palette and
// several add their palette colours with saturation. Kept twice: the committed copy that the
// canvases draw with and the working copy that the adjusting window edits.
#pragma once

#include <imag/ImgDoc.h>

#include <array>
#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class DataSource;

namespace blotara {

/// Which channels a document draws in its overlay display; the image document implements it.
class ChannelShownSource {
public:
    virtual ~ChannelShownSource() = default;
    virtual int ChannelCount() const = 0;
    virtual bool IsChannelShown(int channel) const = 0;
};

/// A palette entry: blue in the low byte, then green, red and 0, as the pictures hold pixels.
using PaletteEntry = std::uint32_t;
using Palette = std::array<PaletteEntry, 256>;
using CurveTable = std::array<std::uint8_t, 256>;

inline constexpr PaletteEntry MakeEntry(int red, int green, int blue)
{
    return static_cast<PaletteEntry>((red & 0xFF) << 16 | (green & 0xFF) << 8 | (blue & 0xFF));
}

inline constexpr int kPaletteSlots = 16;
inline constexpr int kMapperChannels = 4;

enum PaletteSlot : int {
    kPaletteRed = 0,
    kPaletteGreen = 1,
    kPaletteBlue = 2,
    kPaletteGrey = 3,
    kPaletteInvertedGrey = 4,
    kPaletteYellow = 5,
    kPaletteSpectrum = 6
};

/// The palette of a built-in slot (0 to 6); slots 7 and up are all zero.
Palette BuiltInPalette(int slot);

class ZQColorMapper : public ImgColorMapper {
public:
    /// Builds the palettes and gives each of `channelCount` channels its default palette.
    explicit ZQColorMapper(int channelCount);

    /// Fills `table` with the contrast curve of `bend`, `bright` and `mode` (0 curve, 1
    /// sigmoidal); other modes leave it unchanged. A bend above 256 in magnitude counts as 0,
    /// and +256, whose scale would divide by zero, as 255.
    static void BuildCurveTable(std::uint8_t* table, int bend, int bright, int mode);

    /// true copies committed into working, false working into committed.
    void CopyPalettes(bool toWorking);

    /// The raw position's value for an image with `fileTag` (2: stored as square roots) and pixel
    /// scale numerator ÷ denominator (a zero denominator makes every value 0).
    static double PositionToValue(int position, int fileTag, std::uint32_t numerator,
                                  std::uint32_t denominator);
    /// The inverse, as an unsigned 16-bit position; 0 when the scale is 0 or the value not finite.
    static int ValueToPosition(double value, int fileTag, std::uint32_t numerator, std::uint32_t denominator);

    /// Renders the display values of (x, y, width, height) into 32-bit pixels, rows top first:
    /// composite adds the committed palette colours of the shown channels with saturation, single
    /// channel shows `channel` as the grey 255 - v. `sources` holds one display cache per channel.
    /// Returns false (the output cleared) when the output is too small or the sizes negative.
    bool RenderImage(std::span<std::uint32_t> out, int x, int y, int width, int height,
                     std::span<DataSource* const> sources, const ChannelShownSource& doc, bool composite,
                     int channel) const;

    // ---- per-channel settings (positions are raw values: 0..255 or 0..65535)
    int Low(int c) const { return m_low[clampChannel(c)]; }
    int High(int c) const { return m_high[clampChannel(c)]; }
    int Bend(int c) const { return m_bend[clampChannel(c)]; }
    int Bright(int c) const { return m_bright[clampChannel(c)]; }
    int CurveMode(int c) const { return m_mode[clampChannel(c)]; }
    const CurveTable& Curve(int c) const { return m_curves[clampChannel(c)]; }
    void SetRange(int c, int low, int high);
    /// Sets the curve parameters and builds the channel's curve table from them.
    void SetCurve(int c, int bend, int bright, int mode);

    /// Reads each channel image's stored range and curve (a bend or bright above 256 in magnitude
    /// and a mode other than 0 or 1 become 0), builds the curve tables, and clears the
    /// write-failure flag: what opening the adjusting window does.
    void LoadSettings(ImgDoc& doc);
    /// Writes the working ranges and curves into every channel image (its record, its file unless
    /// a file write failed since the settings were loaded, its display cache), commits the working
    /// palettes and has the document's views drawn again. False, with the message and nothing
    /// written, when two channels share a palette.
    bool ApplyColorMap(ImgDoc& doc);
    /// Working slot 4 carries the high and low marks: the entries of T[0] and T[255] of each
    /// channel's curve reset, then blue and red when `overlay` is on.
    void UpdateOverlayMarks(bool invertMode, bool overlay);
    /// Reverses the entries of working slots 0 to 6; twice restores them.
    void InvertPalettes();
    static bool WriteFailed() { return s_writeFailed; }
    /// Whether the adjusting window is open over this mapper (the window says so itself).
    bool HasWindow() const { return m_windowOpen; }
    void SetWindowOpen(bool open) { m_windowOpen = open; }

    const Palette& CommittedPalette(int slot) const { return m_committed[clampSlot(slot)]; }
    const Palette& WorkingPalette(int slot) const { return m_working[clampSlot(slot)]; }
    int CommittedIndex(int channel) const { return m_committedIndex[clampChannel(channel)]; }
    int WorkingIndex(int channel) const { return m_workingIndex[clampChannel(channel)]; }
    void SetWorkingIndex(int channel, int slot) { m_workingIndex[clampChannel(channel)] = clampSlot(slot); }
    /// The committed palette a channel is drawn with.
    const Palette& ChannelPalette(int channel) const { return CommittedPalette(CommittedIndex(channel)); }
    int ChannelCount() const { return m_channels; }
    int CurveOn(int c) const { return m_curveOn[static_cast<std::size_t>(clampChannel(c))]; }

    /// The part of the image the adjusting window previews and counts: one raw cache per channel
    /// image of the document over `region` (image pixels), kept in memory.
    void SetPreviewRegion(ImgDoc& doc, const CRect& region);
    const CRect& PreviewRegion() const { return m_previewRegion; }
    std::vector<std::unique_ptr<DiscardImage>>& PreviewImages() { return m_previewImages; }
    /// Grows with every new region, so the preview knows to fit itself anew.
    int PreviewGeneration() const { return m_previewGeneration; }

private:
    static int clampSlot(int s) { return s < 0 || s >= kPaletteSlots ? 0 : s; }
    static int clampChannel(int c) { return c < 0 || c >= kMapperChannels ? 0 : c; }

    int m_channels = 0;
    std::array<Palette, kPaletteSlots> m_committed{};
    std::array<int, kMapperChannels> m_committedIndex{};
    std::array<int, kMapperChannels> m_workingIndex{};
    std::array<Palette, kPaletteSlots> m_working{};
    std::array<int, kMapperChannels> m_curveOn{};
    std::array<int, kMapperChannels> m_low{};
    std::array<int, kMapperChannels> m_high{};
    std::array<int, kMapperChannels> m_bend{};
    std::array<int, kMapperChannels> m_bright{};
    std::array<int, kMapperChannels> m_mode{};
    std::array<CurveTable, kMapperChannels> m_curves{};
    CRect m_previewRegion;
    std::vector<std::unique_ptr<DiscardImage>> m_previewImages;
    int m_previewGeneration = 0;
    bool m_windowOpen = false;
    // One flag for all mappers: after a failed file write no file is tried until settings reload.
    static inline bool s_writeFailed = false;
};

} // namespace blotara
