// TavikLinkHooks.h -- the scan controller link's hooks as the run document answers them: scan
// packets go to the document's intake, instrument readings and the capillary-selection state to
// the sample-data view, packet warnings through the operator's warning settings.
#pragma once

#include <tavikcore/PelixLinkState.h>
#include <tavikcore/WarningMsgDlg.h>

class CTavikDoc;

/// The main frame derives from it for the inquiry timer and the remote status, which are its own.
class CTavikLinkHooks : public CPelixLinkHooks {
public:
    explicit CTavikLinkHooks(CTavikDoc* document);

    void ShowInstrumentStatus(const int readings[4], float temperature) override;
    BOOL IsSelectingCapillaries() override;
    BOOL IsWarningShown(const std::string& text) override;
    void SuppressWarning(const std::string& text) override;
    /// `packet` is a whole scan packet buffer, CPktcodec::GetDataPacketSize() bytes, as the
    /// Scanlink session posts it: first the current monitor, then the sample files.
    void TakePacket(const void* packet) override;

    /// The operator's settings and the texts silenced for this run.
    CWarningMsgDlg& GetWarningSettings() { return m_warnings; }

private:
    CTavikDoc* m_pDocument;
    CWarningMsgDlg m_warnings;
};
