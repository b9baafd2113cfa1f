// ImageRecord.cpp -- the image part of a series header: texts, line width and resolutions.
#include "plotkit/ImageRecord.h"

#include "plotkit/GraphFile.h"

#include <algorithm>
#include <cstring>
#include <strings.h>

namespace plotkit {

namespace {

// Equal to 1 / 2.54: multiplying by it turns pixels per inch into pixels per centimetre.
constexpr double kInchToCm = 0.39370078740157477;
// Longer than any graph type: a kind is compared over its own length only.
constexpr std::size_t kGraphTypeLimit = 127;

// Cuts the text to the smallest of its length, the limit and the array size less one, so the
// terminator always fits. The array size is deduced, which means a plain pointer cannot be passed
// by mistake.
template <std::size_t N>
void copyField(char (&field)[N], const std::string& text, std::size_t limit)
{
    const std::size_t length = std::min({text.size(), limit, N - 1});
    std::memcpy(field, text.data(), length);
    field[length] = '\0';
}

} // namespace

// Stops at the first null or at the limit, so a field filled to its end without a terminator is
// still read correctly. The limit must not exceed the size of the field.
std::string fieldText(const char* field, std::size_t limit)
{
    return std::string(field, strnlen(field, limit));
}

// A zero denominator or a zero quotient gives 1.0, which keeps later divisions by the resolution
// finite. Unit 2 is per inch: 300 / 1 becomes about 118.11. Other units are taken as per
// centimetre and stay 300.
double pixelsPerCentimetre(const Rational& resolution, std::uint16_t unit)
{
    if (resolution.denominator == 0 || resolution.numerator / resolution.denominator == 0)
        return 1.0;
    const double perUnit = resolution.numerator / resolution.denominator;
    return unit == 2 ? perUnit * kInchToCm : perUnit;
}

// Stops at the first write that fails and returns false. The attribute names and text limits must
// match those in getImageRecord, or a saved value would not be found again.
bool putImageRecord(int file, int var, std::string_view graphType, const ImgInfo& info,
                    const ImageRecordValues& values)
{
    return cdf::putText(file, var, "graph_type", graphType) &&
           cdf::putText(file, var, "image_file", fieldText(info.fileName, kImageFileLimit)) &&
           cdf::putText(file, var, "scan_timedate", fieldText(info.dateTime, kImageTimeLimit)) &&
           cdf::putText(file, var, "prep_time", fieldText(info.prepTime, kImageTimeLimit)) &&
           cdf::putText(file, var, "prep_date", fieldText(info.prepDate, kImageTimeLimit)) &&
           cdf::putText(file, var, "comments", fieldText(info.sampleInfo, kImageCommentLimit)) &&
           cdf::putInts(file, var, "line_width", {&values.lineWidth, 1}) &&
           cdf::putDoubles(file, var, "x_pixels_per_centimeter", {&values.xRes, 1}) &&
           cdf::putDoubles(file, var, "y_pixels_per_centimeter", {&values.yRes, 1});
}

// Overwrites only what the file supplies, so the caller sets defaults in info and values
// beforehand. Of a numeric attribute only the first element is used.
void getImageRecord(int file, int var, ImgInfo& info, ImageRecordValues& values)
{
    if (auto text = cdf::getText(file, var, "image_file", kImageFileLimit))
        copyField(info.fileName, *text, kImageFileLimit);
    if (auto text = cdf::getText(file, var, "scan_timedate", kImageTimeLimit))
        copyField(info.dateTime, *text, kImageTimeLimit);
    if (auto text = cdf::getText(file, var, "prep_time", kImageTimeLimit))
        copyField(info.prepTime, *text, kImageTimeLimit);
    if (auto text = cdf::getText(file, var, "prep_date", kImageTimeLimit))
        copyField(info.prepDate, *text, kImageTimeLimit);
    if (auto text = cdf::getText(file, var, "comments", kImageCommentLimit))
        copyField(info.sampleInfo, *text, kImageCommentLimit);
    if (auto width = cdf::getInts(file, var, "line_width"); width && !width->empty())
        values.lineWidth = width->front();
    // A resolution of zero (or none) would make every millimetre infinite.
    if (auto res = cdf::getDoubles(file, var, "x_pixels_per_centimeter");
        res && !res->empty() && res->front() > 0)
        values.xRes = res->front();
    if (auto res = cdf::getDoubles(file, var, "y_pixels_per_centimeter");
        res && !res->empty() && res->front() > 0)
        values.yRes = res->front();
}

// Compares the start of the stored type, ignoring case: "Line_Profile" and "line_profile2" both
// match the kind "line_profile", while a shorter type does not. A negative file or an absent
// header gives false.
bool isGraphType(int file, int index, std::string_view kind)
{
    const int var = file < 0 ? -1 : cdf::variable(file, cdf::varName("data_header", index), false);
    if (var < 0)
        return false;
    auto type = cdf::getText(file, var, "graph_type", kGraphTypeLimit);
    return type && type->size() >= kind.size() && strncasecmp(type->c_str(), kind.data(), kind.size()) == 0;
}

} // namespace plotkit
