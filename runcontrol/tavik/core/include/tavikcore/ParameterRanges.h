// ParameterRanges.h -- the ranges of the run and sleep parameter pages, the limits they are made
// from, the pages' values with their saved copies, and the checks of "sleep after this run".
#pragma once

#include <tavikcore/TavikViews.h>

#include <map>
#include <string>

struct CAttributes;

/// The range of one field: integer fields are checked as unsigned numbers, decimal ones as floats.
struct CMinMaxPair {
    int nMin = 0;
    int nMax = 0;
    BOOL bInteger = TRUE;
};

using CRangeTable = std::map<int, CMinMaxPair>;

/// Process-wide limits, set by the pages' constructors.
struct CParameterLimits {
    int nMaxPrerunVoltage = 20; // kV
    int nMaxPreinjectionVoltage = 20; // kV
    int nMaxRunTemperature = 44; // degrees C
    int nMaxSleepTime = 72; // h
};
CParameterLimits& parameterLimits();

/// Control IDs of the run parameter forms 3041 and 3042 and of the sleep page 3040.
namespace runpar {
enum : int {
    IDD_GENERAL = 3041,
    IDD_GENERAL_TYPE2 = 3042,
    IDD_SLEEP = 3040,
    HighPressureTime = 5094,
    FlushTime1 = 5095,
    FlushTime2 = 5096,
    LowPressureTime = 5087,
    RelaxationTime = 5099,
    UserInputTime = 5085,
    PreinjectionTime = 5114,
    PreinjectionVoltage = 1372,
    RunTemperature = 5084,
    PrerunVoltage = 5097,
    PMT1 = 5086,
    PMT2 = 5088,
    PrerunTime = 5100,
    FlushTime = 1458,
    LowPressureTime1 = 1460,
    LowPressureTime2 = 1459,
    PMT3 = 5089,
    PMT4 = 5090,
    SleepTemperature = 1330,
    SleepTime = 1331,
    SleepAfterRun = 1089,
    OnEnter = 1461,
    OnP = 1462,
};
} // namespace runpar

/// The members of the run parameter page without its window: which form it shows, its range table
/// and the saved copy behind the values.
class CGeneralParState {
public:
    /// Picks the form, reads "MaxTmpr" (taken when it is at least 27), lowers the voltage limits
    /// to 15 kV on instrument type 2 and fills the range table from the limits as they stand.
    explicit CGeneralParState(int instrumentType);

    int GetForm() const { return m_nForm; }
    const CRangeTable& GetRanges() const { return m_ranges; }
    /// The range of `control`; 0 to 0 when it has none.
    CMinMaxPair GetRange(int control) const;

    void SaveValues();
    /// The saved copy back into the values (the form-3042 fields only on instrument type 2).
    void RestoreValues();
    /// PMT voltages and run temperature from the plate record; a 0 there keeps the saved value.
    void ApplyPlateValues(const CAttributes& plate);
    /// Lowest, highest, band low, band high and the set run temperature.
    void GetTemperatureRange(float& lowest, float& highest, float& low, float& high, float& set) const;

    CRunParameters m_values;
    CRunParameters m_saved;

private:
    int m_nInstrumentType;
    int m_nForm;
    CRangeTable m_ranges;
};

class CSleepParState {
public:
    /// Sleep time up to 72 hours, 168 on instrument type 2; sleep temperature 25 to 30.
    explicit CSleepParState(int instrumentType);
    const CRangeTable& GetRanges() const { return m_ranges; }
    CMinMaxPair GetRange(int control) const;
    void SaveValues() { m_saved = m_values; }
    void RestoreValues() { m_values = m_saved; }

    CSleepParameters m_values;
    CSleepParameters m_saved;

private:
    CRangeTable m_ranges;
};

/// A field's number as "sleep after this run" reads it: only "0123456789.," may appear (FALSE with
/// "Please enter a number" otherwise), and the number is what precedes the first comma or other
/// character that cannot continue it ("25,5" is 25, "" is 0).
BOOL ReadSleepNumber(const std::string& text, float& value, std::string& message);
/// The check of one field when "sleep after this run" is ticked; on failure `message` holds
/// "Please enter a number" or "Please enter a number between %.0f and %.0f".
BOOL CheckSleepField(const std::string& text, float lower, float upper, float& value, std::string& message);
