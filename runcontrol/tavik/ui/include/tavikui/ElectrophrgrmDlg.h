// ElectrophrgrmDlg.h -- "Electropherogram Attributes": the intensity range of the electropherogram
// graph, autoscale or a fixed minimum and maximum, kept in Preferences.ini.
#pragma once

#include <tavikcore/ElectropherogramRange.h>

#include <ui/Dialog.h>

#include <string>

class CElectrophrgrmDlg : public CDialog {
public:
    enum { IDD = 207, IDC_MAXIMUM = 1342, IDC_MINIMUM = 1343, IDC_AUTOSCALE = 1344 };

    /// Loads the range from `iniFile` (the defaults when it has none).
    explicit CElectrophrgrmDlg(std::string iniFile, wxWindow* parent = nullptr);

    const CElectropherogramRange& GetRange() const { return m_range; }

    /// The check box was clicked.
    void OnAutoscale();

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;

private:
    /// The two edits enabled, or disabled and empty.
    void enableEdits(BOOL enable);

    std::string m_iniFile;
    CElectropherogramRange m_range;
    int m_nMaxWork = 0, m_nMinWork = 0;
    int m_bAutoscaleCheck = 1;
    BOOL m_bAccepted = TRUE;
    BOOL m_bJustToggled = FALSE;
};
