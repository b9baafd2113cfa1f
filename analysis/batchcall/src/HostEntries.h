// HostEntries.h -- the optional entries a host asks other plug-ins for: annotation reports and the
// problem text. The system's own plug-in exports none of them; their shapes are the host's.
#pragma once

#include <callplug/PluginAbi.h>

namespace batchcall {

extern "C" {
using SetIfAnnotateFn = void (*)(int annotate);
/// The text of the problem that stopped the last procedure; the two outputs are not used.
using ReportProblemFn = const char* (*)(int s, int* code, int* procedure);
/// Zone count; *zones: 2 ints per zone (start, end); *values: 8 ints per zone (signal and noise of
/// channels 1 to 4, in turn).
using ReportSignalToNoiseFn = int (*)(int s, int** zones, int** values);
/// Count of bases measured, with that many FWHM values, gaps and positions.
using ReportFWHMSpacingFn = int (*)(int s, float** fwhm, int** gaps, int** positions);
using ReportNumCurrFixFn = int (*)(int s);
using ReportSpecSepDepthFn = int (*)(int s);
using ReportSpecSepQualFn = int (*)(int s, float* overall, float* quality4);
using ReportTrueStartStopPointsFn = int (*)(int s, int* start, int* end);
}

} // namespace batchcall
