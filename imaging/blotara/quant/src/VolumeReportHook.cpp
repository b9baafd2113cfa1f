// VolumeReportHook.cpp -- the installed volume report run.
#include "quant/VolumeReportHook.h"

#include <utility>

namespace {
// A local static is built on first use, so a runner can be installed even during static
// initialisation.
VolumeReportRunner& installed()
{
    static VolumeReportRunner runner;
    return runner;
}
} // namespace

VolumeReportRunner setVolumeReportRunner(VolumeReportRunner runner)
{
    // After the swap the parameter holds the former runner, which the caller can reinstall later.
    std::swap(installed(), runner);
    return runner;
}

int requestVolumeReport(MDrawObjectMgr* manager, const std::vector<std::string>& names, int display,
                        int print)
{
    const VolumeReportRunner& runner = installed();
    return runner ? runner(manager, names, display, print) : 0;
}
