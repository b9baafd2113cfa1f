// EventInOut.cpp -- the registry of protocol events and the events that start, abort, stop and
// end a step.
#include <tavikcore/Events.h>

#include <tavikcore/EngineStrings.h>
#include <tavikcore/MacrosAndApps.h>
#include <tavikcore/PelixLink.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <ledgrid/ItemListBaseBox.h>
#include <platewise/PlateCatalogBox.h>
#include <ui/StringTable.h>

#include <algorithm>

#include <cstring>

CTavikDoc* CEventInOut::ms_document = nullptr;
std::map<std::uint16_t, std::unique_ptr<CEventInOut>> CEventInOut::ms_events;
std::vector<std::unique_ptr<CEventInOut>> CEventInOut::ms_retired;
int CEventInOut::ms_nDepth = 0;
BOOL CEventInOut::ms_bCheck = FALSE;
BOOL CEventInOut::ms_bListing = FALSE;
BOOL CEventInOut::ms_bArraysChanged = FALSE;

void CEventInOut::RestoreCatalogAfterArraysChange()
{
    if (!ms_bArraysChanged)
        return;
    if (CItemListBaseBox* catalog = CItemListBaseBox::GetExistingBox(200))
        catalog->RestoreAllButtons(TRUE);
    ms_bArraysChanged = FALSE;
}

// A successor replaces its predecessor while the predecessor's member function is still on the
// stack; the predecessor is only retired here and freed when the outermost handler returns.
CEventInOut::Dispatch::Dispatch()
{
    ++ms_nDepth;
}

CEventInOut::Dispatch::~Dispatch()
{
    if (--ms_nDepth == 0)
        ms_retired.clear();
}

CEventInOut::CEventInOut(int kind, CEventInOut* predecessor)
{
    if (!predecessor)
        return;
    m_bRun = predecessor->m_bRun;
    m_nId = predecessor->m_nId;
    m_pPos = predecessor->m_pPos;
    m_pEnd = predecessor->m_pEnd;
    m_nProtocol = predecessor->m_nProtocol;
    m_nStep = predecessor->m_nStep;
    m_nParsed = predecessor->m_nParsed;
    m_nParsedBefore = predecessor->m_nParsedBefore;
    m_nKept = predecessor->m_nKept;
    m_nKeptBefore = predecessor->m_nKeptBefore;
    m_pNextPos = predecessor->m_pNextPos;
    m_nCommandsSent = predecessor->m_nCommandsSent;
    m_bLogged = predecessor->m_bLogged;
    std::memcpy(m_nLoopSave, predecessor->m_nLoopSave, sizeof m_nLoopSave);
    m_pLoopSavePos = predecessor->m_pLoopSavePos;
    m_nLoopIndex = predecessor->m_nLoopIndex;
    m_nLoopCount = predecessor->m_nLoopCount;
    m_bInLoop = predecessor->m_bInLoop;
    m_nKind = kind;
}

void CEventInOut::Register(int id)
{
    Dispatch guard;
    m_nId = id;
    auto& slot = ms_events[Key(id)];
    if (slot && slot.get() != this)
        ms_retired.push_back(std::move(slot));
    slot.reset(this);
}

CEventInOut* CEventInOut::FindEvent(int id)
{
    const auto it = ms_events.find(Key(id));
    return it == ms_events.end() ? nullptr : it->second.get();
}

void CEventInOut::DeleteEvent(CEventInOut* event)
{
    if (!event)
        return;
    Dispatch guard;
    const auto it = ms_events.find(Key(event->m_nId));
    if (it != ms_events.end() && it->second.get() == event) {
        ms_retired.push_back(std::move(it->second));
        ms_events.erase(it);
    }
}

void CEventInOut::DeleteAllEvents()
{
    Dispatch guard;
    for (int id : {kListingId, kCheckId, kRunId})
        DeleteEvent(FindEvent(id));
}

BOOL CEventInOut::DeliverCommandDone(int id)
{
    Dispatch guard;
    CEventInOut* event = FindEvent(id);
    return event ? event->OnCommandDone() : FALSE;
}

BOOL CEventInOut::DeliverError(int id, int errorId, int code, int extra)
{
    Dispatch guard;
    CEventInOut* event = FindEvent(id);
    return event ? event->OnError(errorId, code, extra) : FALSE;
}

BOOL CEventInOut::DeliverDataSetClosed(int id)
{
    Dispatch guard;
    CEventInOut* event = FindEvent(id);
    return event ? event->OnDataSetClosed() : FALSE;
}

// ---- CEventSend, CEventSendNew

CEventSend::CEventSend(int kind, CEventInOut* predecessor) : CEventOut(kind, predecessor)
{
    if (kind == kContinue) {
        m_pPos = m_pNextPos;
    } else if (kind == kRepeat) {
        m_nParsed = m_nParsedBefore;
        m_nKept = m_nKeptBefore;
    }
    Register(m_nId);
}

CEventSend::CEventSend(int id, int step, int mode, int protocol) : CEventOut(mode, nullptr)
{
    m_nKind = mode;
    m_bRun = id == kRunId;
    m_nStep = step;
    if (protocol < 0 && m_bRun && CTavikDoc::GetTaskView())
        protocol = CTavikDoc::GetTaskView()->TaskView().GetSelectedTask();
    m_nProtocol = mode == kSleepStart ? CMacrosAndApps::GetProtocolCount() : protocol;
    m_pPos = CMacrosAndApps::GetMacroStart(m_nProtocol, TRUE, step);
    m_pEnd = CMacrosAndApps::GetMacroEnd(m_nProtocol, TRUE, step);
    m_pNextPos = m_pPos;
    Register(id);
}

CEventSendNew* CEventSendNew::Create(int id, int step, int mode, int protocol)
{
    return new CEventSendNew(id, step, mode, protocol); // the registry owns it from here
}

std::string CEventSend::GetStepTitle() const
{
    if (m_nProtocol >= CMacrosAndApps::GetProtocolCount())
        return tavik::kStr51801;
    return CMacrosAndApps::GetProtocolTitle(m_nProtocol, TRUE);
}

// ---- CEventAbort, CEventStop

CEventAbort::CEventAbort(CEventInOut* predecessor) : CEventOut(kAbort, predecessor)
{
    m_pPos = CMacrosAndApps::GetMacroStart(m_nProtocol, FALSE, m_nStep);
    m_pEnd = CMacrosAndApps::GetMacroEnd(m_nProtocol, FALSE, m_nStep);
    m_pNextPos = m_pPos;
    m_nCommandsSent = 0;
    Register(m_nId);
}

BOOL CEventAbort::Start()
{
    Dispatch guard;
    ResetBlock();
    if (!m_pPos || !m_pEnd) {
        DeleteEvent(this);
        return FALSE;
    }
    if (m_bRun) {
        // A document without a link (the script alone) has no scan controller to stop.
        if (CPelixLink* link = CTavikDoc::GetLink(); link && !link->SendScl(tavik::kStr51820)) {
            // No scan controller takes the abort script (it is gone, or its instrument is): the
            // step ends without it, or the task would stay running with nothing left to end it.
            DeleteEvent(this);
            if (CTavikViews* views = CTavikDoc::GetTaskView())
                views->TaskView().PostStepStopped();
            return FALSE;
        }
        if (CTavikViews* views = CTavikDoc::GetTaskView()) {
            views->TaskView().EnableButton(1, FALSE);
            views->CommandOverride().SelectAllSteps();
        }
        if (ms_document) {
            ms_document->ClearInstructionOverride();
            ms_document->CloseRunMappings();
        }
        if (auto* box = dynamic_cast<CPlateCatalogBoxTavik*>(CItemListBaseBox::GetExistingBox(200)))
            box->SetRunningPlate("", "");
        if (CTavikViews* views = CTavikDoc::GetTaskView())
            views->CommandLog().AddAbortingLine();
        if (ms_document)
            ms_document->RefreshTitle();
    }
    if (!Execute(FALSE)) {
        DeleteEvent(this);
        return FALSE;
    }
    return TRUE;
}

BOOL CEventAbort::CheckSingleCommand()
{
    const char* next = m_pNextPos;
    while (next && next < m_pEnd && *next == '\0')
        ++next;
    return !(next && next < m_pEnd);
}

BOOL CEventAbort::OnCommandDone()
{
    Dispatch guard;
    if (!CheckSingleCommand())
        return CTavikDoc::ShowMessage((GetErrorContext() + tavik::kStr53077).c_str(), 0);
    if (m_bRun && CTavikDoc::GetTaskView() && !CheckInfoMessage(FALSE))
        return TRUE;
    return (new CEventDone(this, FALSE))->Start();
}

BOOL CEventAbort::OnInfoShown()
{
    Dispatch guard;
    CheckInfoMessage(TRUE);
    return (new CEventDone(this, FALSE))->Start();
}

BOOL CEventAbort::OnError(int errorId, int code, int extra)
{
    Dispatch guard;
    (void)errorId;
    (void)code;
    (void)extra;
    if (!CheckSingleCommand())
        return CTavikDoc::ShowMessage((GetErrorContext() + tavik::kStr53077).c_str(), 0);
    return (new CEventDone(this, FALSE))->Start();
}

std::string CEventAbort::GetStepTitle() const
{
    if (m_nProtocol >= CMacrosAndApps::GetProtocolCount())
        return std::string(tavik::kStr51818) + " " + tavik::kStr51801;
    return CMacrosAndApps::GetProtocolTitle(m_nProtocol, FALSE);
}

CEventStop::CEventStop(CEventInOut* predecessor, BOOL runAbort, const char* reason)
    : CEventAbort(predecessor), m_bRunAbort(runAbort), m_csReason(reason ? reason : tavik::kStr51404)
{ }

BOOL CEventStop::Start()
{
    Dispatch guard;
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (!m_bLogged) {
        m_bLogged = TRUE;
        if (m_bRun && views)
            views->TaskView().LogProtocolSent();
    }
    if (m_bRun && views) {
        views->ActivityLog().AddActivity(m_csReason);
        views->TaskView().EnableButton(1, FALSE);
    }
    if (!m_bRunAbort) {
        DeleteEvent(this);
        if (m_bRun && views)
            views->TaskView().PostStepStopped();
        return TRUE;
    }
    return CEventAbort::Start();
}

// ---- CEventDone

CEventDone::CEventDone(CEventInOut* predecessor, BOOL normalEnd)
    : CEventInOut(kDone, predecessor), m_bNormalEnd(normalEnd)
{
    Register(m_nId);
}

BOOL CEventDone::Start()
{
    Dispatch guard;
    std::fill(std::begin(m_nLoopSave), std::end(m_nLoopSave), 0);
    m_pLoopSavePos = nullptr;
    m_nLoopIndex = m_nLoopCount = 0;
    m_bInLoop = FALSE;
    if (!m_bRun && IsChecking()) {
        // A checked step's abort script is dry-run once; its own end finds the flag cleared. A
        // faulty abort script fails the check like a faulty step.
        EndCheck();
        return (new CEventAbort(this))->Start();
    }
    m_bAwaitingDataSet = m_bRun && AwaitsDataSet();
    if (m_bAwaitingDataSet)
        return TRUE;
    if (m_bRun)
        EndRun();
    DeleteEvent(this);
    return TRUE;
}

BOOL CEventDone::OnDataSetClosed()
{
    if (!m_bAwaitingDataSet)
        return FALSE;
    return Start();
}

BOOL CEventDone::EndWithoutDataSet(const char* reason)
{
    Dispatch guard;
    if (!m_bAwaitingDataSet)
        return FALSE;
    // Its files hold no closing header until a new scan controller recovers them: the run is not
    // finished, and the spooler and a waiting client must not take it as finished.
    m_bAwaitingDataSet = FALSE;
    m_bNormalEnd = FALSE;
    if (CTavikViews* views = CTavikDoc::GetTaskView())
        views->ActivityLog().AddActivity(reason);
    EndRun();
    DeleteEvent(this);
    return TRUE;
}
