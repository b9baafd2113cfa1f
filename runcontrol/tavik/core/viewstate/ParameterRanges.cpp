// ParameterRanges.cpp -- ranges and values of the run and sleep parameter pages.
#include <tavikcore/ParameterRanges.h>

#include <os/Regstore.h>
#include <platewise/Attributes.h>

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <cstdlib>
#include <string_view>

// Supplies the allowed ranges for run and sleep parameters and moves values between the page, its
// saved copy and the plate. The limits returned here are one process-wide object: the page
// constructors adjust it by registry setting and instrument type, then copy the results into their
// own range tables. A limit changed later therefore does not reach a table already built. Text
// entered for sleep fields is parsed and range-checked by the two functions at the end.
CParameterLimits& parameterLimits()
{
    static CParameterLimits limits;
    return limits;
}

namespace {

constexpr int kBothForms = 0, kFormOnly3041 = 1, kFormOnly3042 = 2;

// A negative max is a placeholder that the CGeneralParState constructor replaces with the current
// limit.
struct RangeRow {
    int control;
    int form;
    BOOL integer;
    int min;
    int max; // -1, -2, -3: the prerun voltage, preinjection voltage and run temperature limits
};

const RangeRow kRunRows[] = {
    {runpar::HighPressureTime, kBothForms, TRUE, 1, 600},
    {runpar::FlushTime1, kFormOnly3041, TRUE, 1, 60},
    {runpar::FlushTime2, kFormOnly3041, TRUE, 1, 60},
    {runpar::LowPressureTime, kFormOnly3041, TRUE, 1, 300},
    {runpar::RelaxationTime, kBothForms, FALSE, 1, 120},
    {runpar::UserInputTime, kBothForms, TRUE, 10, 240},
    {runpar::PreinjectionTime, kBothForms, TRUE, 1, 600},
    {runpar::PreinjectionVoltage, kBothForms, FALSE, 1, -2},
    {runpar::RunTemperature, kBothForms, FALSE, 27, -3},
    {runpar::PrerunVoltage, kBothForms, FALSE, 1, -1},
    {runpar::PMT1, kBothForms, TRUE, 500, 900},
    {runpar::PMT2, kBothForms, TRUE, 500, 900},
    {runpar::PrerunTime, kBothForms, FALSE, 1, 120},
    {runpar::FlushTime, kFormOnly3042, TRUE, 1, 60},
    {runpar::LowPressureTime1, kFormOnly3042, TRUE, 1, 60},
    {runpar::LowPressureTime2, kFormOnly3042, TRUE, 1, 300},
    {runpar::PMT3, kFormOnly3042, TRUE, 500, 900},
    {runpar::PMT4, kFormOnly3042, TRUE, 500, 900},
};

// An unknown control gets the range 0 to 0 rather than an error, so callers have to recognise that
// pair.
CMinMaxPair lookUp(const CRangeTable& table, int control)
{
    const auto it = table.find(control);
    return it == table.end() ? CMinMaxPair{0, 0, TRUE} : it->second;
}

} // namespace

// Limits are adjusted first and the table is filled afterwards, because each row copies its
// maximum by value.
CGeneralParState::CGeneralParState(int instrumentType)
    : m_nInstrumentType(instrumentType),
      m_nForm(instrumentType == 2 ? runpar::IDD_GENERAL_TYPE2 : runpar::IDD_GENERAL)
{
    CParameterLimits& limits = parameterLimits();
    char text[101] = "";
    if (_GetRegStr("Corvex\\Instrument Control", "MaxTmpr", text, sizeof text)) {
        const int maximum = std::atoi(text);
        // Text that atoi cannot read gives 0 and is ignored, as is anything under 27, the lowest
        // run temperature in the table.
        if (maximum != 0 && maximum >= 27)
            limits.nMaxRunTemperature = maximum;
    }
    // Changes the shared limits, so pages created later see 15 as well.
    if (instrumentType == 2)
        limits.nMaxPrerunVoltage = limits.nMaxPreinjectionVoltage = 15;
    for (const RangeRow& row : kRunRows) {
        int maximum = row.max;
        if (maximum == -1)
            maximum = limits.nMaxPrerunVoltage;
        else if (maximum == -2)
            maximum = limits.nMaxPreinjectionVoltage;
        else if (maximum == -3)
            maximum = limits.nMaxRunTemperature;
        m_ranges[row.control] = CMinMaxPair{row.min, maximum, row.integer};
    }
}

CMinMaxPair CGeneralParState::GetRange(int control) const
{
    return lookUp(m_ranges, control);
}

void CGeneralParState::SaveValues()
{
    if (m_nForm == runpar::IDD_GENERAL_TYPE2) {
        m_saved = m_values;
        return;
    }
    // Form 3041 has no fields for these; what was saved for them stays.
    const int flush = m_saved.nFlushTime, low1 = m_saved.nLowPressureTime1, low2 = m_saved.nLowPressureTime2;
    const int pmt3 = m_saved.nPMTVoltage[2], pmt4 = m_saved.nPMTVoltage[3];
    // The whole structure is copied and the five fields are then put back, so other fields are
    // saved without being named here.
    m_saved = m_values;
    m_saved.nFlushTime = flush;
    m_saved.nLowPressureTime1 = low1;
    m_saved.nLowPressureTime2 = low2;
    m_saved.nPMTVoltage[2] = pmt3;
    m_saved.nPMTVoltage[3] = pmt4;
}

// Mirror of SaveValues: for other than type 2, the five fields keep their current values instead
// of taking the saved ones.
void CGeneralParState::RestoreValues()
{
    const CRunParameters current = m_values;
    m_values = m_saved;
    if (m_nInstrumentType != 2) {
        m_values.nFlushTime = current.nFlushTime;
        m_values.nLowPressureTime1 = current.nLowPressureTime1;
        m_values.nLowPressureTime2 = current.nLowPressureTime2;
        m_values.nPMTVoltage[2] = current.nPMTVoltage[2];
        m_values.nPMTVoltage[3] = current.nPMTVoltage[3];
    }
}

// A zero in the plate means no value given, and the saved setting is used instead. Type 2 has four
// PMT voltages, the others two.
void CGeneralParState::ApplyPlateValues(const CAttributes& plate)
{
    const int voltages = m_nInstrumentType == 2 ? 4 : 2;
    for (int i = 0; i < voltages; ++i)
        m_values.nPMTVoltage[i] = plate.nPMTVoltage[i] != 0 ? plate.nPMTVoltage[i] : m_saved.nPMTVoltage[i];
    m_values.fRunTemperature = plate.fRunTemperature != 0 ? plate.fRunTemperature : m_saved.fRunTemperature;
}

// Gives a band of 0.5 either side of the set temperature, cut at the outer limits. With a maximum
// of 60, a setting of 60 gives 59.5 to 60.5, and a setting of 27 gives 26.5 to 27.5.
void CGeneralParState::GetTemperatureRange(float& lowest, float& highest, float& low, float& high,
                                           float& set) const
{
    lowest = 26.5f;
    highest = static_cast<float>(parameterLimits().nMaxRunTemperature) + 0.5f;
    set = m_values.fRunTemperature;
    low = std::max(set - 0.5f, lowest);
    high = std::min(set + 0.5f, highest);
}

CSleepParState::CSleepParState(int instrumentType)
{
    CParameterLimits& limits = parameterLimits();
    // Has to precede the SleepTime row below, which copies the limit.
    if (instrumentType == 2)
        limits.nMaxSleepTime = 168;
    m_ranges[runpar::SleepTemperature] = CMinMaxPair{25, 30, FALSE};
    m_ranges[runpar::SleepTime] = CMinMaxPair{1, limits.nMaxSleepTime, FALSE};
}

CMinMaxPair CSleepParState::GetRange(int control) const
{
    return lookUp(m_ranges, control);
}

BOOL ReadSleepNumber(const std::string& text, float& value, std::string& message)
{
    // Only digits, points and commas pass, so signs, blanks and exponents are refused. Empty text
    // passes and is read as 0.
    if (text.find_first_not_of("0123456789.,") != std::string::npos) {
        message = "Please enter a number";
        return FALSE;
    }
    // Read as the C library's atof reads it in the classic locale: the number ends at the first
    // character that cannot continue it, so a comma ends it too ("25,5" is 25); nothing readable
    // is 0.
    double read = 0.0;
    // When nothing can be read, from_chars leaves its target alone, so the starting 0.0 stands.
    std::from_chars(text.data(), text.data() + text.size(), read);
    value = static_cast<float>(read);
    return TRUE;
}

// Both bounds are allowed values. The caller's value is written only on success; on failure
// message holds the reason. With bounds 25 and 30, empty text reads as 0 and is refused by the
// range test.
BOOL CheckSleepField(const std::string& text, float lower, float upper, float& value, std::string& message)
{
    float read = 0;
    if (!ReadSleepNumber(text, read, message))
        return FALSE;
    if (read < lower || read > upper) {
        char buffer[96];
        std::snprintf(buffer, sizeof buffer, "Please enter a number between %.0f and %.0f", lower, upper);
        message = buffer;
        return FALSE;
    }
    value = read;
    return TRUE;
}
