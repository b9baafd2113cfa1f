// quant/VolumeReportHook.h -- how the spot finder reaches the volume report: the program installs
// the report run (quantify the named objects, then display and/or print their results), so the
// spot finder depends on no report window.
#pragma once

#include <functional>
#include <string>
#include <vector>

class MDrawObjectMgr;

/// Reports the named objects of `manager`; answers 1 when a report was made, 0 otherwise.
using VolumeReportRunner = std::function<int(MDrawObjectMgr* manager, const std::vector<std::string>& names,
                                             int display, int print)>;

/// Installs the report run (an empty one removes it) and returns the one installed before.
VolumeReportRunner setVolumeReportRunner(VolumeReportRunner runner);
/// Runs the installed report; 0 without one.
int requestVolumeReport(MDrawObjectMgr* manager, const std::vector<std::string>& names, int display,
                        int print);
