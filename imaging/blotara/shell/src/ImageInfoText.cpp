// ImageInfoText.cpp -- header values as the image information panes show them.
#include "shell/ImageInfoText.h"

#include <os/Numbers.h>

#include <array>
#include <cstring>
#include <optional>

namespace blotara {

namespace {

// Turns image header values into the texts of the scan, lab and file panes. Each pane function
// returns pairs of a numeric key and a text, built by small formatting helpers. Scan dates go
// through a strict parser that reads two layouts into this struct, checks the calendar and writes
// one common form; a text it rejects is split at its first space instead. Sample values are scaled
// by a fraction from the header, and squared first for some file tags.
struct DateTime {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// Reads exactly `digits` decimal digits at `pos`.
std::optional<int> number(std::string_view text, std::size_t& pos, std::size_t digits)
{
    // Too little text is a failure, not a shorter number; pos moves only on success.
    if (pos + digits > text.size())
        return std::nullopt;
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        const char c = text[pos + i];
        if (c < '0' || c > '9')
            return std::nullopt;
        value = value * 10 + (c - '0');
    }
    pos += digits;
    return value;
}

bool expect(std::string_view text, std::size_t& pos, char c)
{
    if (pos >= text.size() || text[pos] != c)
        return false;
    ++pos;
    return true;
}

// A text field of the record, which need not end inside its array.
template <std::size_t N>
std::string text(const char (&field)[N])
{
    // strnlen stops at N, so a field filled to its last byte is read whole and not beyond.
    return std::string(field, ::strnlen(field, N));
}

bool leapYear(int year)
{
    // By this rule 2000 is a leap year and 1900 is not.
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

bool valid(const DateTime& t)
{
    static constexpr std::array<int, 12> kDays = {31, 29, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (t.year < 100 || t.month < 1 || t.month > 12 || t.day < 1)
        return false;
    // The table holds 29 for February, so only common years need the correction to 28.
    const int days = t.month == 2 && !leapYear(t.year) ? 28 : kDays[static_cast<std::size_t>(t.month - 1)];
    return t.day <= days && t.hour <= 23 && t.minute <= 59 && t.second <= 59;
}

std::optional<DateTime> parse(std::string_view text)
{
    DateTime t;
    std::size_t pos = 0;
    std::optional<int> a, b, c;
    // A dash in fifth place selects year-month-day, as in "2003-04-05 06:07:08"; anything else
    // must be month/day/year, as in "04/05/2003 06:07:08".
    if (text.size() > 4 && text[4] == '-') {
        if (!(a = number(text, pos, 4)) || !expect(text, pos, '-') || !(b = number(text, pos, 2)) ||
            !expect(text, pos, '-') || !(c = number(text, pos, 2)))
            return std::nullopt;
        t.year = *a, t.month = *b, t.day = *c;
    } else {
        if (!(a = number(text, pos, 2)) || !expect(text, pos, '/') || !(b = number(text, pos, 2)) ||
            !expect(text, pos, '/') || !(c = number(text, pos, 4)))
            return std::nullopt;
        t.month = *a, t.day = *b, t.year = *c;
    }
    if (!expect(text, pos, ' ') || !(a = number(text, pos, 2)) || !expect(text, pos, ':') ||
        !(b = number(text, pos, 2)) || !expect(text, pos, ':') || !(c = number(text, pos, 2)))
        return std::nullopt;
    t.hour = *a, t.minute = *b, t.second = *c;
    // Leftover characters fail the parse, so a date followed by a zone or fraction is not half
    // accepted.
    if (pos != text.size() || !valid(t))
        return std::nullopt;
    return t;
}

} // namespace

std::string ImageChannelText(int separatedCount, int unseparatedCount, int imageCount)
{
    if (separatedCount <= 1 && unseparatedCount <= 1 && imageCount <= 1)
        return "Single Channel";
    std::string text = "Dual Channel";
    // The suffix is left off only when there are several images and at most one unseparated
    // channel: counts 0, 0, 2 give "Dual Channel", while 0, 2, 1 give "Dual Channel(unseparated)".
    if (!(unseparatedCount <= 1 && imageCount > 1))
        text += "(unseparated)";
    return text;
}

ScanDateTime SplitScanDateTime(std::string_view text)
{
    // Both layouts come out alike: "2003-04-05 06:07:08" gives 04/05/2003 and 06:07:08.
    if (const auto t = parse(text))
        return {os::format("%02d/%02d/%04d", t->month, t->day, t->year),
                os::format("%02d:%02d:%02d", t->hour, t->minute, t->second)};
    // Unparsed text is shown as it stands, the second part keeping its leading space; without a
    // space both parts stay empty.
    const auto space = text.find(' ');
    if (space == std::string_view::npos)
        return {};
    return {std::string(text.substr(0, space)), std::string(text.substr(space))};
}

// Whole-number division drops the fraction: 200 gives 50, 300 gives 33, and anything above 10000
// gives 0.
std::string PixelSizeText(std::uint32_t xResolutionNumerator)
{
    // A resolution of 0 has no pixel size; it shows 0 rather than dividing by zero.
    return std::to_string(xResolutionNumerator == 0 ? 0u : 10000u / xResolutionNumerator);
}

std::string PhotometricName(std::int32_t code)
{
    switch (code) {
    case 0:
        return "White";
    case 1:
        return "Black";
    case 2:
        return "RGB value";
    case 3:
        return "Palette Color";
    case 4:
        return "Transparency Mask";
    case -1:
        return "Unknown";
    default:
        // Codes without a name are shown as their number, so an unusual header value stays
        // visible.
        return std::to_string(code);
    }
}

double ScaledSampleValue(std::uint16_t value, std::uint32_t fileTag, std::uint32_t numerator,
                         std::uint32_t denominator)
{
    // A zero denominator scales to 0 rather than to infinity or NaN.
    if (denominator == 0)
        return 0.0;
    const std::uint32_t kind = fileTag & 0xFFu;
    // A low byte of 2 squares always, 0 never, and other values only with bit 0x10000 set. With
    // value 100 and fraction 1/4, tag 0x10001 gives 2500 and tag 1 gives 25.
    const bool squared = kind == 2 || (kind != 0 && (fileTag & 0x10000u) != 0);
    const double v = value;
    // Working in double keeps the square of a large sample from overflowing: 65535 squared does
    // not fit a 32-bit int.
    return (squared ? v * v : v) * static_cast<double>(numerator) / static_cast<double>(denominator);
}

std::string ScaledSampleText(std::uint16_t value, std::uint32_t fileTag, std::uint32_t numerator,
                             std::uint32_t denominator)
{
    return os::format("%.3f", ScaledSampleValue(value, fileTag, numerator, denominator));
}

PaneTexts ScanPaneTexts(const ImgInfo& info, int separatedCount, int unseparatedCount, int imageCount)
{
    const ScanDateTime scan = SplitScanDateTime(text(info.dateTime));
    const std::uint32_t resolution = info.xResolution.numerator;
    // Keys have meaning only within one pane: 1010 is the artist here but the photometric name in
    // FilePaneTexts, and 1013 is the make here but the preparation time in LabPaneTexts.
    return {{1000, text(info.fileName)},
            {1001, ImageChannelText(separatedCount, unseparatedCount, imageCount)},
            {1077, scan.date},
            {1079, scan.time},
            {1078, PixelSizeText(resolution)},
            {1080, std::to_string(resolution)},
            {1010, text(info.artist)},
            {1014, text(info.sampleInfo)},
            {1013, text(info.make)},
            {1015, text(info.model)}};
}

PaneTexts LabPaneTexts(const ImgInfo& info)
{
    // Unlike the scan pane, this one shows the date and time text unsplit, under the single key
    // 1011.
    return {{1000, text(info.fileName)}, {1012, text(info.prepDate)}, {1013, text(info.prepTime)},
            {1011, text(info.dateTime)}, {1010, text(info.artist)},   {1014, text(info.sampleInfo)}};
}

PaneTexts FilePaneTexts(const ImgInfo& info)
{
    // The photometric code is a signed 16-bit number: 0xFFFF is the unknown -1.
    const int photometric = static_cast<std::int16_t>(info.photoInterpretation);
    const auto fileTag = static_cast<std::uint32_t>(info.dataType);
    // An empty bitsPerSample list shows 0 rather than reading a first element that is not there.
    // The smallest and largest samples use the same tag and fraction, so they stay comparable.
    return {{1000, text(info.fileName)},
            {1011, std::to_string(info.firstStripOffset)},
            {1003, std::to_string(info.fileSize)},
            {1001, std::to_string(info.width)},
            {1002, std::to_string(info.height)},
            {1004, std::to_string(info.bitsPerSample.empty() ? 0 : info.bitsPerSample[0])},
            {1005, std::to_string(info.samplesPerPixel)},
            {1006, std::to_string(photometric)},
            {1010, PhotometricName(photometric)},
            {1008, ScaledSampleText(info.minSampleValue, fileTag, info.scalePixel.numerator,
                                    info.scalePixel.denominator)},
            {1007, ScaledSampleText(info.maxSampleValue, fileTag, info.scalePixel.numerator,
                                    info.scalePixel.denominator)}};
}

} // namespace blotara
