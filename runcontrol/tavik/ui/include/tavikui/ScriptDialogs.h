// ScriptDialogs.h -- the dialogs a protocol stops at: confirm to continue (with an optional plate
// check), the number of capillary arrays, and confirm to repeat, which also counts down the
// injection time of a run's repeated sample injections.
#pragma once

#include <ui/Dialog.h>

#include <memory>
#include <string>

#include <wx/font.h>
#include <wx/timer.h>

#include <os/Clock.h>

class CPlateEditCtrl;
class CPSDFileAddInjection;
class wxTextCtrl;

namespace tavik {
/// The countdown text for `secondsLeft`: "Time Left: ", the whole minutes as "MM min: " when there
/// are any, then the seconds as "SS sec".
std::string FormatTimeLeft(int secondsLeft);
/// What a dialog text splits into at its first "|": the text shown (trailing blanks removed) and
/// the option (trimmed); the option is empty without a "|".
void SplitDialogText(const std::string& text, std::string& shown, std::string& option);

/// The dialog of script keyword `keyword` (a string id) with `text`, run modally: 1 go on, 2 repeat
/// the loop, 3 stop, 100 injection time over; 0 for a keyword that has no dialog. `pass` is the
/// loop pass of a "Repeat_Box_Ex:".
int RunScriptDialog(int keyword, const std::string& text, int pass, wxWindow* parent = nullptr);
/// "Number Of Arrays", preset to `count`: IDCANCEL refuses the protocol start (Escape); otherwise
/// IDOK with the number chosen (Cancel keeps it).
int RunArraysDialog(int& count, wxWindow* parent = nullptr);
} // namespace tavik

class CConfirmDialog : public CDialog {
public:
    enum {
        IDD_CONFIRM = 165,
        IDD_CONFIRM_PLATE = 224,
        IDD_ARRAYS = 3039,
        IDD_INJECTION = 226,
        IDD_REPEAT = 227,
        IDC_TEXT = 1078,
        IDC_PLATE_LABEL = 1321,
        IDC_BAR_CODE_LABEL = 1020,
        IDC_STOP = 1428,
        IDC_INJECT = 1430,
        IDC_COUNTDOWN = 1431,
        IDC_NUMBER = 1441,
        IDC_PLATE = 59157,
    };
    /// Result codes beyond IDOK: repeat the loop, stop the protocol, injection time over.
    static constexpr int kRepeat = 2, kStop = 3, kTimeExpired = 100;

    CConfirmDialog(int templateId, int value, wxWindow* parent = nullptr);
    ~CConfirmDialog() override;

    /// The message; for every template but the arrays one it may carry "|" and an option.
    std::string m_csText;
    int GetTemplateId() const { return m_nTemplateId; }
    /// The number of arrays after an arrays dialog.
    int GetValue() const { return m_nValue; }
    /// Asked before Stop ends the dialog.
    virtual BOOL ConfirmStop() { return TRUE; }
    int DoModal() override;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    /// Escape and the close box: refused, but for the arrays dialog, which refuses the start.
    void OnCancel() override;
    /// The plate field reported a finished entry.
    virtual void OnPlateEntry();
    void OnStop();
    /// Shows `text` as the tip of control `id` (the buffer keeps the current one).
    void SetTip(int id, const std::string& text);
    /// The dialog's result apart from the focus dialog's answer.
    int RunDialog();

    std::unique_ptr<CPlateEditCtrl> m_pPlateEdit;
    int m_nTemplateId;
    int m_nStartValue, m_nValue;
    std::string m_csTipBuffer;
    std::string m_csOption;

private:
    BOOL CheckPlate();
    BOOL ConfirmArrays();
};

class CRepeatDialog : public CConfirmDialog {
public:
    /// -1 for "Repeat_Box:", else the pass of the loop, which counts the injection time down.
    explicit CRepeatDialog(int passIndex, wxWindow* parent = nullptr);
    ~CRepeatDialog() override;

    /// Seconds of the injection time left: the option's minutes less the elapsed seconds.
    static int GetTimeLeft();
    /// Seconds since the injection countdown started; the main frame's timer advances it, each
    /// repeat dialog takes it over and resets it.
    static int ms_nElapsedSeconds;

    BOOL ConfirmStop() override;
    int DoModal() override;
    BOOL CanInject() const;
    int GetSecondsLeft() const { return m_nSecondsLeft; }
    /// The marker dialog (a CDialog) the injection preparation has open, for the time-out to end
    /// it; the preparation sets it while the dialog runs.
    void* m_pMarkerDialog = nullptr;

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnInject();
    void ShowTimeLeft();
    /// The injection time is over: what is open on top closes, then this dialog with 100.
    void OnInjectionTimeOver();
    void OnCountdownTick();
    /// The run document prepares the injection; it may run the marker dialog meanwhile.
    virtual BOOL PrepareInjection(CPSDFileAddInjection& sheet);

private:
    void UpdateInjectButton();
    void OnClockPoll();

    BOOL m_bEnding = FALSE;
    BOOL m_bPreparing = FALSE;
    int m_nPassIndex;
    int m_nSecondsLeft;
    wxFont m_boldFont;
    // Both timers run on the process clock, so a test can move the time on; a short real timer
    // looks at it.
    wxTimer m_poll;
    bool m_bTimersOn = false;
    os::Clock::time_point m_timeOver, m_nextTick;
};
