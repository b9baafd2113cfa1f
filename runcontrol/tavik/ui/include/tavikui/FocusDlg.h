// FocusDlg.h -- "Focus": the focus offset in scan lines and the focus step, kept in section "Focus"
// of Preferences.ini; their product is the focus position a protocol line can ask for.
#pragma once

#include <ui/Dialog.h>

#include <string>

class CFocusDlg : public CDialog {
public:
    enum { IDD = 206, IDC_OFFSET = 1333, IDC_STOP = 3 };

    /// Reads "Step" (default 3) and "Focus Offset" (default 0) from `iniFile` (Preferences.ini of
    /// the data-system folder when empty).
    explicit CFocusDlg(int instrumentType, wxWindow* parent = nullptr, const std::string& iniFile = {});

    int GetFocusPosition() const;

    int m_nFocusOffset = 0;
    int m_nFocusStep = 3;
    /// While set, "&Stop" stands in for "&Cancel" and Escape does nothing.
    BOOL m_bFocusing = FALSE;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    void OnOK() override;
    void OnCancel() override;

private:
    int m_nInstrumentType;
    std::string m_strIniFile;
};
