// ImageInfoTextTest.cpp -- the texts of the image information panes for header values.
#include "../../../imag/tests/GelFixture.h"

#include "shell/CBlotaraImageDoc.h"
#include "shell/ImageInfoText.h"

#include <testkit/CommaLocale.h>

#include <gtest/gtest.h>
#include <testkit/TempRoot.h>

#include <cstdio>
#include <filesystem>

namespace {

using namespace blotara;

TEST(ImageInfoText, ChannelText)
{
    struct Case {
        int separated, unseparated, images;
        const char* text;
    };
    // The image count can outweigh the separated count: 2 separated channels in 1 image read as
    // unseparated, while 2 images with both counts at zero still read as "Dual Channel".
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

// A valid date and time in the slash or dash form is normalised to month/day/year, with no space
// before the time. Other text is cut at its first space, which stays at the front of the time.
// Without a space both parts are empty.
TEST(ImageInfoText, ScanDateAndTime)
{
    struct Case {
        const char* text;
        const char* date;
        const char* time;
    };
    // The whole text must be valid to be normalised: month 13, hour 24 or a trailing " x" each
    // send it to the plain split. 29 February passes for 2000, a leap year, but not for 2001.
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
    // The size is 10000 divided by the resolution with the fraction dropped: 300 gives 33, and
    // 10001 gives 0 although the quotient is about 0.9999. A zero resolution gives "0" instead of
    // dividing.
    EXPECT_EQ(PixelSizeText(300), "33");
    EXPECT_EQ(PixelSizeText(10001), "0");
    EXPECT_EQ(PixelSizeText(0), "0");

    struct Case {
        std::uint16_t value;
        std::uint32_t fileTag, numerator, denominator;
        const char* text;
    };
    // File tags 2 and 0x10001 square the sample before scaling, 20 * 20 * 1 / 4 = 100; tags 0, 1
    // and 0x10000 scale it directly, 20 * 1 / 4 = 5. A zero denominator gives 0. The square of
    // 65535 is 4294836225, too large for a signed 32-bit int, so the product needs a wider type.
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
    // This object lives until the end of the test, so the values below are formatted while it is
    // in force; the expected texts keep a point as the decimal mark.
    testkit::CommaLocale comma;
    for (const auto& c : cases)
        EXPECT_EQ(ScaledSampleText(c.value, c.fileTag, c.numerator, c.denominator), c.text)
            << c.value << " " << c.fileTag << " " << c.numerator << "/" << c.denominator;

    // Only -1 reads "Unknown"; other codes without a name, such as 5 and -2, appear as their own
    // number.
    const std::pair<int, const char*> names[] = {
        {0, "White"},    {1, "Black"}, {2, "RGB value"}, {3, "Palette Color"}, {4, "Transparency Mask"},
        {-1, "Unknown"}, {5, "5"},     {-2, "-2"}};
    for (const auto& [code, name] : names)
        EXPECT_EQ(PhotometricName(code), name);
}

} // namespace

namespace {

using namespace blotara;

std::string textOf(const PaneTexts& texts, int id)
{
    for (const auto& [control, text] : texts)
        if (control == id)
            return text;
    return "<none>";
}

// Control ids repeat between panes: 1001 holds the channel text in the scan pane and the width in
// the file pane, so each list must be searched separately.
TEST(ImageInfoText, PaneTextsOfAGelHeader)
{
    testkit::TempRoot root;
    geltest::Gel g; // 8 x 4, 16 bits, 400 dots, FileTag 2, ScalePixel 1/1
    g.maxSample = 20;
    g.model = "Scanner X";
    const std::string path = (root / "blot.gel").string();
    geltest::write(path, g);
    CBlotaraImageDoc doc;
    ASSERT_EQ(doc.OnOpenDocument(path.c_str()), 1);
    ImgInfo info;
    doc.getImgInfo(info);
    // These two fields are set by hand after the header is read, so they must follow getImgInfo.
    // The "%s" format copies "100% dry" literally instead of treating its per-cent sign as a
    // conversion.
    std::snprintf(info.dateTime, sizeof info.dateTime, "%s", "2001:02:03 14:05:09");
    std::snprintf(info.prepDate, sizeof info.prepDate, "%s", "100% dry");

    const PaneTexts scan = ScanPaneTexts(info, 0, 0, 1);
    EXPECT_EQ(textOf(scan, 1000), path);
    EXPECT_EQ(textOf(scan, 1001), "Single Channel");
    EXPECT_EQ(textOf(scan, 1077), "2001:02:03");
    EXPECT_EQ(textOf(scan, 1079), " 14:05:09");
    // The pixel size comes from the 400 dots of the header: 10000 / 400 = 25.
    EXPECT_EQ(textOf(scan, 1078), "25");
    EXPECT_EQ(textOf(scan, 1080), "400");
    EXPECT_EQ(textOf(scan, 1015), "Scanner X");

    const PaneTexts lab = LabPaneTexts(info);
    EXPECT_EQ(textOf(lab, 1012), "100% dry"); // as stored, per-cent sign and all
    EXPECT_EQ(textOf(lab, 1011), "2001:02:03 14:05:09");

    const PaneTexts file = FilePaneTexts(info);
    EXPECT_EQ(textOf(file, 1011), "8"); // the samples follow the 8-byte header
    EXPECT_EQ(textOf(file, 1003), std::to_string(std::filesystem::file_size(path)));
    EXPECT_EQ(textOf(file, 1001), "8");
    EXPECT_EQ(textOf(file, 1002), "4");
    EXPECT_EQ(textOf(file, 1004), "16");
    EXPECT_EQ(textOf(file, 1005), "1");
    EXPECT_EQ(textOf(file, 1006), "1");
    EXPECT_EQ(textOf(file, 1010), "Black");
    // The largest sample is 20 and the file tag is 2, so the value shown is 20 * 20 * 1 / 1 = 400.
    EXPECT_EQ(textOf(file, 1007), "400.000"); // 20 stored as a square root
    doc.OnCloseDocument();
}

} // namespace
