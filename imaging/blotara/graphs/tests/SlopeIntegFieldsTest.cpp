// SlopeIntegFieldsTest.cpp -- the peak finder's fields: what is accepted, refused and shown.
#include <graphs/SlopeIntegFields.h>

#include <gtest/gtest.h>

#include <limits>

namespace {

using blotara::SlopeField;

// One text typed into the sensitivity field, and whether readSlopeInteg should take it without a
// refusal.
struct FieldCase {
    const char* text;
    bool accepted;
};

TEST(SlopeIntegFields, SensitivityBoundsAreExcluded)
{
    // Both bounds are themselves refused, so 0.0011 and 999.9 probe just inside them. " 12xyz"
    // passes: neither the leading blank nor the trailing letters cause a refusal. "1e999" is
    // beyond the range of a double.
    const FieldCase cases[] = {{"0.001", false}, {"1000", false}, {"0.0011", true}, {"999.9", true},
                               {"0", false},     {"abc", false},  {"-5", false},    {" 12xyz", true},
                               {"1e999", false}, {"nan", false}};
    for (const FieldCase& c : cases) {
        CSlopeInteg params;
        // 8.0 is valid and differs from the number in every refused text, so a refused value that
        // got stored anyway would show.
        params.vSetSensitivity(8.0);
        // The other fields keep the texts shown from the record, so a refusal can only come from
        // the sensitivity.
        blotara::SlopeIntegTexts texts = blotara::showSlopeInteg(params);
        texts.sensitivity = c.text;
        const auto refused = blotara::readSlopeInteg(texts, params);
        SCOPED_TRACE(c.text);
        if (c.accepted) {
            EXPECT_TRUE(refused.empty());
        } else {
            // ASSERT leaves the test here on a wrong count, before refused[0] could index an empty
            // result.
            ASSERT_EQ(refused.size(), 1u);
            EXPECT_EQ(refused[0].field, SlopeField::Sensitivity);
            EXPECT_STREQ(refused[0].message, "Please enter a value between 0.001 and 1000 for Sensitivity");
            EXPECT_EQ(params.dGetSensitivity(), 8.0); // the old value stays
        }
    }
}

TEST(SlopeIntegFields, EveryFieldIsReadAndEachRefusalKeepsItsOldValue)
{
    CSlopeInteg params;
    params.vSetKernel(7);
    params.vSetMaxArea(3.0);
    blotara::SlopeIntegTexts texts = blotara::showSlopeInteg(params);
    texts.autoNoise = false;
    texts.noise = "-1";
    texts.kernel = "0";
    texts.minArea = "-2";
    // 1e400 exceeds the largest double, about 1.8e308.
    texts.maxArea = "1e400";
    texts.sensitivity = "20";
    const auto refused = blotara::readSlopeInteg(texts, params);
    // The checks below also fix the order of the refusals: noise, kernel, minimum area, maximum
    // area.
    ASSERT_EQ(refused.size(), 4u);
    EXPECT_STREQ(refused[0].message, "Noise value out of range");
    EXPECT_STREQ(refused[1].message, "Kernel value out of range");
    EXPECT_STREQ(refused[2].message, "Minimum area value out of range");
    EXPECT_STREQ(refused[3].message, "Maximum area value out of range");
    EXPECT_EQ(params.dGetSensitivity(), 20.0); // the valid field is still stored
    EXPECT_EQ(params.iGetKernel(), 7);
    EXPECT_EQ(params.dGetMaxArea(), 3.0);
    // The switch is stored even though the noise text beside it was refused.
    EXPECT_EQ(params.bGetAutoNoise(), 0);
}

TEST(SlopeIntegFields, NoiseZeroWithAutoDetectOffAndEmptyAreasAreAccepted)
{
    CSlopeInteg params;
    blotara::SlopeIntegTexts texts = blotara::showSlopeInteg(params);
    texts.autoNoise = false;
    texts.noise = "0";
    texts.minArea = "";
    texts.maxArea = "";
    EXPECT_TRUE(blotara::readSlopeInteg(texts, params).empty());
    EXPECT_EQ(params.dGetNoise(), 0.0);
    // An empty minimum area reads as 0, the value that ShownTexts expects to be shown as an empty
    // text.
    EXPECT_EQ(params.dGetMinArea(), 0.0);
}

TEST(SlopeIntegFields, ShownTexts)
{
    struct ShowCase {
        double sensitivity, noise, minArea;
        const char* sensitivityText;
        const char* noiseText;
        const char* minAreaText;
    };
    // Sensitivity 0.25 shows three decimals but 8 shows none; noise 12.3456 rounds to 12.35. A
    // noise of 0 shows "0" and only the negative one is blank, while a minimum area is blank at
    // both 0 and -1.
    const ShowCase cases[] = {{0.0, 12.3456, 0.0, "1", "12.35", ""},
                              {0.25, -1.0, 2.5, "0.250", "", "2.5000"},
                              {8.0, 0.0, -1.0, "8", "0", ""}};
    for (const ShowCase& c : cases) {
        CSlopeInteg params;
        params.vSetSensitivity(c.sensitivity);
        params.vSetNoise(c.noise);
        params.vSetMinArea(c.minArea);
        const blotara::SlopeIntegTexts texts = blotara::showSlopeInteg(params);
        EXPECT_EQ(texts.sensitivity, c.sensitivityText);
        EXPECT_EQ(texts.noise, c.noiseText);
        EXPECT_EQ(texts.minArea, c.minAreaText);
        // The kernel is never set here, so 5 is what a new record holds.
        EXPECT_EQ(texts.kernel, "5");
    }
    CSlopeInteg zero;
    zero.vSetSensitivity(0.0);
    // The returned texts are dropped because the call matters for its side effect: showing writes
    // to the record passed in.
    blotara::showSlopeInteg(zero);
    EXPECT_EQ(zero.dGetSensitivity(), 1.0); // a stored 0 becomes 1 in the record
}

} // namespace
