// AutomationMsgDlg.h -- the notice shown under remote control while a message waits for the
// controlling program's answer: the operator is asked to answer there, not here.
#pragma once

#include <ui/Dialog.h>

#include <string>

class CAutomationMsgDlg : public CDialog {
public:
    enum { IDD = 215, IDC_MESSAGE = 1364 };
    explicit CAutomationMsgDlg(wxWindow* parent = nullptr);

    /// Keeps `text` on one line: newlines and character 16 become blanks. Null keeps the text.
    void SetText(const char* text);
    const std::string& GetText() const { return m_csText; }
    /// The text as the dialog shows it: the replacements of SetText.
    static std::string OneLine(std::string text);

protected:
    BOOL OnInitDialog() override;
    void OnShowWindow(BOOL show, UINT status) override;

private:
    std::string m_csText;
};
