// ImageInfoTextTest.cpp -- the texts of the image information panes for header values.
#include "shell/ImageInfoText.h"

#include <testkit/CommaLocale.h>

#include <gtest/gtest.h>

namespace {

using namespace blotara;

TEST(ImageInfoText, ChannelText)
{
    struct Case {
        int separated, unseparated, images;
        const char* text;
    };
    const Case cases[] = {
        {0, 0, 1, "Single Channel"},
        {1, 1, 1, "Single Channel"},
        {2, 0, 2, "Dual Channel"},
        {0, 2, 2, "Dual Channel(unseparated)"},
        {2, 0, 1, "Dual Channel(unseparated)"},
        {0, 0, 2, "Dual Channel"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ImageChannelText(c.separated, c.unseparated, c.images), c.text)
            << c.separated << " " << c.unseparated << " " << c.images;
}

TEST(ImageInfoText, ScanDateAndTime)
{
    struct Case {
        const char* text;
        const char* date;
        const char* time;
    };
    const Case cases[] = {
        {"2001:02:03 14:05:09", "2001:02:03", " 14:05:09"}, // the TIFF form splits at the space
        {"02/03/2001 14:05:09", "02/03/2001", "14:05:09"},
        {"2001-02-03 14:05:09", "02/03/2001", "14:05:09"},
        {"2000-02-29 00:00:00", "02/29/2000", "00:00:00"},
        {"2001-02-29 00:00:00", "2001-02-29", " 00:00:00"}, // no such day: split as text
        {"13/03/2001 14:05:09", "13/03/2001", " 14:05:09"},
        {"02/03/2001 24:00:00", "02/03/2001", " 24:00:00"},
        {"02/03/2001 14:05:09 x", "02/03/2001", " 14:05:09 x"},
        {"a b  c", "a", " b  c"},
        {"20010203", "", ""},
        {"", "", ""},
    };
    for (const auto& c : cases) {
        const ScanDateTime t = SplitScanDateTime(c.text);
        EXPECT_EQ(t.date, c.date) << c.text;
        EXPECT_EQ(t.time, c.time) << c.text;
    }
}

TEST(ImageInfoText, NumbersOfTheFilePane)
{
    EXPECT_EQ(PixelSizeText(300), "33");
    EXPECT_EQ(PixelSizeText(10001), "0");
    EXPECT_EQ(PixelSizeText(0), "0");

    struct Case {
        std::uint16_t value;
        std::uint32_t fileTag, numerator, denominator;
        const char* text;
    };
    const Case cases[] = {
        {20, 0, 1, 4, "5.000"},
        {20, 2, 1, 4, "100.000"},
        {20, 0x10000, 1, 4, "5.000"},
        {20, 0x10001, 1, 4, "100.000"},
        {20, 1, 1, 4, "5.000"},
        {20, 0, 1, 0, "0.000"},
        {65535, 2, 1, 1, "4294836225.000"},
        {7, 0, 1, 1, "7.000"},
    };
    testkit::CommaLocale comma;
    for (const auto& c : cases)
        EXPECT_EQ(ScaledSampleText(c.value, c.fileTag, c.numerator, c.denominator), c.text)
            << c.value << " " << c.fileTag << " " << c.numerator << "/" << c.denominator;

    const std::pair<int, const char*> names[] = {
        {0, "White"},    {1, "Black"}, {2, "RGB value"}, {3, "Palette Color"}, {4, "Transparency Mask"},
        {-1, "Unknown"}, {5, "5"},     {-2, "-2"}};
    for (const auto& [code, name] : names)
        EXPECT_EQ(PhotometricName(code), name);
}

} // namespace
