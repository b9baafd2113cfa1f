// PelixLinkState.h -- the scan controller link of the run-control program: script names out with
// their tags, inquiry answers turned into results for the running protocol event, scan packets
// handed to the run document.
#pragma once

#include <tavikcore/PelixLink.h>

#include <scanlink/NodeErrors.h>

#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <vector>

class CTavikDoc;
class ScanlinkSession;

/// What the link asks of the windows and of the run document's intake; a program without them
/// (or a test) keeps the defaults.
class CPelixLinkHooks {
public:
    virtual ~CPelixLinkHooks() = default;
    /// The sample-data view shows the readings and the temperature.
    virtual void ShowInstrumentStatus(const int readings[4], float temperature)
    {
        (void)readings;
        (void)temperature;
    }
    /// The sample-data view is selecting capillaries: a scan is under way.
    virtual BOOL IsSelectingCapillaries() { return FALSE; }
    /// The warning settings still allow `text`, and the operator's No silences it for the run.
    virtual BOOL IsWarningShown(const std::string& text)
    {
        (void)text;
        return TRUE;
    }
    virtual void SuppressWarning(const std::string& text) { (void)text; }
    /// The run document takes a scan packet (current monitor, then the sample files).
    virtual void TakePacket(const void* packet) { (void)packet; }
    /// The remote-status object waits for the client action of the current command.
    virtual BOOL IsRemoteWaiting() { return FALSE; }
    /// Ends that wait as failed, or signals it as done.
    virtual void RemoteWaitFailed() { }
    virtual void RemoteWaitDone() { }
    /// The frame's timer that ends the inquiry's wait: OnInquiryTimer is called after `ms`.
    virtual void StartInquiryTimer(int ms) { (void)ms; }
};

class CPelixLinkState : public CPelixLink {
public:
    /// String ids of the link's messages and results.
    static constexpr int kDone = 51603, kNodeError = 51611, kUnknownError = 51618;
    static constexpr int kInquiryWaitMs = 1000;

    /// `session` null: the program's one session.
    explicit CPelixLinkState(CTavikDoc* owner, CPelixLinkHooks* hooks = nullptr,
                             ScanlinkSession* session = nullptr);
    ~CPelixLinkState() override;

    // The engine's view of the link.
    BOOL IsPelixRunning() override { return m_bPelixRunning; }
    BOOL IsAcquiring() override;
    BOOL SendScl(const char* name) override;
    BOOL SendRunTimeLine(const char* line) override;
    float GetTemperature() override { return m_fTemperature; }
    BOOL GetInfoMessage(std::string& text) override;
    void GetNodeError(int node, int code, std::string& text, std::vector<std::string>& lines) override;

    void SetAcquiring(BOOL acquiring);
    /// Message 0x466: the inquiry goes out once the frame's timer has run its second.
    void SendInquiry(std::uintptr_t unused);
    void OnInquiryTimer();
    /// Message 0x465, a host record.
    void OnInquiryAnswer(const void* answer);
    /// Message 0x464; always TRUE.
    BOOL OnScanPacket(const void* packet);
    /// The sample-data view (and the intake) switch whether packets reach the document.
    void SetScanDisplay(BOOL on) override { m_bScanDisplay = on; }
    /// Message 0x467: no start until an answer says the scan controller runs again, and a step
    /// that waited on it ends as failed.
    void OnPelixGone();
    static void DeliverResult(int id, int errorFlag, int node, int nodeCode);
    static void CompleteCommand() { DeliverResult(kDone, 0, -1, -1); }

    /// The string id of a scan controller error code; 51618 for a code without an entry.
    static int ErrorStringId(int code);

    BOOL m_bCommandPending = FALSE;
    BOOL m_bScanDisplay = FALSE;
    std::uint32_t m_dwTag = 0;
    std::string m_csInstrumentText;
    BOOL m_bFirstContact = TRUE;
    BOOL m_bPacketMessageShown = FALSE;

private:
    static int showMessage(const std::string& text, unsigned flags, int severity);

    CTavikDoc* m_pOwner;
    CPelixLinkHooks m_defaultHooks;
    CPelixLinkHooks* m_pHooks;
    ScanlinkSession* m_pSession;
    CNodeErrors m_nodeErrors;
    float m_fTemperature = 0;
    BOOL m_bPelixRunning = FALSE;
    BOOL m_bInquiryDue = FALSE;
    std::mutex m_lock;
    BOOL m_bAcquiring = FALSE;
    static inline CPelixLinkHooks* ms_hooks = nullptr;
};
