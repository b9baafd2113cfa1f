// PasswordDlg.h -- "Enter Password:", the run-control password asked before a scan controller
// error may be ignored and before a protocol step is overridden.
#pragma once

#include <ui/Dialog.h>

#include <string>

class CPasswordDlg : public CDialog {
public:
    enum { IDD = 177, IDC_PASSWORD = 1177 };

    explicit CPasswordDlg(wxWindow* parent = nullptr);
    /// The text entered; after IDOK the right password.
    std::string m_csPassword;

protected:
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;
    /// A wrong password is refused here: the field is emptied and the dialog stays.
    void OnOK() override;
};
