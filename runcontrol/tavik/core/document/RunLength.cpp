// RunLength.cpp -- a run-length change during the run: the limits, the plate, and the two lines
// that tell the scan controller.
#include <tavikcore/PelixLink.h>
#include <tavikcore/RunTimePanes.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <platewise/PlateSettings.h>

#include <string>
#include <vector>

namespace {

constexpr const char* kRunOver = "Run is not in progress any more.";
constexpr const char* kBeforeMainPause =
    "The Run Time can be modified only after reaching the main 'pause' command.";

} // namespace

int CTavikDoc::ChangeRunLength(int addedMinutes, int currentRunTime, long long elapsedSeconds, BOOL running,
                               BOOL mainPauseReached)
{
    const CRunLengthChange change = ComputeRunLengthChange(currentRunTime, addedMinutes, elapsedSeconds,
                                                           CPlateParamSettings::GetMaxRunTime());
    if (change.nDelta == 0)
        return -1;
    if (!running) {
        ShowMessage(kRunOver, MB_OK);
        return -1;
    }
    if (!mainPauseReached) {
        ShowMessage(kBeforeMainPause, MB_OK);
        return -1;
    }
    if (ms_views) {
        ms_views->PlateEditing().SetCurrentPlateRunTime(change.nNewRunTime);
        ms_views->TaskView().RefreshStepListing();
    }
    const std::vector<std::string> lines = {RunLengthCommand(change.nDelta),
                                            PauseCommand(change.nNewRunTime, elapsedSeconds)};
    if (ms_link) {
        // Tag 0: the step still waits for the answer to its own script. A refused line does not
        // keep the other back; the display already shows the new time.
        for (const std::string& line : lines) {
            if (!ms_link->SendRunTimeLine(line.c_str()))
                ShowMessage(("Failed to send command\n'" + line + "'\n to the Pelix").c_str(),
                            MB_ICONEXCLAMATION);
        }
    }
    WriteSclFile(FALSE, lines);
    return change.nNewRunTime;
}
