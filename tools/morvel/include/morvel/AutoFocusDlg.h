// AutoFocusDlg.h -- starts and stops the scan controller's automatic focusing, with its own
// parameters or with the ones typed here.
#pragma once

#include <morvel/MorvelDlg.h>
#include <morvel/ScannerSettings.h>

class CAutoFocusDlg : public CMorvelDlg {
public:
    CAutoFocusDlg(CMorvelDoc* doc, std::function<void()> closed);
    void LoadFromDoc() override;
    void StoreToDoc() override;
    /// Running follows the record's autofocus flag; the numbers typed are left alone.
    void RefreshFromStatus(const HOST_STATUS& record) override;
    /// Start/Stop: flips running and sends the line that starts or aborts the focusing.
    void OnStartStop();

protected:
    BOOL OnInitDialog() override;

private:
    void showAll();
    void showState();

    /// Only the autofocus part of it is this dialog's.
    morvel::ScannerSettings m_s;
};
