// CurrentMonitoringDlg.h -- the current of each of the 96 capillaries from every scan data packet,
// their total, the supply's output current, and how the scan line shows its channels.
#pragma once

#include <morvel/MorvelDlg.h>

#include <cstddef>
#include <span>

class CCurrentMonitoringDlg : public CMorvelDlg {
public:
    CCurrentMonitoringDlg(CMorvelDoc* doc, std::function<void()> closed);
    /// The supply's output current of the record.
    void RefreshFromStatus(const HOST_STATUS& record) override;
    /// An instrument record: a scan data packet's currents, total and number; others change nothing.
    void OnScanPacket(std::span<const std::byte> record);
    /// The channel boxes and the threshold from the document.
    void UpdateDisplay();
    /// The high voltage node dialog's "Current Degradation:" text.
    void ShowDegradation(const std::string& text);

protected:
    BOOL OnInitDialog() override;

private:
    int m_threshold = 4095;
};
