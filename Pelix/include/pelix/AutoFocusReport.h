// AutoFocusReport.h -- the readable report of a successful autofocus run (log file) and the
// table of every capillary (dump file).
#pragma once

#include <pelix/FocusAnalysis.h>

#include <chrono>
#include <ctime>
#include <string>

class ZQDebug;

/// The long local date and time, "Tuesday, March 14, 1995, 12:41:29".
std::string LongDateTime(std::time_t when);

/// Writes the report of a run that ended at `final` steps and began at `started`; the caller holds
/// the analysis still. A file that is null is left out.
void WriteAutoFocusReport(const FocusAnalysis& analysis, int final,
                          std::chrono::steady_clock::time_point started, ZQDebug* log, ZQDebug* dump);
