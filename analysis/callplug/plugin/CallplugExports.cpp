// CallplugExports.cpp -- the twenty plain functions a host binds by name to drive the base caller.
// The state lives in one module-level set of samples; the exports are called from one thread.
#include <callplug/PluginAbi.h>
#include <callplug/PluginSamples.h>

#include <type_traits>

using namespace callplug;

namespace {

// Forwards each host call to one shared PluginSamples object, so a call sees whatever state
// earlier calls left there. A host sizes the set and hands in a sample's channels, then may narrow
// the signal range or preset a peak width and matrix, runs procedures by index, and reads the
// results back. The setters and reports that need a sample's well look it up through withWell, and
// answer 0 or null, with zeroed outputs, when there is none. Nothing here locks, so calls must not
// overlap.
PluginSamples g_samples;

struct Procedure {
    const char* name;
    const char* abbreviation;
    const char* description;
};

// An entry's position is the number a host passes for it, and it agrees with the numbering in the
// well's class, where the band filter is 3, mobility-shift correction 4 and base calling 5.
// Reordering rows would therefore mislabel procedures. More rows than kNumProcedures fail to
// compile, while fewer would leave null names behind indices that pass the range check.
constexpr Procedure kProcedures[PluginSamples::kNumProcedures] = {
    {"&Baseline Subtraction", "BlnRm", "No parameters needed"},
    {"&Spectral Separation", "SpeSep", "Type 1 to use system SSM"},
    {"&Normalization", "Nmlz", "No parameters needed"},
    {"Band &Filter", "Filt", "No parameters needed"},
    {"&Mobility Shift Correction", "MobShft", "No parameters needed"},
    {"Base &Calling", "BsCall", "No parameters needed"},
};

// The one range check behind the three text exports: with six procedures, 0 to 5 give a row, -1
// and 6 give null.
const Procedure* procedure(int i)
{
    return i >= 0 && i < PluginSamples::kNumProcedures ? &kProcedures[i] : nullptr;
}

// Lets a host pass null for an output it does not want. T is deduced from both arguments, so they
// must match exactly, which is why a float output is zeroed with 0.0f and not 0.
template <class T>
void put(T* out, T value)
{
    if (out)
        *out = value;
}

} // namespace

// C linkage keeps the names unmangled so that a lookup by plain name finds them, and default
// visibility exports them even when the build hides symbols by default.
#define CALLPLUG_EXPORT extern "C" __attribute__((visibility("default")))

CALLPLUG_EXPORT const char* GetProgramName()
{
    return "ZQBaseCaller";
}

CALLPLUG_EXPORT const char* GetBaseCallerCod()
{
    return "M";
}

CALLPLUG_EXPORT float GetCodeVersion()
{
    return 3.0f;
}

CALLPLUG_EXPORT int GetNumOfProcedures()
{
    return PluginSamples::kNumProcedures;
}

CALLPLUG_EXPORT const char* GetProcedureName(int i)
{
    // An index outside the table yields a string literal instead of null. Either way the text has
    // static storage, so the host must not free it.
    const Procedure* p = procedure(i);
    return p ? p->name : "";
}

CALLPLUG_EXPORT const char* GetProcedureAbbreviation(int i)
{
    const Procedure* p = procedure(i);
    return p ? p->abbreviation : "";
}

CALLPLUG_EXPORT const char* GetProcedureDescription(int i)
{
    const Procedure* p = procedure(i);
    return p ? p->description : "";
}

CALLPLUG_EXPORT void SetNumSamples(int n)
{
    g_samples.reset(n);
}

CALLPLUG_EXPORT void SetRawData(int s, double** channels, int numChnls, int numScans, float rate,
                                const char* baseOrder)
{
    g_samples.setRawData(s, channels, numChnls, numScans, rate, baseOrder);
}

CALLPLUG_EXPORT int SetSignalRange(int s, int start, int end)
{
    return g_samples.setSignalRange(s, start, end);
}

CALLPLUG_EXPORT int SetApproxiamtePeakWidth(int s, int width)
{
    PluginSample* sample = g_samples.withWell(s);
    // A result of 0 means that no well took the width, so a host that passes 0 cannot tell the two
    // cases apart.
    if (!sample)
        return 0;
    sample->well->setApproxiamtePeakWidth(width);
    return width;
}

CALLPLUG_EXPORT void SetSpecSepMatrix(int s, const float* const* matrix)
{
    PluginSample* sample = g_samples.withWell(s);
    if (!sample || !matrix)
        return;
    const int n = sample->well->getNumChnls();
    // Every row pointer is checked before the well is touched, so a matrix with one null row
    // changes nothing. Row lengths cannot be checked here.
    for (int r = 0; r < n; ++r)
        if (!matrix[r])
            return;
    // The cast drops const from the row pointers only; the floats stay const.
    sample->well->setSystemSSM(const_cast<const float**>(matrix));
}

CALLPLUG_EXPORT void SetMobilShiftCurve(...) { }

CALLPLUG_EXPORT unsigned char ExecuteProcedure(int s, short p, int)
{
    return g_samples.execute(s, p);
}

CALLPLUG_EXPORT double** PeekProcessedTrace(int s, int* numScans, int* signalStart, int* signalEnd)
{
    PluginSample* sample = g_samples.withWell(s);
    if (!sample) {
        put(numScans, 0);
        put(signalStart, 0);
        put(signalEnd, 0);
        return nullptr;
    }
    const ZQCapSequen& well = *sample->well;
    put(numScans, well.getNumScans());
    put(signalStart, well.getSignalStartPnt());
    put(signalEnd, well.getSignalEndPnt());
    // No samples are copied: the host gets the well's own channel pointers, and the sample
    // remembers which ones it handed out.
    sample->peeked = well.getRawData();
    return sample->peeked;
}

CALLPLUG_EXPORT CalledBaseRecord* ReportSequence(int s, int* numBases, int* firstGood, int* lastGood,
                                                 float* quality)
{
    PluginSample* sample = g_samples.withWell(s);
    if (!sample) {
        put(numBases, 0);
        put(firstGood, 0);
        put(lastGood, 0);
        put(quality, 0.0f);
        return nullptr;
    }
    // The records returned below belong to the sample's report, and the next call for the same
    // sample clears them, so a host must copy or finish with them first.
    sample->report.clear();
    ZQBaseList& list = sample->well->getBaseList();
    put(numBases, list.getNumBases());
    put(firstGood, list.getFirstGoodIndex());
    put(lastGood, list.getLastGoodIndex());
    put(quality, sample->quality);
    sample->report.build(list, sample->baseOrder);
    return sample->report.data();
}

CALLPLUG_EXPORT float** ReportSpecSeparatnMatrixUsed(int s)
{
    PluginSample* sample = g_samples.withWell(s);
    // Null until the sample holds a used matrix; otherwise the row pointers belong to the sample
    // and are not the host's to free.
    return sample && sample->usedSSM ? sample->usedSSM->rows.data() : nullptr;
}

CALLPLUG_EXPORT void* ReportMobShiftUsed(...)
{
    return nullptr;
}

CALLPLUG_EXPORT int ReportSignalRangeForRawData(int s, int* start, int* end)
{
    PluginSample* sample = g_samples.withWell(s);
    const int a = sample ? sample->well->getRawSignalStartPnt() : 0;
    const int b = sample ? sample->well->getRawSignalEndPnt() : 0;
    put(start, a);
    put(end, b);
    // The end is both stored and returned, so a host may pass null for both outputs and still
    // learn it.
    return b;
}

CALLPLUG_EXPORT void CleanUp()
{
    // Pointers into a sample's report or matrix must not be used after this call.
    g_samples.clear();
}

// Each export has exactly the type a host binds it through.
static_assert(std::is_same_v<decltype(&GetProgramName), GetProgramNameFn>);
// A lookup by name carries no type, so a changed signature would still bind and then misread its
// arguments. These checks turn such a mismatch with the ABI header into a compile error; a new
// export needs its own line here.
static_assert(std::is_same_v<decltype(&GetBaseCallerCod), GetBaseCallerCodFn>);
static_assert(std::is_same_v<decltype(&GetCodeVersion), GetCodeVersionFn>);
static_assert(std::is_same_v<decltype(&GetNumOfProcedures), GetNumOfProceduresFn>);
static_assert(std::is_same_v<decltype(&GetProcedureName), GetProcedureNameFn>);
static_assert(std::is_same_v<decltype(&GetProcedureAbbreviation), GetProcedureAbbreviationFn>);
static_assert(std::is_same_v<decltype(&GetProcedureDescription), GetProcedureDescriptionFn>);
static_assert(std::is_same_v<decltype(&SetNumSamples), SetNumSamplesFn>);
static_assert(std::is_same_v<decltype(&SetRawData), SetRawDataFn>);
static_assert(std::is_same_v<decltype(&SetSignalRange), SetSignalRangeFn>);
static_assert(std::is_same_v<decltype(&SetApproxiamtePeakWidth), SetApproxiamtePeakWidthFn>);
static_assert(std::is_same_v<decltype(&SetSpecSepMatrix), SetSpecSepMatrixFn>);
static_assert(std::is_same_v<decltype(&SetMobilShiftCurve), SetMobilShiftCurveFn>);
static_assert(std::is_same_v<decltype(&ExecuteProcedure), ExecuteProcedureFn>);
static_assert(std::is_same_v<decltype(&PeekProcessedTrace), PeekProcessedTraceFn>);
static_assert(std::is_same_v<decltype(&ReportSequence), ReportSequenceFn>);
static_assert(std::is_same_v<decltype(&ReportSpecSeparatnMatrixUsed), ReportSpecSeparatnMatrixUsedFn>);
static_assert(std::is_same_v<decltype(&ReportMobShiftUsed), ReportMobShiftUsedFn>);
static_assert(std::is_same_v<decltype(&ReportSignalRangeForRawData), ReportSignalRangeForRawDataFn>);
static_assert(std::is_same_v<decltype(&CleanUp), CleanUpFn>);
