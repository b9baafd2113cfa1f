// ParameterRangesTest.cpp -- the run and sleep parameter pages without their windows: the registry
// limit of the run temperature, the temperature band, the forms' saved copies, plate values, and
// the checks of "sleep after this run".
#include <tavikcore/ParameterRanges.h>

#include <os/Registry.h>
#include <platewise/Attributes.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

// Checks the page state classes by writing their m_values and m_saved directly and calling their
// methods, with no window created. The instrument type given to the constructor decides the form,
// the ranges and which fields are saved, restored or taken from a plate. The run temperature's
// upper limit also depends on a registry value and on the shared parameterLimits(), which the
// fixture clears around each test. The sleep checks need no fixture, as they work on a text and
// two bounds.
constexpr const char* kInstrumentKey = "HKLM\\SOFTWARE\\Vantorel\\Corvex\\Instrument Control";

class ParameterPages : public ::testing::Test {
protected:
    void SetUp() override { parameterLimits() = {}; }
    void TearDown() override { parameterLimits() = {}; }
    testkit::TempRoot root;
};

TEST_F(ParameterPages, MaxTmprRaisesTheRunTemperatureLimitOnlyFrom27)
{
    struct Case {
        const char* value; // null: no registry value
        int expectedMax;
    };
    // 26 lies below the lowest run temperature and is ignored, as is text that is no number, so 44
    // stays. 27 is accepted and narrows the range to 27..27. The null case has to come first: once
    // a value is written, it stays for the later cases.
    for (const Case& c : {Case{nullptr, 44}, Case{"26", 44}, Case{"50", 50}, Case{"27", 27}, Case{"x", 44}}) {
        // Cleared for each case so that the new page takes its limit from the registry, not from
        // the case before.
        parameterLimits() = {};
        if (c.value) {
            ASSERT_TRUE(os::Registry::setString(kInstrumentKey, "MaxTmpr", c.value));
        }
        const CGeneralParState page(0);
        const CMinMaxPair range = page.GetRange(runpar::RunTemperature);
        EXPECT_EQ(range.nMin, 27) << (c.value ? c.value : "none");
        EXPECT_EQ(range.nMax, c.expectedMax) << (c.value ? c.value : "none");
        EXPECT_FALSE(range.bInteger);
    }
}

TEST_F(ParameterPages, TemperatureBandAroundTheSetTemperature)
{
    CGeneralParState page(0);
    float lowest, highest, low, high, set;
    // The outer limits are the range 27..44 widened by half a degree, 26.5 and 44.5. The band is
    // the set temperature plus and minus half a degree: 27.2 gives 26.7 and 27.7.
    page.m_values.fRunTemperature = 27.2f;
    page.GetTemperatureRange(lowest, highest, low, high, set);
    EXPECT_FLOAT_EQ(lowest, 26.5f);
    EXPECT_FLOAT_EQ(highest, 44.5f);
    EXPECT_FLOAT_EQ(low, 26.7f);
    EXPECT_FLOAT_EQ(high, 27.7f);
    EXPECT_FLOAT_EQ(set, 27.2f);
    // 44.3 + 0.5 would be 44.8, so the upper edge is cut to the outer limit of 44.5.
    page.m_values.fRunTemperature = 44.3f;
    page.GetTemperatureRange(lowest, highest, low, high, set);
    EXPECT_FLOAT_EQ(high, 44.5f);
    // 26.7 - 0.5 would be 26.2, so the lower edge is raised to 26.5.
    page.m_values.fRunTemperature = 26.7f;
    page.GetTemperatureRange(lowest, highest, low, high, set);
    EXPECT_FLOAT_EQ(low, 26.5f);
}

TEST_F(ParameterPages, FormsAndVoltageLimitsFollowTheInstrumentType)
{
    const CGeneralParState standard(0);
    EXPECT_EQ(standard.GetForm(), 3041);
    EXPECT_EQ(standard.GetRange(runpar::PrerunVoltage).nMax, 20);
    EXPECT_EQ(standard.GetRange(runpar::PMT3).nMax, 900) << "the table holds every row";
    // An unknown control id gives a range with a maximum of 0 rather than an error.
    EXPECT_EQ(standard.GetRange(4242).nMax, 0) << "a control without a row";
    const CGeneralParState type2(2);
    EXPECT_EQ(type2.GetForm(), 3042);
    EXPECT_EQ(type2.GetRange(runpar::PrerunVoltage).nMax, 15);
    EXPECT_EQ(type2.GetRange(runpar::PreinjectionVoltage).nMax, 15);
    EXPECT_EQ(CSleepParState(0).GetRange(runpar::SleepTime).nMax, 72);
    EXPECT_EQ(CSleepParState(2).GetRange(runpar::SleepTime).nMax, 168);
    EXPECT_EQ(CSleepParState(2).GetRange(runpar::SleepTemperature).nMin, 25);
}

TEST_F(ParameterPages, Form3041SavesAroundTheOtherFormsFields)
{
    CGeneralParState page(0);
    // Saved and current values differ on purpose: if SaveValues copied a field that form 3041
    // lacks, the 7 or the 650 would be replaced.
    page.m_saved.nFlushTime = 7;
    page.m_saved.nPMTVoltage[3] = 650;
    page.m_values.nFlushTime = 30;
    page.m_values.nPMTVoltage[3] = 800;
    page.m_values.nHighPressureTime = 120;
    page.SaveValues();
    EXPECT_EQ(page.m_saved.nHighPressureTime, 120);
    EXPECT_EQ(page.m_saved.nFlushTime, 7);
    EXPECT_EQ(page.m_saved.nPMTVoltage[3], 650);

    page.m_values.nHighPressureTime = 1;
    page.RestoreValues();
    EXPECT_EQ(page.m_values.nHighPressureTime, 120);
    // The saved copy still holds 7, so 30 shows that the field was left alone.
    EXPECT_EQ(page.m_values.nFlushTime, 30) << "restored on instrument type 2 only";
}

TEST_F(ParameterPages, PlateZerosKeepTheSavedValues)
{
    CGeneralParState page(0);
    page.m_saved.nPMTVoltage[0] = 700;
    page.m_saved.fRunTemperature = 30;
    CAttributes plate;
    // Only two voltages are set on the plate. A zero there means "not given", so voltage 0 falls
    // back to the saved 700, while 820 is taken over.
    plate.nPMTVoltage[1] = 820;
    plate.nPMTVoltage[2] = 555; // not used on this instrument type
    page.ApplyPlateValues(plate);
    EXPECT_EQ(page.m_values.nPMTVoltage[0], 700);
    EXPECT_EQ(page.m_values.nPMTVoltage[1], 820);
    // Neither the plate's 555 nor a saved value is used: a voltage this instrument type lacks
    // becomes 0.
    EXPECT_EQ(page.m_values.nPMTVoltage[2], 0);
    EXPECT_FLOAT_EQ(page.m_values.fRunTemperature, 30);
    // A non-zero plate temperature now wins over the saved 30.
    plate.fRunTemperature = 36.5f;
    page.ApplyPlateValues(plate);
    EXPECT_FLOAT_EQ(page.m_values.fRunTemperature, 36.5f);
}

TEST(SleepAfterRun, FieldChecks)
{
    struct Case {
        const char* text;
        float lower, upper;
        BOOL ok;
        float value;
        const char* message;
    };
    // The bounds are inclusive, so 16 passes. "24,9" is read as 24 and falls below 25. A sign or
    // an exponent is refused with the message that names no range, whereas empty text gets the one
    // with the range.
    const Case cases[] = {
        {"12", 1, 16, TRUE, 12, ""},
        {"20", 1, 16, FALSE, 0, "Please enter a number between 1 and 16"},
        {"16", 1, 16, TRUE, 16, ""},
        {"25,5", 25, 30, TRUE, 25, ""}, // the number ends at the comma
        {"24,9", 25, 30, FALSE, 0, "Please enter a number between 25 and 30"},
        {"29.5", 25, 30, TRUE, 29.5f, ""},
        {"24.9", 25, 30, FALSE, 0, "Please enter a number between 25 and 30"},
        {"-3", 1, 16, FALSE, 0, "Please enter a number"},
        {"1e1", 1, 16, FALSE, 0, "Please enter a number"},
        {"", 1, 16, FALSE, 0, "Please enter a number between 1 and 16"},
    };
    for (const Case& c : cases) {
        float value = 0;
        // Starts empty for each case, so the accepted texts also show that no message is written
        // on success.
        std::string message;
        EXPECT_EQ(CheckSleepField(c.text, c.lower, c.upper, value, message), c.ok) << c.text;
        EXPECT_EQ(message, c.message) << c.text;
        // On refusal the value is not compared; the 0 in those rows is only a filler.
        if (c.ok) {
            EXPECT_FLOAT_EQ(value, c.value) << c.text;
        }
    }
}

} // namespace
