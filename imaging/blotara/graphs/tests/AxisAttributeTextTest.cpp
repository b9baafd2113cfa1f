// AxisAttributeTextTest.cpp -- the axis extent fields as the axis attributes pane judges them, and
// the texts of its font box.
#include <graphs/AxisAttributeText.h>

#include <testkit/CommaLocale.h>

#include <gtest/gtest.h>

#include <limits>
#include <vector>

using namespace axisextents;

// Pins down how typed axis limits become numbers and ranges, and how font attributes become
// display text. The first test covers the number reader alone; the second passes four texts at a
// time through readAxisExtents and checks the result, the messages and both ranges. The last
// checks weight, slant and point size texts.
TEST(AxisExtents, LeadingNumberIsLocaleFree)
{
    const testkit::CommaLocale comma;
    ASSERT_TRUE(comma.active());
    struct Case {
        const char* text;
        std::optional<double> value;
    };
    // The comma ends the number even under a comma locale, so "12,5" reads as 12. Text without a
    // number gives nullopt, which keeps it distinct from a typed 0.
    const Case cases[] = {
        {"12.5 abc", 12.5}, {"12,5", 12.0},      {"  -3e2", -300.0}, {"abc", std::nullopt},
        {"", std::nullopt}, {" ", std::nullopt}, {".5", 0.5},        {"+7", 7.0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(leadingNumber(c.text), c.value) << c.text;
}

TEST(AxisExtents, EveryFieldIsJudgedAndEachFailureNamed)
{
    struct Case {
        std::array<std::string, kFieldCount> texts;
        bool good;
        std::vector<std::string> messages;
        double xMin, xMax, yMin, yMax;
    };
    // Unreadable text is "Invalid"; a number that overflows, isn't finite or doesn't exceed its
    // minimum is "out of range". In the last case "inf" is refused as y minimum, so the y maximum
    // 2 is judged against the kept 0 and passes.
    const Case cases[] = {
        {{"0", "50", "0", "1000"}, true, {}, 0, 50, 0, 1000},
        // Letters in the x minimum: the record's minimum (0) judges the x maximum; the y fields
        // are still read.
        {{"abc", "50", "0", "1000"}, false, {"Invalid X Minimum value"}, 0, 50, 0, 1000},
        {{"5", "5", "1", "2"}, false, {"X Maximum value out of range"}, 5, 0, 1, 2},
        {{"1e400", "x", "3", "-1"},
         false,
         {"X Minimum value out of range", "Invalid X Maximum value", "Y Maximum value out of range"},
         0,
         0,
         3,
         0},
        {{"-10", "nan", "inf", "2"},
         false,
         {"X Maximum value out of range", "Y Minimum value out of range"},
         -10,
         0,
         0,
         2},
    };
    for (const Case& c : cases) {
        // Both ranges start at 0 to 0, so a refused field shows up as an unchanged 0.
        CDblRange x(0, 0), y(0, 0);
        std::vector<std::string> messages;
        std::vector<Field> fields;
        EXPECT_EQ(readAxisExtents(c.texts, x, y,
                                  [&](Field f, const char* m) {
                                      fields.push_back(f);
                                      messages.emplace_back(m);
                                  }),
                  c.good)
            << c.texts[0];
        EXPECT_EQ(messages, c.messages) << c.texts[0];
        EXPECT_EQ(x.dGetMin(), c.xMin) << c.texts[0];
        EXPECT_EQ(x.dGetMax(), c.xMax) << c.texts[0];
        EXPECT_EQ(y.dGetMin(), c.yMin) << c.texts[0];
        EXPECT_EQ(y.dGetMax(), c.yMax) << c.texts[0];
    }
}

TEST(AxisFontText, StyleAndPointSize)
{
    EXPECT_EQ(fontStyleText(700, false), "Bold ");
    EXPECT_EQ(fontStyleText(700, true), "Bold Italic");
    EXPECT_EQ(fontStyleText(400, true), "Italic");
    // Bold begins at weight 700, so 699 is still Regular.
    EXPECT_EQ(fontStyleText(699, false), "Regular");
    // Sizes come in tenths of a point and the fraction is dropped: 105 gives "10". Zero and
    // negative sizes give no text.
    EXPECT_EQ(pointSizeText(105), "10");
    EXPECT_EQ(pointSizeText(0), "");
    EXPECT_EQ(pointSizeText(-90), "");
}
