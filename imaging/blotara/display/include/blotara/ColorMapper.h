// blotara/ColorMapper.h -- the colour mapping of an image document: per channel a display range, a
// contrast curve and one of sixteen 256-colour palettes; one channel shows through its palette and
// several add their palette colours with saturation. Kept twice: the committed copy that the
// canvases draw with and the working copy that the adjusting window edits.
#pragma once

#include <imag/ImgDoc.h>

#include <array>
#include <cstdint>
#include <span>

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

    const Palette& CommittedPalette(int slot) const { return m_committed[clampSlot(slot)]; }
    const Palette& WorkingPalette(int slot) const { return m_working[clampSlot(slot)]; }
    int CommittedIndex(int channel) const { return m_committedIndex[clampChannel(channel)]; }
    int WorkingIndex(int channel) const { return m_workingIndex[clampChannel(channel)]; }
    void SetWorkingIndex(int channel, int slot) { m_workingIndex[clampChannel(channel)] = clampSlot(slot); }
    /// The committed palette a channel is drawn with.
    const Palette& ChannelPalette(int channel) const { return CommittedPalette(CommittedIndex(channel)); }
    int ChannelCount() const { return m_channels; }

private:
    static int clampSlot(int s) { return s < 0 || s >= kPaletteSlots ? 0 : s; }
    static int clampChannel(int c) { return c < 0 || c >= kMapperChannels ? 0 : c; }

    int m_channels = 0;
    std::array<Palette, kPaletteSlots> m_committed{};
    std::array<int, kMapperChannels> m_committedIndex{};
    std::array<int, kMapperChannels> m_workingIndex{};
    std::array<Palette, kPaletteSlots> m_working{};
    std::array<int, kMapperChannels> m_curveOn{};
};

} // namespace blotara
