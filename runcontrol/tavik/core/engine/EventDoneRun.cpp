// EventDoneRun.cpp -- the end of a step on the run: the task view and the displays go back to
// idle, other programs learn that the step finished, and an injection hands its sample files to
// the base-calling spooler.
#include <tavikcore/BaseCallSpooler.h>
#include <tavikcore/EngineStrings.h>
#include <tavikcore/Events.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/PelixLink.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <ledgrid/ItemListBaseBox.h>
#include <os/NamedObjects.h>
#include <platewise/PlateCatalogBox.h>

namespace {

constexpr const char* kFinishedEvent = "Corvex Tavik Finished";
constexpr int kDoneId = 51603;
constexpr int kPlateCatalogBox = 200;
constexpr float kNoTemperature = -1000;

// Other programs wait on these; one that is not waiting has made none, and that is no error.
void pulseIfPresent(const std::string& name)
{
    os::NamedEvent event;
    if (event.open(name))
        event.pulse();
}

CPlateCatalogBoxTavik* plateCatalog()
{
    return dynamic_cast<CPlateCatalogBoxTavik*>(CItemListBaseBox::GetExistingBox(kPlateCatalogBox));
}

} // namespace

BOOL CEventDone::AwaitsDataSet() const
{
    // The script's last pause runs on the clock, the data set on the scans the instrument has
    // sent: a scan controller that falls behind still writes the sample files when the pause
    // ends, and a file handed on then (to the spooler, to a remote client) has no header yet.
    CTavikViews* views = CTavikDoc::GetTaskView();
    CPelixLink* link = CTavikDoc::GetLink();
    return m_bNormalEnd && views && link && m_nProtocol < CMacrosAndApps::GetProtocolCount() &&
           m_nProtocol == views->TaskView().GetInjectionTask() && link->IsAcquiring();
}

void CEventDone::EndRun()
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    CTavikDoc* document = ms_document;
    const bool sleep = m_nProtocol >= CMacrosAndApps::GetProtocolCount();
    const bool injection = views && !sleep && m_nProtocol == views->TaskView().GetInjectionTask();

    // The task view and the task list.
    if (views && m_bNormalEnd) {
        views->ActivityLog().AddActivity(tavik::ScanErrorText(kDoneId));
        if (sleep)
            views->TaskView().SetIdle(TRUE);
        if (!m_bLogged) {
            views->TaskView().SetActiveTask(sleep ? views->TaskView().GetStoreCapillariesTask()
                                                  : m_nProtocol);
            views->TaskView().LogProtocolSent();
        }
        views->TaskView().OnProtocolFinished();
    } else if (views) {
        views->TaskView().ResetToTask(sleep ? views->TaskView().GetNextTask() : m_nProtocol);
    }
    if (document)
        document->ClearInstructionOverride();
    if (views)
        views->CommandOverride().SelectAllSteps();
    if (document)
        document->RefreshTitle();

    // The client's notice of the step's end is raised before any waiter hears of it: a command
    // the client sends next then finds it there and drops it, instead of having it arrive later
    // as if it answered that command.
    if (views && views->RemoteControl().IsRemoteControl()) {
        views->RemoteControl().ReleaseRemoteWait();
        if (m_bNormalEnd)
            views->RemoteControl().RemoteCommandSucceeded();
    }

    if (m_bNormalEnd) {
        pulseIfPresent(kFinishedEvent);
        const std::string task = sleep ? std::string(tavik::kStr51801)
                                       : (views ? views->TaskView().GetTaskName(m_nProtocol) : std::string());
        if (!task.empty())
            pulseIfPresent(std::string(kFinishedEvent) + " " + task);
    }

    // A protocol that changed the installed arrays took the catalog's buttons away for the run.
    RestoreCatalogAfterArraysChange();

    bool sleepPosted = false;
    if (injection) {
        views->SampleDataView().ShowInstrumentStatus(nullptr, kNoTemperature);
        views->SampleDataView().ClearCapillarySelection();
        std::vector<std::string> paths;
        if (document) {
            document->SetAcquiring(FALSE, FALSE);
            document->CloseRunMappings();
        }
        if (CPelixLink* link = CTavikDoc::GetLink())
            link->SetScanDisplay(FALSE);
        if (document)
            document->CloseRunFiles(&paths);
        if (m_bNormalEnd) {
            if (views->TaskView().IsSleepOnTimeoutChecked()) {
                views->TaskView().PostSleepAfterRun();
                sleepPosted = true;
            }
            if (document)
                tavik::SubmitToSpooler(*document, paths);
        }
    }

    CPlateCatalogBoxTavik* catalog = plateCatalog();
    if (catalog)
        catalog->SetRunningPlate("", "");
    // The pages keep the run's values while Sleep After Run follows on directly.
    if (views && (sleep || (injection && !sleepPosted)))
        views->TaskView().ReloadParameters();

    if (document) {
        const BOOL started = document->m_bAcquisitionStarted;
        document->m_bAcquisitionStarted = FALSE;
        if (!started && !sleep && views) {
            views->BrickDisplay().ResetBrickDisplay(1, 1);
            views->SampleDataView().SetDisplayState(53000);
        }
    }
    if (views)
        views->TaskView().EnableParameterEditing(TRUE, TRUE);
    if (catalog)
        catalog->GetAttributesForUpdate()->csPlateID.clear();
}
