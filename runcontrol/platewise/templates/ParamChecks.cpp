// ParamChecks.cpp -- field checks of the plate parameter view, without the window.
#include <platewise/ParamChecks.h>

#include <os/Numbers.h>

#include <algorithm>
#include <cfloat>
#include <cstdlib>
#include <strings.h>

namespace platewise {

namespace {

// Checks plate parameters against their limits, as typed text or as stored values, and builds the
// table of those limits. checkText and checkStored choose a checker by the entry's type, and the
// checkers leave the verdict to judge, so both routes share one set of range rules. buildChecks
// supplies the entries and outOfRangeMessage words a failure. rangeOf repeats the numeric limits
// by control ID, so a limit changed in one table has to be changed in the other.
constexpr float kUnlimited = FLT_MAX;

// An empty text passes, having no character outside the set; checkText then reads it as 0 and
// judge decides whether a blank field is allowed.
bool onlyOf(const std::string& text, const char* allowed)
{
    return text.find_first_not_of(allowed) == std::string::npos;
}

// Illegal characters win over everything else. An empty value outside the range passes when the
// entry is optional: 0 for a range of 500 to 900 is accepted there, while a required entry reports
// it out of range.
CheckKind judge(bool illegal, bool empty, bool inRange, const CInfo& info)
{
    if (illegal)
        return kCheckIllegal;
    if (inRange || (empty && !info.m_bRequired))
        return kCheckPassed;
    return kCheckOutOfRange;
}

// A limit behind m_pMax wins over m_fMax and is read at the time of the check, so it follows later
// changes of that variable.
float upperLimit(const CInfo& info)
{
    return info.m_pMax ? float(*info.m_pMax) : info.m_fMax;
}

CheckKind checkInt(const CInfo& info, int value, bool illegal)
{
    // The limits are kept as floats and cut to whole numbers here. A value of 0 counts as an empty
    // field.
    const int min = int(info.m_fMin);
    const int max = info.m_pMax ? *info.m_pMax : int(info.m_fMax);
    // An upper limit not above the lower one is no limit (an unset maximum is -1).
    const bool in = value >= min && (max <= min || value <= max);
    return judge(illegal, value == 0, in, info);
}

CheckKind checkFloat(const CInfo& info, float value, bool illegal)
{
    // Unlike in checkInt, the upper limit applies even when it lies below the lower one.
    const bool in = value >= info.m_fMin && value <= upperLimit(info);
    return judge(illegal, value == 0.0f, in, info);
}

CheckKind checkString(const CInfo& info, const std::string& text)
{
    // The length is counted in bytes. kUnlimited lies far above 2147483648, so entries using it
    // skip the upper test.
    const double length = double(text.size());
    const bool in =
        length >= double(info.m_fMin) && (double(info.m_fMax) >= 2147483648.0 || length <= info.m_fMax);
    return judge(false, text.empty(), in, info);
}

} // namespace

// The character test covers the whole text because atoi and atof stop quietly at the first
// character they cannot use. Exponents are refused: "1e3" contains an "e", which is not in the
// allowed set.
CheckKind checkText(const CInfo& info, const std::string& text)
{
    switch (info.m_nType) {
    case CInfo::kInt:
        return checkInt(info, std::atoi(text.c_str()), !onlyOf(text, "+-0123456789"));
    case CInfo::kFloat:
        return checkFloat(info, float(std::atof(text.c_str())), !onlyOf(text, "+-0123456789."));
    default:
        return checkString(info, text);
    }
}

CheckKind checkStored(const CInfo& info)
{
    // Entries built without a value pointer, such as the text entries of buildChecks, have nothing
    // stored to test. Otherwise m_pValue must point to the type that m_nType names, since the
    // casts below cannot verify it.
    if (!info.m_pValue)
        return kCheckPassed;
    switch (info.m_nType) {
    case CInfo::kInt:
        return checkInt(info, *static_cast<const int*>(info.m_pValue), false);
    case CInfo::kFloat:
        return checkFloat(info, *static_cast<const float*>(info.m_pValue), false);
    default:
        return checkString(info, *static_cast<const std::string*>(info.m_pValue));
    }
}

std::string outOfRangeMessage(const CInfo& info, const std::string& shown, BOOL bIllegal)
{
    // Drops the colon and the mnemonic mark of a dialog label: "&Run Voltage:" becomes "Run
    // Voltage".
    std::string label;
    for (char c : shown)
        if (c != ':' && c != '&')
            label += c;
    if (info.m_nType == CInfo::kText) {
        const bool unlimited = double(info.m_fMax) >= 2147483648.0;
        if (info.m_fMin == 1.0f && unlimited)
            return "You have to specify " + label;
        // With no upper limit and a minimum other than 1 there is nothing to say, and the caller
        // gets an empty text.
        if (unlimited)
            return {};
        // Avoids a doubled word: "Sample Name" is used as it stands, while "Operator" becomes
        // "Operator's name".
        const bool endsInName =
            label.size() >= 4 && ::strcasecmp(label.c_str() + label.size() - 4, "name") == 0;
        return label + (endsInName ? "" : "'s name") +
               os::format(" length cannot exceed %d characters.", int(info.m_fMax));
    }
    const std::string range =
        info.m_nType == CInfo::kInt
            ? os::format("%d and %d", int(info.m_fMin), info.m_pMax ? *info.m_pMax : int(info.m_fMax))
            : os::format("%.2f and %.2f", double(info.m_fMin), double(upperLimit(info)));
    return label + (bIllegal ? " contains illegal characters." : " is out of range.") +
           "\nPlease enter a number between " + range;
}

std::array<std::vector<CInfo>, 6> buildChecks(const CheckedValues& v, float injectionMax, float runMax,
                                              float intervalMax, float temperatureMax)
{
    // Entries start as required and with application -1. They keep the address of a value, not a
    // copy, so the variables must outlive the table.
    auto entry = [](UINT id, int type, float min, float max, UINT label, const void* value, int app = -1,
                    const int* pMax = nullptr) {
        CInfo i;
        i.m_nCtrlID = id;
        i.m_nType = type;
        i.m_fMin = min;
        i.m_fMax = max;
        i.m_nLabelID = label;
        i.m_pValue = value;
        i.m_nApplication = app;
        i.m_pMax = pMax;
        i.m_bRequired = TRUE;
        return i;
    };
    using I = CInfo;
    // The array index is the group number; groups 2 and 4 stay empty.
    std::array<std::vector<CInfo>, 6> g;
    g[0] = {entry(50245, I::kFloat, 1.0f, injectionMax, 50260, v.injectionVoltage),
            entry(50247, I::kInt, 1, 600, 50265, v.injectionTime),
            entry(50246, I::kFloat, 1.0f, runMax, 50263, v.runVoltage),
            entry(50248, I::kInt, 1, 720, 50261, v.runTime),
            entry(50339, I::kFloat, 1.0f, intervalMax, 50343, v.intervalVoltage, 2),
            entry(50340, I::kInt, 1, 1800, 50344, v.intervalTime, 2)};
    g[1] = {entry(50301, I::kText, 1.0f, kUnlimited, 50322, nullptr)};
    g[3] = {entry(50226, I::kInt, 500, 900, 50315, v.pmt[0]),
            entry(50227, I::kInt, 500, 900, 50316, v.pmt[1]),
            entry(50306, I::kInt, 500, 900, 50350, v.pmt[2]),
            entry(50307, I::kInt, 500, 900, 50351, v.pmt[3]),
            entry(50228, I::kFloat, 27.0f, temperatureMax, 50283, v.runTemperature),
            entry(50346, I::kInt, 1, 0, 50345, v.numInjections, 2, v.maxInjections)};
    // Group 3 may be left blank: a PMT value of 0 passes, but 450 is still below its minimum of
    // 500.
    for (CInfo& i : g[3])
        i.m_bRequired = FALSE;
    g[5] = {entry(50251, I::kText, 1.0f, kUnlimited, 50323, nullptr)};
    return g;
}

BOOL rangeOf(UINT id, float injectionMax, float runMax, float intervalMax, float temperatureMax,
             int maxInjections, BOOL& bFloat, float& fMin, float& fMax, int& nMin, int& nMax)
{
    // bFloat tells the caller which pair of outputs was filled; the other pair is left untouched.
    // For an unknown ID the result is FALSE and neither pair is set.
    bFloat = FALSE;
    switch (id) {
    case 50245:
        bFloat = TRUE, fMin = 1.0f, fMax = injectionMax;
        return TRUE;
    case 50246:
        bFloat = TRUE, fMin = 1.0f, fMax = runMax;
        return TRUE;
    case 50339:
        bFloat = TRUE, fMin = 1.0f, fMax = intervalMax;
        return TRUE;
    case 50228:
        bFloat = TRUE, fMin = 27.0f, fMax = temperatureMax;
        return TRUE;
    case 50247:
        nMin = 1, nMax = 600;
        return TRUE;
    case 50248:
        nMin = 1, nMax = 720;
        return TRUE;
    case 50340:
        nMin = 1, nMax = 1800;
        return TRUE;
    case 50346:
        nMin = 1, nMax = maxInjections;
        return TRUE;
    case 50226:
    case 50227:
    case 50306:
    case 50307:
        nMin = 500, nMax = 900;
        return TRUE;
    default:
        return FALSE;
    }
}

} // namespace platewise
