// PelixLinkState.cpp -- the scan controller link: tags, inquiry answers, results and packets.
#include <tavikcore/PelixLinkState.h>

#include <tavikcore/Events.h>
#include <tavikcore/MessageBoxes.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <scanlink/ScanlinkSession.h>
#include <sclutil/SclUtil.h>
#include <ui/MessageBoxTypes.h>

#include <cstring>
#include <limits>

namespace {

// The scan controller's error codes and the string ids of their texts. Code 31 (a script under
// way) has no entry: it is never a result.
const std::map<int, int> kErrorIds = {
    {0, 51613},  {1, 51600},  {2, 51609},  {3, 51610},  {4, 51601},  {5, 51608},  {6, 51607},
    {7, 51611},  {8, 51614},  {9, 51615},  {10, 51616}, {11, 51617}, {12, 51618}, {13, 51619},
    {14, 51620}, {15, 51621}, {16, 51622}, {17, 51623}, {18, 51624}, {19, 51625}, {20, 51626},
    {21, 51627}, {22, 51628}, {23, 51629}, {24, 51630}, {25, 51631}, {26, 51632}, {27, 51633},
    {28, 51634}, {29, 51637}, {30, 51603}, {32, 51605}, {33, 51606},
};

constexpr int kRunningCode = 31;
constexpr unsigned kYesNoCancelWarning = 0x33;
constexpr const char* kSendFailed = "Failed to send command(s) to the Pelix";
constexpr const char* kInquiryFailed = "Fail sending Q_INQUIRY";
constexpr const char* kPelixNotRunning = "Pelix is not running.";
constexpr const char* kSeeAgain =
    "Do you want to see this message again? Select \"No\" to ignore it during this run.";

} // namespace

CPelixLinkState::CPelixLinkState(CTavikDoc* owner, CPelixLinkHooks* hooks, ScanlinkSession* session)
    : m_pOwner(owner), m_pHooks(hooks ? hooks : &m_defaultHooks),
      m_pSession(session ? session : &TheScanlink())
{
    ms_hooks = m_pHooks;
}

CPelixLinkState::~CPelixLinkState()
{
    if (ms_hooks == m_pHooks)
        ms_hooks = nullptr;
}

int CPelixLinkState::ErrorStringId(int code)
{
    auto found = kErrorIds.find(code);
    return found == kErrorIds.end() ? kUnknownError : found->second;
}

int CPelixLinkState::showMessage(const std::string& text, unsigned flags, int severity)
{
    if (CTavikViews* views = CTavikDoc::GetTaskView())
        return views->FrameMessages().ShowMessage(text, flags, severity);
    return tavik::MessageBoxes().Show(text, flags);
}

BOOL CPelixLinkState::IsAcquiring()
{
    std::lock_guard guard(m_lock);
    return m_bAcquiring;
}

void CPelixLinkState::SetAcquiring(BOOL acquiring)
{
    std::lock_guard guard(m_lock);
    m_bAcquiring = acquiring;
}

BOOL CPelixLinkState::SendScl(const char* name)
{
    // Tag 0 belongs to the senders of run-time lines; ours run from 1 and start again at 1.
    if (m_dwTag == std::numeric_limits<std::uint32_t>::max())
        m_dwTag = 0;
    ++m_dwTag;
    if (!m_pSession->DoSCLCommand(name, m_dwTag)) {
        showMessage(kSendFailed, 0, 1);
        return FALSE;
    }
    m_bCommandPending = TRUE;
    return TRUE;
}

BOOL CPelixLinkState::SendRunTimeLine(const char* line)
{
    // Neither the tag counter nor the pending flag move: the step's answer is still the one
    // awaited.
    return m_pSession->DoSCLCommand(line, 0) ? TRUE : FALSE;
}

BOOL CPelixLinkState::GetInfoMessage(std::string& text)
{
    return m_pSession->GetPelixInfoMessage(&text) ? TRUE : FALSE;
}

void CPelixLinkState::GetNodeError(int node, int code, std::string& text, std::vector<std::string>& lines)
{
    m_nodeErrors.GetString(node, static_cast<std::uint16_t>(code), &text, lines);
}

void CPelixLinkState::SendInquiry(std::uintptr_t)
{
    // The scan controller needs a moment after its announcement; the frame's timer gives it,
    // so the window keeps answering meanwhile.
    m_bInquiryDue = TRUE;
    m_pHooks->StartInquiryTimer(kInquiryWaitMs);
}

void CPelixLinkState::OnInquiryTimer()
{
    if (!m_bInquiryDue)
        return;
    m_bInquiryDue = FALSE;
    m_bPelixRunning = TRUE;
    if (!m_pSession->DoCAECommand1())
        showMessage(kInquiryFailed, 0, 1);
}

void CPelixLinkState::OnInquiryAnswer(const void* answer)
{
    int readings[4] = {};
    m_pSession->GetInstrumentParameters(answer, readings, &m_fTemperature, &m_csInstrumentText);
    if (m_bFirstContact) {
        std::string text;
        int error = 0;
        if (m_pSession->OnFirstConnectToPelix(&text, &error)) {
            m_bFirstContact = FALSE;
            if (!text.empty())
                showMessage(text, error ? MB_ICONERROR : MB_ICONINFORMATION, error ? 1 : 0);
        }
    }
    SetAcquiring(m_pSession->PelixAcquiringData());
    // An injection whose script ended before the data set closed ends now.
    if (!IsAcquiring())
        CEventInOut::DeliverDataSetClosed(CEventInOut::kRunId);
    if (!m_bCommandPending)
        return;
    m_pHooks->ShowInstrumentStatus(readings, m_fTemperature);
    if (m_pSession->GetCurTagID() != m_dwTag && !m_pSession->PelixDownOrReboot())
        return;
    int code = 0, error = 1, node = 0, nodeCode = 0;
    int running = m_pSession->GetCurErrorState(&code, &error, &node, &nodeCode, 0);
    if (code == 7 && node == 0 && nodeCode == 0)
        return;
    // A script still under way is no result; every other code without a text of its own is an
    // unknown error rather than an answer the step would wait for for ever.
    int id = code == kRunningCode ? -1 : ErrorStringId(code);
    if (running)
        m_bPelixRunning = TRUE;
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (m_pOwner && views && views->TaskView().GetRunningStep() >= 0 &&
        views->TaskView().GetRunningStep() == views->TaskView().GetInjectionTask())
        m_pOwner->SetAcquiring(IsAcquiring(), m_pSession->PelixPausing());
    if (id == -1 || (id != kDone && !error))
        return;
    m_bCommandPending = FALSE;
    DeliverResult(id, error, node, nodeCode);
}

void CPelixLinkState::OnPelixGone()
{
    m_bPelixRunning = FALSE;
    SetAcquiring(FALSE);
    // The scan controller that was to answer the step's script is gone, and a new one knows
    // nothing of it: the step would wait for ever. It ends here without its abort script, which
    // no scan controller could run, and the operator (or the controlling program) is told.
    m_bCommandPending = FALSE;
    CEventInOut* event = CEventInOut::FindEvent(CEventInOut::kRunId);
    // An injection whose script has ended waits only for its data set to close, which nothing
    // will close now: it ends as well.
    auto* done = dynamic_cast<CEventDone*>(event);
    if (done ? !done->IsAwaitingDataSet() : !dynamic_cast<CEventOut*>(event))
        return;
    CTavikViews* views = CTavikDoc::GetTaskView();
    CPelixLinkHooks* hooks = ms_hooks;
    if (views && views->RemoteControl().IsRemoteControl() && hooks && hooks->IsRemoteWaiting())
        hooks->RemoteWaitFailed();
    if (done)
        done->EndWithoutDataSet(kPelixNotRunning);
    else
        (new CEventStop(event, FALSE, kPelixNotRunning))->Start();
    showMessage(kPelixNotRunning, MB_OK | MB_ICONERROR, 1);
}

void CPelixLinkState::DeliverResult(int id, int errorFlag, int node, int nodeCode)
{
    if (id == -1)
        return;
    CEventInOut* event = CEventInOut::FindEvent(CEventInOut::kRunId);
    if (!event)
        return;
    CTavikViews* views = CTavikDoc::GetTaskView();
    CPelixLinkHooks* hooks = ms_hooks;
    bool remoteWait = views && views->RemoteControl().IsRemoteControl() && hooks &&
                      hooks->IsRemoteWaiting() && event->GetKind() != CEventInOut::kAbort;
    if (errorFlag) {
        if (remoteWait)
            hooks->RemoteWaitFailed();
        CEventInOut::DeliverError(CEventInOut::kRunId, id, node, nodeCode);
        return;
    }
    if (remoteWait) {
        hooks->RemoteWaitDone();
        return;
    }
    CEventInOut::DeliverCommandDone(CEventInOut::kRunId);
}

BOOL CPelixLinkState::OnScanPacket(const void* packet)
{
    if (!m_bScanDisplay || !packet)
        return TRUE;
    if (!m_bPacketMessageShown && m_pHooks->IsSelectingCapillaries()) {
        const char* text = ESCErrMsg(packet, nullptr);
        if (text && m_pHooks->IsWarningShown(text)) {
            m_bPacketMessageShown = TRUE;
            CTavikViews* views = CTavikDoc::GetTaskView();
            if (views && views->RemoteControl().IsRemoteControl()) {
                showMessage(text, 0, -1);
            } else if (showMessage(std::string(text) + "\n" + kSeeAgain, kYesNoCancelWarning, 1) == IDNO) {
                m_pHooks->SuppressWarning(text);
            }
            m_bPacketMessageShown = FALSE;
        }
    }
    m_pHooks->TakePacket(packet);
    return TRUE;
}
