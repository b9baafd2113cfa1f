// plotkit/ImageRecord.h -- the image's part of a series header in a graph file, which line profiles
// and the image program's other image series share: the image texts, the line width and the
// resolutions.
#pragma once

#include <imag/ImgInfo.h>

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

namespace plotkit {

/// Field sizes of the image texts in a graph file, less the zero byte.
inline constexpr std::size_t kImageFileLimit = 255;
inline constexpr std::size_t kImageTimeLimit = 127;
inline constexpr std::size_t kImageCommentLimit = 4095;

/// The text of a fixed field: up to its first zero byte, at most `limit` characters.
std::string fieldText(const char* field, std::size_t limit);

/// Pixels per centimetre of an image resolution: the whole quotient of the ratio, times 1/2.54
/// for unit 2 (inch). A zero denominator or quotient keeps 1.0, so no distance is divided by zero.
double pixelsPerCentimetre(const Rational& resolution, std::uint16_t unit);

/// What the header holds beside the image texts.
struct ImageRecordValues {
    std::int32_t lineWidth = 0;
    double xRes = 1.0;
    double yRes = 1.0;
};

/// Writes "graph_type" (`graphType` with its zero byte), the image texts of `info`, "line_width"
/// and both resolutions on variable `var`, in this order; false at the first write that fails
/// (later attributes are not written).
bool putImageRecord(int file, int var, std::string_view graphType, const ImgInfo& info,
                    const ImageRecordValues& values);

/// Replaces each text and value whose attribute is present with the expected type; texts are cut
/// to their fields. A resolution of 0 or less is ignored. Missing attributes change nothing.
void getImageRecord(int file, int var, ImgInfo& info, ImageRecordValues& values);

/// Whether the "graph_type" of series `index` of an open graph file begins with `kind`, in any
/// letter case; false without the header variable or the attribute.
bool isGraphType(int file, int index, std::string_view kind);

} // namespace plotkit
