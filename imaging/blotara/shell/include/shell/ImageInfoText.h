// shell/ImageInfoText.h -- the texts the image information panes show for an image's header
// values, without a window, so the panes' forms only place them.
#pragma once

#include <imag/ImgInfo.h>

#include <cstdint>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace blotara {

/// "Single Channel", or "Dual Channel" followed directly by "(unseparated)" unless the document
/// holds several channel images and at most one unseparated channel.
std::string ImageChannelText(int separatedCount, int unseparatedCount, int imageCount);

struct ScanDateTime {
    std::string date;
    std::string time;
};
/// The scan date and time of a TIFF date-time text. "MM/DD/YYYY HH:MM:SS" and "YYYY-MM-DD HH:MM:SS"
/// parse (our own parser, the same in every locale) and show as "MM/DD/YYYY" and "HH:MM:SS"; any
/// other text, the TIFF form "YYYY:MM:DD HH:MM:SS" among them, splits at its first space (the time
/// keeps the space) or shows nothing when it has none.
ScanDateTime SplitScanDateTime(std::string_view text);

/// The pixel size of an X resolution's numerator: 10000 / numerator in whole numbers; "0" for 0.
std::string PixelSizeText(std::uint32_t xResolutionNumerator);
/// The photometric code's name, or its number for a code without one.
std::string PhotometricName(std::int32_t code);
/// A stored sample value scaled by the image's ScalePixel n / d, squared first when the FileTag
/// says the data are stored as square roots (lowest byte 2, or a lowest byte other than 0 with
/// bit 16 set); 0 when the denominator is 0.
double ScaledSampleValue(std::uint16_t value, std::uint32_t fileTag, std::uint32_t numerator,
                         std::uint32_t denominator);
/// ScaledSampleValue with three decimals ("5.000").
std::string ScaledSampleText(std::uint16_t value, std::uint32_t fileTag, std::uint32_t numerator,
                             std::uint32_t denominator);

/// The control ids of an information pane with the texts they show.
using PaneTexts = std::vector<std::pair<int, std::string>>;
/// "Image Scan Info": path, channel text, scan date and time, pixel size, resolution, user,
/// comments, make, model.
PaneTexts ScanPaneTexts(const ImgInfo& info, int separatedCount, int unseparatedCount, int imageCount);
/// "Image Lab Info": path, prep date and time, date-time, user, comments, all as stored.
PaneTexts LabPaneTexts(const ImgInfo& info);
/// "Image File Info": path, header and file size, width, height, bits and samples per pixel, the
/// photometric code and name, the scaled minimum and maximum.
PaneTexts FilePaneTexts(const ImgInfo& info);

} // namespace blotara
