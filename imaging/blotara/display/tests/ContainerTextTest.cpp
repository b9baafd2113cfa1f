// ContainerTextTest.cpp -- caption numbers and the status-bar texts of a display container.
#include <display/ContainerText.h>
#include <display/DisplayEvents.h>

#include <gtest/gtest.h>

namespace blotara {
namespace {

// The decimals follow the value before rounding, so 9.9996 still gets three places and prints as
// 10.000, while 10 itself gets two. From 1000 up there is no decimal point.
TEST(ContainerText, NumbersKeepFourSignificantPlacesUpToAThousand)
{
    const struct {
        double value;
        const char* text;
    } cases[] = {{9.9996, "10.000"}, {10, "10.00"},  {99.996, "100.00"}, {999.5, "999.5"},
                 {999.96, "1000.0"}, {1000, "1000"}, {0, "0.000"},       {65535, "65535"}};
    for (const auto& c : cases)
        EXPECT_EQ(FormatNumber(c.value), c.text) << c.value;
}

TEST(ContainerText, CaptionNamesPathRangeUnitsAndZoom)
{
    EXPECT_EQ(PrintCaption("/data/gel1.gel", 0, 65535, "Counts", 1.5),
              "/data/gel1.gel / 0.000-65535 Counts / 1.500000");
    // An empty path leaves its separator in place, so the caption then starts with a space and a
    // slash. The zoom has six decimals, unlike the range numbers.
    EXPECT_EQ(PrintCaption("", 12.5, 300, "OD", 0.25), " / 12.50-300.0 OD / 0.250000");
}

TEST(ContainerText, StatusReportsFillThePanesByModeAndMessage)
{
    const std::string t = "text";
    const std::string idle = kIdleText;
    // An empty string and nullopt mean different things here: the first clears a pane, the second
    // leaves its present text alone. The comparison tells them apart, so swapping them in a row
    // fails.
    const std::string none;
    const auto keep = std::nullopt;
    const unsigned move = kMessageMouseMove, down = kMessageButtonDown, up = kMessageButtonUp;
    const struct {
        int mode;
        unsigned message;
        StatusPanes panes;
    } cases[] = {
        {1, 0, {idle, t}},
        {1, move, {t, keep}},
        {1, down, {t, std::string("Mode: Selection")}},
        {1, up, {idle, t}},
        {3, down, {t, std::string("Mode: Pixel Distance")}},
        {9, down, {t, std::string("Mode: Magnifier")}},
        {4, 0, {idle, t}},
        {5, move, {keep, keep}},
        {4, down, {keep, t}},
        {5, up, {idle, t}},
        {7, down, {keep, t}},
        {7, up, {keep, t}},
        {8, 0, {idle, none}},
        {8, down, {t, std::string("Mode: Pan")}},
        {10, down, {t, keep}},
        {10, up, {idle, t}},
        {11, move, {keep, none}},
        {13, move, {idle, none}},
        {0, 0, {idle, none}},
        // Messages other than the four change nothing.
        {1, 0x203, {keep, keep}},
        {10, 0x204, {keep, keep}},
    };
    // The mode and message are printed on failure because the rows have no names of their own.
    for (const auto& c : cases)
        EXPECT_EQ(ContainerStatusPanes(c.mode, c.message, t), c.panes) << c.mode << " " << c.message;
}

} // namespace
} // namespace blotara
