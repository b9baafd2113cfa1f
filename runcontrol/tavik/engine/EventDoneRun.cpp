// EventDoneRun.cpp -- what the end of a step on the run tells other programs and does with the
// run's files.
#include <tavik/BaseCallSpooler.h>
#include <tavik/Events.h>
#include <tavik/PelixLink.h>
#include <tavik/TavikDoc.h>
#include <tavik/TavikViews.h>

#include <os/NamedObjects.h>

namespace {

constexpr const char* kFinishedEvent = "Corvex Tavik Finished";

// Other programs wait on these; one that is not waiting has made none, and that is no error.
void pulseIfPresent(const std::string& name)
{
    os::NamedEvent event;
    if (event.open(name))
        event.pulse();
}

} // namespace

void CEventDone::EndRun()
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    CTavikDoc* document = ms_document;
    if (m_bNormalEnd) {
        pulseIfPresent(kFinishedEvent);
        const std::string task = views ? views->GetTaskName(m_nProtocol) : std::string();
        if (!task.empty())
            pulseIfPresent(std::string(kFinishedEvent) + " " + task);
    }
    if (!document)
        return;
    if (views && m_nProtocol == views->GetInjectionTask()) {
        document->SetAcquiring(FALSE, FALSE);
        document->CloseRunMappings();
        if (CPelixLink* link = CTavikDoc::GetLink())
            link->SetScanDisplay(FALSE);
        std::vector<std::string> paths;
        document->CloseRunFiles(&paths);
        if (m_bNormalEnd)
            tavik::SubmitToSpooler(*document, paths);
    }
    const BOOL started = document->m_bAcquisitionStarted;
    document->m_bAcquisitionStarted = FALSE;
    if (!started && views) {
        views->ResetBrickDisplay(1, 1);
        views->SetDisplayState(53000);
    }
}
