// MainFrameLink.cpp -- the frame as the window the scan controller link talks to: the link's
// posts (a scan packet, an inquiry answer, the scan controller's announcement, its end) arrive on
// the session's thread and are handled on the main thread, with the link paused meanwhile. A
// frame that falls behind finds the posts waiting together, the records that only brought new
// readings merged, rather than one queued call per record.
#include <tavikshell/MainFrame.h>

#include <tavikcore/PelixLinkState.h>
#include <tavikui/ShellStrings.h>
#include <tavikcore/TavikDoc.h>

#include <pktcodec/Pktcodec.h>
#include <platewise/PsdFile.h>
#include <ui/MessageBox.h>

#include <os/Clock.h>
#include <scanlink/ScanlinkSession.h>
#include <scanlink/Zqipc.h>

#include <algorithm>
#include <chrono>
#include <cstddef>
#include <cstring>
#include <optional>
#include <utility>

void CMainFrame::CScanWindow::Post(ScanlinkPost post)
{
    // The session's thread only queues; the frame handles the post on its own thread.
    if (m_posts.Add(std::move(post)))
        m_frame.CallAfter([this] { Turn(); });
}

void CMainFrame::CScanWindow::Turn()
{
    // Posts that arrive meanwhile get the next turn, so one turn ends however busy the scan
    // controller is. A post's message box may run that turn inside this one: it takes the posts
    // from the front, so they are still handled in their order.
    for (std::size_t n = m_posts.StartTurn(); n > 0; --n) {
        std::optional<ScanlinkPost> post = m_posts.Next();
        if (!post)
            break;
        m_frame.OnScanlinkPost(*post);
    }
}

void CMainFrame::createLink()
{
    m_pLink = std::make_unique<CPelixLinkState>(m_pDoc, this);
    CTavikDoc::SetLink(m_pLink.get());
    m_inquiryTimer.SetOwner(this, kInquiryTimerEvent);
    Bind(
        wxEVT_TIMER,
        [this](wxTimerEvent&) {
            if (m_pLink)
                m_pLink->OnInquiryTimer();
        },
        kInquiryTimerEvent);
}

void CMainFrame::ActivateLink()
{
    if (m_pLink && !m_bLinkRegistered) {
        m_bLinkRegistered = TRUE;
        ZQIPC_SendTaskHandle(&m_scanWindow);
    }
}

void CMainFrame::stopLink()
{
    if (m_bLinkRegistered)
        ZQIPC_Stop();
    m_bLinkRegistered = FALSE;
    m_inquiryTimer.Stop();
    if (CTavikDoc::GetLink() == m_pLink.get())
        CTavikDoc::SetLink(nullptr);
    m_pLink.reset();
}

void CMainFrame::CheckCapillaries(const CPktcodec& packet)
{
    if (!m_pDoc || !m_pDoc->m_bCapillaryCheckArmed || !packet.CapillariesNotFound())
        return;
    // Said once per run: the run goes on and the operator learns why its data may be poor.
    m_pDoc->m_bCapillaryCheckArmed = FALSE;
    ActivityLog().AddActivity(tavik::kStr53307);
    CPSDFileAddInjection::AsyncMessageBox(tavik::kStr53307, MB_SYSTEMMODAL | MB_ICONINFORMATION, 0);
}

void CMainFrame::StartInquiryTimer(int ms)
{
    const auto real = os::clock().toReal(std::chrono::milliseconds(ms));
    m_inquiryTimer.StartOnce(
        std::max(1, int(std::chrono::duration_cast<std::chrono::milliseconds>(real).count())));
}

void CMainFrame::OnScanlinkPost(const ScanlinkPost& post)
{
    if (!m_pLink)
        return;
    switch (post.message) {
    case kScanlinkPacketMessage:
        if (post.packet) {
            ZQIPC_Pause();
            m_pLink->OnScanPacket(post.packet->data());
            ZQIPC_Resume();
            if (m_pDoc && m_pDoc->m_bCapillaryCheckArmed) {
                // Read from a copy of the packet's size: a short post reads as zeros past its end.
                CPktcodec packet;
                std::memcpy(packet.GetDataPacket(), post.packet->data(),
                            std::min(post.packet->size(), CPktcodec::GetDataPacketSize()));
                CheckCapillaries(packet);
            }
        }
        break;
    case kScanlinkAnswerMessage:
        if (post.answer) {
            ZQIPC_Pause();
            m_pLink->OnInquiryAnswer(post.answer.get());
            ZQIPC_Resume();
        }
        break;
    case kScanlinkConnectedMessage:
        ZQIPC_RecvTaskHandle(&m_scanWindow);
        m_pLink->SendInquiry(0);
        break;
    case kScanlinkGoneMessage:
        // No protocol starts until a status answer says the scan controller runs again.
        m_pLink->OnPelixGone();
        break;
    default:
        break;
    }
}
