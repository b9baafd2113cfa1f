// SpotFinderRun.cpp -- the search over the chosen rectangles and what follows it.
#include "quant/SpotFinderRun.h"

#include "quant/QntSpotFinder.h"
#include "quant/SpotFinderParameters.h"
#include "quant/VolumeReport.h"

#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <ui/MessageBox.h>

namespace spotfinder {

// Searches each named rectangle for spots, gathers the names of the objects selected after each
// search, and runs the volume report on them. An empty list or a failed object check refuses the
// run before any search. If a search fails or is aborted, the user is asked whether to report
// anyway, unless nothing at all was found.
RunOutcome runSpotFinder(MDrawObjectMgr& manager, QntCoordinator* coordinator,
                         const std::vector<std::string>& names, const CVQParameters& parameters,
                         const CBgCorrectionSettings& background, int display, int print)
{
    if (names.empty())
        return RunOutcome::Refused;
    QntSpotFinder finder(coordinator);
    if (!finder.checkObjects(names, &manager))
        return RunOutcome::Refused;
    finder.setParameters(parameters);
    finder.setBackground(background);

    // An abort sets someFailed but leaves everyFound true, so it leads to the question and not to
    // the message that no spots were found.
    bool everyFound = true;
    bool someFailed = false;
    std::vector<std::string> reportNames;
    for (std::size_t i = 0; i < names.size(); ++i) {
        MDrawObject* object = manager.getObjectByName(names[i]);
        // Names that are gone or of another type are skipped without counting as failures.
        if (!object || object->getType() != 1002)
            continue;
        finder.setProgress(static_cast<double>(i + 1) / static_cast<double>(names.size()));
        int found = 0;
        // The list holds the spots' only references once their regions carry none; freeing it
        // frees them.
        if (std::unique_ptr<VBlobList> spots = finder.findSpots(object, found)) {
            spots->deleteAll();
        } else {
            someFailed = true;
            if (finder.aborted())
                break;
            everyFound = false;
        }
        for (MDrawObject* selected : manager.getSelectedObjects())
            reportNames.push_back(selected->getName());
    }

    if (!everyFound && reportNames.empty()) {
        AfxMessageBox(kNoSpotsFound, MB_OK | MB_ICONINFORMATION);
        return RunOutcome::NoSpots;
    }
    if (!everyFound || someFailed) {
        const char* question = names.size() == 1 ? kOneFailed : kSomeFailed;
        if (AfxMessageBox(question, MB_YESNO | MB_ICONQUESTION) == IDNO)
            return RunOutcome::Declined;
    }
    RunVolumeReport(&manager, reportNames, display, print);
    return RunOutcome::Reported;
}

} // namespace spotfinder
