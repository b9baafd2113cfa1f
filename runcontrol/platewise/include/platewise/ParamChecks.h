// ParamChecks.h -- the checks of the plate parameter view's fields: one field's type, limits,
// label and application, the test of a text or a stored value against them, and the message.
#pragma once

#include <ui/Types.h>

#include <array>
#include <string>
#include <vector>

namespace platewise {

struct CInfo {
    enum { kInt = 0, kFloat = 1, kText = 2 };
    UINT m_nCtrlID = 0;
    float m_fMin = 0;
    int m_nType = kInt;
    BOOL m_bRequired = FALSE;
    UINT m_nLabelID = 0;
    /// The stored value (int, float or std::string by type); null: tested from the screen only.
    const void* m_pValue = nullptr;
    int m_nApplication = -1;
    float m_fMax = 0;
    const int* m_pMax = nullptr;
};

/// The outcome of one check.
enum CheckKind { kCheckPassed = 0, kCheckOutOfRange = 1, kCheckIllegal = 2 };

/// A control's text against the field.
CheckKind checkText(const CInfo& info, const std::string& text);
/// The stored value against the field.
CheckKind checkStored(const CInfo& info);
/// The message of a failed check; `label` is the label control's text as shown.
std::string outOfRangeMessage(const CInfo& info, const std::string& label, BOOL bIllegal);

/// The values the field checks point at.
struct CheckedValues {
    const float* injectionVoltage;
    const int* injectionTime;
    const float* runVoltage;
    const int* runTime;
    const float* intervalVoltage;
    const int* intervalTime;
    const int* pmt[4];
    const float* runTemperature;
    const int* numInjections;
    const int* maxInjections;
};
/// The six groups: one per page, then the Plate ID.
std::array<std::vector<CInfo>, 6> buildChecks(const CheckedValues& v, float injectionMax, float runMax,
                                              float intervalMax, float temperatureMax);

/// The value-range pane's limits of a numeric field: FALSE for a control without them. `bFloat`
/// tells which pair is meant.
BOOL rangeOf(UINT id, float injectionMax, float runMax, float intervalMax, float temperatureMax,
             int maxInjections, BOOL& bFloat, float& fMin, float& fMax, int& nMin, int& nMax);

} // namespace platewise
