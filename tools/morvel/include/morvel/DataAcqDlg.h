// DataAcqDlg.h -- starts and stops a data set recording and changes its length while it runs.
#pragma once

#include <morvel/MorvelDlg.h>

#include <string>

class CDataAcqDlg : public CMorvelDlg {
public:
    /// `frameAcquiring` is the main frame's acquiring flag, which the requests set and the
    /// enabling follows.
    CDataAcqDlg(CMorvelDoc* doc, std::function<void()> closed, bool* frameAcquiring);
    void LoadFromDoc() override;
    /// Stores nothing when the prefix or the period in their fields is refused.
    void StoreToDoc() override;
    /// Acquiring follows the record's host state.
    void RefreshFromStatus(const HOST_STATUS& record) override;
    bool IsColoredCtrl(int) const override { return false; }

    enum class Action { Start, Stop, PeriodUpdate };
    void SendAcquisitionRequest(Action action);

protected:
    BOOL OnInitDialog() override;

private:
    void applyEnabling();
    void onStartStop();
    bool anyData() const { return m_current || m_esd || m_cdError || m_raw; }

    bool* m_frameAcquiring;
    bool m_acquiring = false;
    std::string m_prefix;
    int m_period = 10;
    int m_units = 1;
    int m_current = 0;
    int m_esd = 0;
    int m_cdError = 0;
    int m_raw = 0;
    int m_updateAmount = 1;
    int m_direction = 0;
};
