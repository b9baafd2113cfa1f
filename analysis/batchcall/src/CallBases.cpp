// CallBases.cpp -- one sample through the current plug-in: raw traces in, processed traces, called
// bases, matrix and measurements out.
#include "HostEntries.h"

#include "batchcall/BaseCallerManager.h"
#include "batchcall/BatchContext.h"
#include "batchcall/CapSample.h"

#include <algorithm>
#include <cstdint>
#include <dlfcn.h>
#include <strings.h>

namespace batchcall {

namespace {

template <class Fn>
Fn Lookup(void* module, const char* name)
{
    return module ? reinterpret_cast<Fn>(::dlsym(module, name)) : nullptr;
}

// The rate a plug-in is given for a scan-rate code; a table value is single precision.
double ScanRate(std::int32_t code)
{
    switch (code) {
    case 0:
    case 2:
        return 1.76f;
    case 1:
        return 2.89f;
    case 3:
        return 3.52f;
    default:
        return 2.88;
    }
}

// What the host lends the plug-in for one sample: its copies of the raw traces, which the plug-in
// works on in place (channels first, the current last), and the scans it covers.
struct CallInput {
    std::array<std::vector<double>, 5> buffers;
    std::array<double*, 5> pointers{};
    int scans = 0;
};

void FreeCopies(CallInput& input)
{
    for (auto& b : input.buffers)
        std::vector<double>().swap(b);
}

// Asks for the annotation reports when the settings want them and the plug-in offers them; true
// when it was asked.
bool RequestAnnotation(void* module, const BaseCallerManager* m)
{
    auto setIfAnnotate = Lookup<SetIfAnnotateFn>(module, "SetIfAnnotate");
    if (!setIfAnnotate || !m || !m->annotate)
        return false;
    setIfAnnotate(1);
    return true;
}

// Gives the plug-in the sample: the raw traces, the rate, the base order, the signal range (for
// the system's caller, or when the caller named a start), the peak width and the dye matrix.
void HandOverRawTraces(void* module, const CRawTrace& raw, const CapSample& sample,
                       const float* const* matrix, int startArg, int endArg, CallInput& input)
{
    using namespace callplug;
    Lookup<SetNumSamplesFn>(module, "SetNumSamples")(1);

    const double rate = ScanRate(sample.record.scanRateCode);
    input.scans = static_cast<int>(raw.scanCount);
    const int end = endArg < 0 ? input.scans - 1 : std::min(endArg, input.scans - 1);
    const int start = startArg < 0 ? static_cast<int>(rate * 800.0) : std::min(startArg, end);
    for (std::size_t b = 0; b < 5; ++b) {
        input.buffers[b] = b < 4 ? raw.channels[b] : raw.current;
        input.buffers[b].resize(static_cast<std::size_t>(input.scans), 0.0);
        input.pointers[b] = input.buffers[b].data();
    }
    Lookup<SetRawDataFn>(module, "SetRawData")(0, input.pointers.data(), 4, input.scans,
                                               static_cast<float>(rate), sample.baseOrder.c_str());
    const char* program = Lookup<GetProgramNameFn>(module, "GetProgramName")();
    if ((program && ::strcasecmp(program, "ZQBaseCaller") == 0) || startArg > 0)
        Lookup<SetSignalRangeFn>(module, "SetSignalRange")(0, start, end);
    Lookup<SetApproxiamtePeakWidthFn>(module, "SetApproxiamtePeakWidth")(0, -1);
    Lookup<SetSpecSepMatrixFn>(module, "SetSpecSepMatrix")(0, matrix);
}

// How many procedures the plug-in has; one when it does not say.
int ProcedureCount(void* module)
{
    const auto numProcedures = Lookup<callplug::GetNumOfProceduresFn>(module, "GetNumOfProcedures");
    return numProcedures ? numProcedures() : 1;
}

// Runs the plug-in's `n` procedures up to `lastProcedure`. False, with the plug-in's problem text
// (or "Not available") as the sample's error, when one fails or there is none to run.
bool RunProcedures(void* module, int n, int lastProcedure, AnalysisRecord& analysis)
{
    using namespace callplug;
    const auto execute = Lookup<ExecuteProcedureFn>(module, "ExecuteProcedure");
    // With no procedure to run nothing was base-called.
    bool ran = false;
    for (int p = 0; p <= std::min(n - 1, lastProcedure); ++p) {
        ran = true;
        if (!execute(0, static_cast<short>(p), 0)) {
            const auto problem = Lookup<ReportProblemFn>(module, "ReportProblem");
            int code = 0;
            int procedure = 0;
            const char* text = problem ? problem(0, &code, &procedure) : nullptr;
            analysis.basecallError = text ? text : "Not available";
            return false;
        }
    }
    if (!ran)
        analysis.basecallError = "Not available";
    return ran;
}

// Copies the processed traces the plug-in reports into `trace` (negative values as 0) with the raw
// current beside them; false when the plug-in reports no sound range.
bool TakeProcessedTrace(void* module, const CallInput& input, const CRawTrace& raw, CapSample& sample)
{
    int peekScans = 0;
    int pStart = 0;
    int pEnd = 0;
    double** arrays =
        Lookup<callplug::PeekProcessedTraceFn>(module, "PeekProcessedTrace")(0, &peekScans, &pStart, &pEnd);
    if (pEnd < pStart || pStart < 0 || !arrays)
        return false;
    auto* trace = sample.currentProcessed
                      ? DYNAMIC_DOWNCAST_TO<CProcessedTrace>(sample.currentProcessed->trace.get())
                      : nullptr;
    if (!trace)
        return false;
    trace->processingStart = pStart;
    trace->processingEnd = pEnd;
    const std::size_t count = static_cast<std::size_t>(pEnd - pStart);
    trace->scanCount = static_cast<std::uint32_t>(count);
    trace->current.assign(count, 0.0);
    // Arrays that are the host's own buffers have a known length; nothing is read past it.
    const bool ours = arrays == input.pointers.data();
    for (int c = 0; c < 4; ++c) {
        trace->channels[c].assign(count, 0.0);
        for (std::size_t j = 0; j < count; ++j) {
            const std::size_t at = static_cast<std::size_t>(pStart) + j;
            const double v = ours && at >= static_cast<std::size_t>(input.scans) ? 0.0 : arrays[c][at];
            trace->channels[c][j] = v < 0.0 ? 0.0 : v;
        }
    }
    for (std::size_t j = 0; j < count; ++j) {
        const std::size_t at = static_cast<std::size_t>(pStart) + j;
        trace->current[j] = at < raw.current.size() ? raw.current[at] : raw.current.back();
    }
    return true;
}

// The called bases up to the end of the processed trace, their good region and quality; the first
// list taken is kept as the initial one.
void TakeCalledBases(void* module, CProcessedTrace& trace)
{
    CalledBaseList& bases = trace.calledBases;
    bases.Clear();
    int numBases = 0;
    int firstGood = 0;
    int lastGood = 0;
    float quality = 0;
    const callplug::CalledBaseRecord* records = Lookup<callplug::ReportSequenceFn>(module, "ReportSequence")(
        0, &numBases, &firstGood, &lastGood, &quality);
    if (!records)
        numBases = 0;
    if (firstGood < 0) {
        firstGood = 0;
        lastGood = numBases - 1;
    }
    for (int i = 0; i < numBases; ++i) {
        CalledBaseNode node(records[i]);
        if (node.Location() > trace.processingEnd) {
            lastGood = std::min(lastGood, i - 1);
            break;
        }
        node.record().confidence = records[i].confidence * 100.0f;
        bases.Append(node);
    }
    bases.goodFirst = firstGood;
    bases.goodLength = static_cast<std::int32_t>(
        std::clamp<std::int64_t>(std::int64_t{lastGood} - firstGood, INT32_MIN, INT32_MAX));
    bases.ConfineGoodRegion();
    bases.quality = quality * 100.0f;
    if (trace.initialCalledBases.count() == 0)
        trace.initialCalledBases.Assign(bases);
}

// The dye matrix the plug-in reports it used; none when it reports none.
void TakeUsedMatrix(void* module, CProcessedTrace& trace)
{
    using Fn = callplug::ReportSpecSeparatnMatrixUsedFn;
    float** used = Lookup<Fn>(module, "ReportSpecSeparatnMatrixUsed")(0);
    if (!used) {
        trace.usedMatrix.reset();
        return;
    }
    std::array<float, 16> copy{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            copy[static_cast<std::size_t>(4 * r + c)] = used[r][c];
    trace.usedMatrix = copy;
}

// The annotation reports the plug-in offers: signal to noise per zone, peak spacing, current fixes,
// the spectral separation's depth and quality, and the true start and stop of the raw data.
void TakeAnnotations(void* module, AnalysisRecord& a)
{
    if (auto sn = Lookup<ReportSignalToNoiseFn>(module, "ReportSignalToNoise")) {
        int* zones = nullptr;
        int* values = nullptr;
        const int z = sn(0, &zones, &values);
        a.zonesMeasured = z;
        for (int k = 0; zones && values && k < z; ++k) {
            a.zoneStartPoints.push_back(zones[2 * k]);
            a.zoneEndPoints.push_back(zones[2 * k + 1]);
            for (int c = 0; c < 4; ++c) {
                a.signal[c].push_back(values[8 * k + 2 * c]);
                a.noise[c].push_back(values[8 * k + 2 * c + 1]);
            }
        }
    }
    if (auto spacing = Lookup<ReportFWHMSpacingFn>(module, "ReportFWHMSpacing")) {
        float* fwhm = nullptr;
        int* gaps = nullptr;
        int* positions = nullptr;
        const int b = spacing(0, &fwhm, &gaps, &positions);
        a.spacingBasesMeasured = b;
        for (int k = 0; fwhm && gaps && positions && k < b; ++k) {
            a.spacingFwhm.push_back(fwhm[k]);
            a.spacingGaps.push_back(gaps[k]);
            a.spacingPositions.push_back(positions[k]);
        }
    }
    if (auto fix = Lookup<ReportNumCurrFixFn>(module, "ReportNumCurrFix"))
        a.currentFixAreas = fix(0);
    if (auto depth = Lookup<ReportSpecSepDepthFn>(module, "ReportSpecSepDepth"))
        a.specSepDepth = depth(0);
    if (auto qual = Lookup<ReportSpecSepQualFn>(module, "ReportSpecSepQual")) {
        float overall = 0;
        float q[4] = {};
        qual(0, &overall, q);
        a.specSepOverallQuality = overall;
        a.specSepQualityValues.insert(a.specSepQualityValues.end(), q, q + 4);
    }
    if (auto points = Lookup<ReportTrueStartStopPointsFn>(module, "ReportTrueStartStopPoints")) {
        int s = 0;
        int e = 0;
        points(0, &s, &e);
        a.startRawData = s;
        a.endRawData = e;
    }
}

// The signal range found in the raw data, taken after the annotations.
void TakeMeasurements(void* module, bool annotating, AnalysisRecord& a)
{
    int signalStart = a.startSignal;
    int signalEnd = a.endSignal;
    if (auto range = Lookup<callplug::ReportSignalRangeForRawDataFn>(module, "ReportSignalRangeForRawData"))
        range(0, &signalStart, &signalEnd);
    if (annotating)
        TakeAnnotations(module, a);
    a.startSignal = signalStart;
    a.endSignal = signalEnd;
}

} // namespace

int CapSample::CallBases(void* module, const float* const* matrix, int startArg, int endArg,
                         int lastProcedure)
{
    CRawTrace* rawTrace = raw ? DYNAMIC_DOWNCAST_TO<CRawTrace>(raw->trace.get()) : nullptr;
    if (!module || !rawTrace || rawTrace->channels[0].empty())
        return 0;
    BaseCallerManager* m = manager();
    const int procedures = ProcedureCount(module);
    const bool annotating = RequestAnnotation(module, m);
    CallInput input;
    HandOverRawTraces(module, *rawTrace, *this, matrix, startArg, endArg, input);

    const auto cleanUp = Lookup<callplug::CleanUpFn>(module, "CleanUp");
    auto fail = [&] {
        FreeCopies(input);
        if (cleanUp)
            cleanUp();
        return 0;
    };
    if (!RunProcedures(module, procedures, lastProcedure, record.analysis) ||
        !TakeProcessedTrace(module, input, *rawTrace, *this))
        return fail();
    auto& trace = *DYNAMIC_DOWNCAST_TO<CProcessedTrace>(currentProcessed->trace.get());
    TakeCalledBases(module, trace);
    TakeUsedMatrix(module, trace);
    TakeMeasurements(module, annotating, record.analysis);

    FreeCopies(input);
    if (!cleanUp)
        return 0;
    cleanUp();
    if (m && m->userGoodRegion)
        ApplyUserGoodRegion();
    return 1;
}

void CapSample::ApplyUserGoodRegion()
{
    auto* trace =
        currentProcessed ? DYNAMIC_DOWNCAST_TO<CProcessedTrace>(currentProcessed->trace.get()) : nullptr;
    BaseCallerManager* m = manager();
    if (!trace || !m)
        return;
    CalledBaseList& list = trace->calledBases;
    // A window of 0 bases would never close; it counts as one base.
    const int window = std::max(m->qualityWindow, 1);
    const float cutoff = static_cast<float>(m->userQualityCutoff);
    const int junk = m->allowedJunkPercent;
    const int last = list.count() - 1;
    if (last <= 0) {
        list.goodFirst = 0;
        list.goodLength = 0;
        return;
    }
    struct Stretch {
        int start, end, good;
    };
    std::vector<Stretch> stretches;
    int start = -1;
    int good = 0;
    int bad = 0;
    int examined = 0;
    for (int i = 0; i < last; ++i) {
        if (list.GetQuality(i) >= cutoff) {
            if (start == -1)
                start = i;
            ++good;
        } else {
            ++bad;
        }
        ++examined;
        if (examined % window == 0 || i == last - 1) {
            const int share = bad * 100 / (good + bad);
            if (share > junk) {
                if (i - window > start)
                    stretches.push_back({start, i - window, good});
                i = start != -1 && start > i - window ? start : i + 2;
                start = -1;
                good = bad = examined = 0;
            }
        }
    }
    if (good >= 1 && last > start)
        stretches.push_back({start, last, good});
    const Stretch* best = nullptr;
    for (const Stretch& s : stretches)
        if (s.good > (best ? best->good : 0))
            best = &s;
    list.goodFirst = best ? best->start : 0;
    list.goodLength = best ? best->end - best->start : 0;
}

} // namespace batchcall
