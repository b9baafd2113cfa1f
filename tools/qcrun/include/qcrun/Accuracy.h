// Accuracy.h -- how well a called read agrees with its reference once the two are aligned: the
// longest stretches called at 100, 99.5, 98.5 and 98 per cent, the kinds of difference, and the
// matches per ten reference positions.
#pragma once
#include <array>
#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

namespace qcrun {

/// The gap character of both aligned texts.
inline constexpr char kGapChar = '*';

/// One byte per aligned position: 1 where the called character is not "-" and equals the
/// reference character.
std::vector<std::uint8_t> matchFlags(std::string_view refAligned, std::string_view calledAligned);

/// The longest stretches at each accuracy and where the final region starts in the alignment.
struct AccuracyLengths {
    int l100 = 0;
    int l995 = 0;
    int l985 = 0;
    int l98 = 0;
    int start = 0; ///< first aligned position of the region the lengths grew from
};

/// Grows a region from the longest run of matches by taking in the neighbouring run that keeps it
/// densest, for as long as it stays at 98 per cent or better. Alignments of 50 positions or fewer
/// measure nothing.
AccuracyLengths accuracyThresholds(std::span<const std::uint8_t> matches);

/// The kinds of aligned position from `bgn` to the end of the alignment.
struct CallCounts {
    int bgn = 0;
    int cnt = 0;
    int same = 0;
    int del = 0; ///< a gap in the called text
    int ins = 0; ///< a gap in the reference
    int amb = 0; ///< a called "-" or "N"
    int mis = 0;
};

CallCounts countCalls(std::string_view refAligned, std::string_view calledAligned,
                      std::span<const std::uint8_t> matches, int bgn);

/// Ten reference positions: the aligned positions that fall on them and the matches among those.
struct Window {
    int counted = 0;
    int matches = 0;
};

inline constexpr int kWindowCount = 70;
inline constexpr int kWindowWidth = 10;

/// The windows of the first 700 reference positions. An aligned position belongs to the window of
/// its reference position; a gap in the reference counts with the reference position before it.
/// `refStart` is the 0-based reference position where the alignment begins.
std::array<Window, kWindowCount> windowCounts(std::string_view refAligned,
                                              std::span<const std::uint8_t> matches, int refStart);

} // namespace qcrun
