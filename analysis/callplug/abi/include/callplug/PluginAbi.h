// PluginAbi.h -- what crosses the boundary between a base-calling plug-in and its host: the two result
// records and the type of every export, for a host that binds the exports by name.
#pragma once

#include <cstddef>
#include <cstdint>

namespace callplug {

/// One peak of a called base, in the base's peak order. A trace code of 0..3 is a dye channel; 4 or
/// more marks an inserted base with no dye, whose record carries only its location (start point the
/// truncated location, end point that + 1, height, peak base and area 0).
struct PeakRecord {
    std::int32_t traceCode;
    float probability; ///< of this peak within its base
    std::int32_t startPnt;
    float locMinusSigma;
    float location; ///< scans, fractional
    float locPlusSigma;
    std::int32_t endPnt;
    float height;
    float peakBase; ///< the baseline level under the peak
    float area; ///< height x sigma x sqrt(2 pi)
};

/// One called base, in base order from the start of the read. The record never leaves the process,
/// so host and plug-in share this struct; its size follows the pointer width (48 bytes on x86-64).
struct CalledBaseRecord {
    char letter; ///< IUPAC code formed with the sample's base order; 'N' where none applies
    char unused[3]; ///< zeroed by the plug-in
    std::int32_t numPeaks; ///< length of peaks
    float confidence; ///< 0..1
    PeakRecord* peaks; ///< owned by the plug-in
    float probability[4]; ///< per dye channel; 0 where the base has no peak on the channel
    std::int32_t descriptor; ///< always 0 from this plug-in
};

// The peak record is plain 32-bit fields on every platform.
static_assert(sizeof(PeakRecord) == 40);
static_assert(offsetof(PeakRecord, probability) == 4);
static_assert(offsetof(PeakRecord, startPnt) == 8);
static_assert(offsetof(PeakRecord, location) == 16);
static_assert(offsetof(PeakRecord, endPnt) == 24);
static_assert(offsetof(PeakRecord, area) == 36);

static_assert(offsetof(CalledBaseRecord, numPeaks) == 4);
static_assert(offsetof(CalledBaseRecord, confidence) == 8);
static_assert(offsetof(CalledBaseRecord, peaks) == (sizeof(void*) == 8 ? 16 : 12));
static_assert(offsetof(CalledBaseRecord, probability) == offsetof(CalledBaseRecord, peaks) + sizeof(void*));
static_assert(offsetof(CalledBaseRecord, descriptor) == offsetof(CalledBaseRecord, probability) + 16);
static_assert(sizeof(void*) != 8 || sizeof(CalledBaseRecord) == 48);

// The exports, one type each, under the names a host looks up. s is a sample index; every string is
// zero-terminated and stays the plug-in's. A host may bind fewer; a plug-in that lacks one simply does
// not export it.
extern "C" {
using GetProgramNameFn = const char* (*)();
using GetBaseCallerCodFn = const char* (*)();
using GetCodeVersionFn = float (*)();
using GetNumOfProceduresFn = int (*)();
using GetProcedureNameFn = const char* (*)(int i);
using GetProcedureAbbreviationFn = const char* (*)(int i);
using GetProcedureDescriptionFn = const char* (*)(int i);
using SetNumSamplesFn = void (*)(int n);
/// channels: numChnls arrays of numScans doubles, the caller's, used in place; baseOrder: 4 letters.
using SetRawDataFn = void (*)(int s, double** channels, int numChnls, int numScans, float rate,
                              const char* baseOrder);
using SetSignalRangeFn = int (*)(int s, int start, int end);
using SetApproxiamtePeakWidthFn = int (*)(int s, int width);
/// matrix: numChnls row pointers of numChnls floats, copied.
using SetSpecSepMatrixFn = void (*)(int s, const float* const* matrix);
using SetMobilShiftCurveFn = void (*)(...);
/// 1 when procedure p ran and succeeded; reserved is passed as 0 and not read.
using ExecuteProcedureFn = unsigned char (*)(int s, short p, int reserved);
/// The caller's own channel arrays as the procedures left them.
using PeekProcessedTraceFn = double** (*)(int s, int* numScans, int* signalStart, int* signalEnd);
/// numBases records, valid until the next report for s, SetNumSamples or CleanUp.
using ReportSequenceFn = CalledBaseRecord* (*)(int s, int* numBases, int* firstGood, int* lastGood,
                                               float* quality);
/// Four rows of four floats, or null.
using ReportSpecSeparatnMatrixUsedFn = float** (*)(int s);
using ReportMobShiftUsedFn = void* (*)(...);
/// Returns *end.
using ReportSignalRangeForRawDataFn = int (*)(int s, int* start, int* end);
using CleanUpFn = void (*)();
}

} // namespace callplug
