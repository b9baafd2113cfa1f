// SleepParDlg.h -- "Sleep Parameters": the sleep temperature and sleep time as a dialog of their
// own, apart from the workflow's sleep parameter page.
#pragma once

#include <ui/Dialog.h>

class CSleepParDlg : public CDialog {
public:
    enum { IDD = 204, IDC_TEMPERATURE = 1330, IDC_TIME = 1331 };

    explicit CSleepParDlg(wxWindow* parent = nullptr);

    float m_fSleepTemperature = 25; // degrees C, 25 to 44
    float m_fSleepTime = 12; // hours, 2 to 1000

protected:
    void DoDataExchange(CDataExchange* dx) override;
};
