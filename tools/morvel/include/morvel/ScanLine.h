// ScanLine.h -- assembling the latest scan line from the instrument's forward and reverse strokes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace morvel {

/// Fields of a scan stroke in the instrument status record (16-bit values little-endian).
namespace stroke {
inline constexpr std::size_t kLength = 30;
inline constexpr std::size_t kDirection = 74; ///< 'F' or 'R'
inline constexpr std::size_t kReverseOrder = 75;
inline constexpr std::size_t kPoints = 281; ///< point k: first channel at +4k, second at +4k+2
/// The block length that holds no points; shorter blocks are not strokes.
inline constexpr std::uint16_t kEmptyLength = 249;
/// The most points a 29024-byte record holds.
inline constexpr int kMaxPoints = (29024 - 281) / 4;
} // namespace stroke

/// One graph of a finished line.
struct ScanLineGraph {
    int channel = 0; ///< 1 to 4
    int colour = 0; ///< the graph's colour index
    std::vector<double> points;
};

/// Holds the strokes of one scan line until both directions came, then turns them into graphs.
class ScanLineAssembler {
public:
    enum class Result {
        Ignored, ///< not a stroke, or a second stroke of a direction already held
        Held, ///< the first stroke of the line
        LineReady, ///< both strokes came with equal lengths: Line() holds the new graphs
        LineDropped, ///< both came with different lengths: nothing is shown
    };

    /// Takes the stroke carried by one instrument status record (any length; fields the record
    /// does not reach make it no stroke).
    Result Take(std::span<const std::byte> record);

    /// The graphs of the last finished line, channel 1 to 4, shown channels only.
    const std::vector<ScanLineGraph>& Line() const { return m_line; }
    /// "Intensity (Auto)" or "Intensity (Fixed)", as it was for the last stroke taken.
    const std::string& YCaption() const { return m_yCaption; }
    static constexpr const char* kXCaption = "Pixel";

    bool ChannelShown(int index) const { return m_shown[index]; }
    void ToggleChannel(int index) { m_shown[index] = !m_shown[index]; }
    bool FixedScale() const { return m_fixedScale; }
    void SetFixedScale(bool fixed) { m_fixedScale = fixed; }
    std::uint16_t IntensityMaximum() const { return m_intensityMax; }
    void SetIntensityMaximum(std::uint16_t max) { m_intensityMax = max; }
    /// Drops held strokes; later strokes are ignored (the document is going away).
    void Close();

private:
    std::vector<double> fill(std::span<const std::byte> record, int n, int sampleOffset, bool mirrored) const;
    void clearHeld();

    bool m_shown[4] = {true, true, true, true};
    bool m_fixedScale = false;
    bool m_lastScale = false;
    std::uint16_t m_intensityMax = 4095;
    bool m_closing = false;
    bool m_forwardSeen = false;
    bool m_reverseSeen = false;
    int m_forwardPoints = 0;
    int m_reversePoints = 0;
    std::vector<double> m_held[4]; ///< per channel index, empty when not held
    std::vector<ScanLineGraph> m_line;
    std::string m_yCaption = "Intensity (Auto)";
};

} // namespace morvel
