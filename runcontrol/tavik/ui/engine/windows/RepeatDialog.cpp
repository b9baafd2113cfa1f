// RepeatDialog.cpp -- "Confirm To Repeat" and "Sample Injection": repeat a loop, inject the next
// plate, and the countdown of the injection time.
#include <tavikcore/Events.h>
#include <tavikcore/ProtocolOptions.h>
#include <tavikui/ScriptDialogs.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <platewise/PlateEditCtrl.h>
#include <platewise/PlateParamView.h>
#include <platewise/PlateSettings.h>
#include <platewise/PsdFile.h>

#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/textctrl.h>

#include <cstdio>
#include <strings.h>

// Runs two forms of one dialog, told apart by the pass index: a negative one asks whether to
// repeat a loop, any other offers the injection of the next plate against a countdown. A polled
// clock drives the countdown, while OnInject prepares the plate and may itself run nested dialogs.
// m_bPreparing and m_bEnding let the two agree on who ends the dialog when time runs out
// meanwhile. The result is kRepeat to go on, IDOK to leave, or kTimeExpired, besides what the base
// dialog returns.
int CRepeatDialog::ms_nElapsedSeconds = 0;

std::string tavik::FormatTimeLeft(int secondsLeft)
{
    const int seconds = std::max(secondsLeft, 0);
    char buffer[64];
    // 125 seconds read "02 min: 05 sec" and 45 read "45 sec". Minutes are cut to two digits, so
    // 6000 seconds show as "00 min", and a negative time shows as "00 sec".
    if (seconds / 60 > 0)
        std::snprintf(buffer, sizeof buffer, "Time Left: %02d min: %02d sec", seconds / 60 % 100,
                      seconds % 60);
    else
        std::snprintf(buffer, sizeof buffer, "Time Left: %02d sec", seconds % 60);
    return buffer;
}

// The timeout is in minutes: 10 minutes with 90 seconds elapsed leave 510. The result can be
// negative.
int CRepeatDialog::GetTimeLeft()
{
    return CProtocolOptions::Get().m_nInjectionTimeout * 60 - ms_nElapsedSeconds;
}

CRepeatDialog::CRepeatDialog(int passIndex, wxWindow* parent)
    : CConfirmDialog(passIndex < 0 ? IDD_REPEAT : IDD_INJECTION, -1, parent), m_nPassIndex(passIndex),
      m_nSecondsLeft(GetTimeLeft()), m_poll(this)
{
    // The initialiser of m_nSecondsLeft has already used the elapsed time; clearing it here makes
    // it count for this dialog only.
    ms_nElapsedSeconds = 0;
}

CRepeatDialog::~CRepeatDialog()
{
    m_poll.Stop();
}

// Two special texts, compared without regard to case, answer at once without a window, so m_csText
// must be set before the call.
int CRepeatDialog::DoModal()
{
    if (strcasecmp(m_csText.c_str(), "REPEAT_NO_WINDOW") == 0)
        return kRepeat;
    if (strcasecmp(m_csText.c_str(), "EXIT_LOOP_NO_WINDOW") == 0)
        return IDOK;
    const int result = CConfirmDialog::DoModal();
    // No poll may reach the dialog once its modal loop is over.
    m_poll.Stop();
    m_boldFont = wxFont();
    return result;
}

BOOL CRepeatDialog::OnInitDialog()
{
    CConfirmDialog::OnInitDialog();
    Bind(
        wxEVT_BUTTON, [this](wxCommandEvent&) { OnInject(); }, IDC_INJECT);
    if (wxWindow* plate = GetDlgItem(IDC_PLATE))
        plate->Bind(wxEVT_TEXT, [this](wxCommandEvent&) { UpdateInjectButton(); });
    if (wxWindow* inject = GetDlgItem(IDC_INJECT)) {
        m_boldFont = inject->GetFont().Bold();
        inject->SetFont(m_boldFont);
    }
    UpdateInjectButton();
    m_bEnding = FALSE;
    if (m_nPassIndex >= 0) {
        if (CTavikDoc* document = CEventInOut::GetDocument())
            document->SetRunTitle(nullptr, nullptr);
        const os::Clock::time_point now = os::clock().now();
        m_timeOver = now + std::chrono::seconds(m_nSecondsLeft);
        // The first tick is due at once, so the direct OnClockPoll call below shows the time
        // without waiting for the timer.
        m_nextTick = now;
        m_bTimersOn = true;
        Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnClockPoll(); });
        m_poll.Start(20);
        OnClockPoll();
    }
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (views && views->FrameDialogs().AreToolTipsEnabled()) {
        SetTip(IDOK, "Exits the inject samples process and proceeds with the actual run.");
        SetTip(IDC_STOP, "Stops (aborts) the protocol.");
    }
    return TRUE;
}

void CRepeatDialog::OnClockPoll()
{
    if (!m_bTimersOn)
        return;
    const os::Clock::time_point now = os::clock().now();
    // Catches up one second at a time after a stall, so the time shown follows the clock and not
    // the number of timer events.
    while (m_bTimersOn && now >= m_nextTick) {
        m_nextTick += std::chrono::seconds(1);
        OnCountdownTick();
    }
    // Ticks run first: with 5 seconds left, the ticks at 0 to 5 seconds show 5 down to 0, and then
    // the time is over.
    if (m_bTimersOn && now >= m_timeOver) {
        // Cleared before the call, so a poll arriving meanwhile cannot report the end a second
        // time.
        m_bTimersOn = false;
        OnInjectionTimeOver();
    }
}

void CRepeatDialog::OnCountdownTick()
{
    ShowTimeLeft();
    --m_nSecondsLeft;
}

void CRepeatDialog::ShowTimeLeft()
{
    SetDlgItemText(IDC_COUNTDOWN, tavik::FormatTimeLeft(m_nSecondsLeft));
}

// Closes whatever the preparation has opened on top before dealing with this dialog itself.
void CRepeatDialog::OnInjectionTimeOver()
{
    CPSDFileAddInjection::CloseMessageBox();
    if (auto* marker = static_cast<CDialog*>(m_pMarkerDialog); marker && marker->IsModal())
        marker->EndDialog(kRepeat);
    m_bEnding = TRUE;
    // A modal loop ends only from inside itself: while the preparation (and the marker dialog it
    // ran) unwinds, Inject ends this dialog once it is back.
    if (!m_bPreparing)
        EndDialog(kTimeExpired);
}

// Any text in the plate field is enough. An empty field passes only if the settings do not require
// a .psd file and the remaining plate set is empty.
BOOL CRepeatDialog::CanInject() const
{
    if (!GetDlgItemText(IDC_PLATE).empty())
        return TRUE;
    return !CPlateParamSettings::m_static_IniAttributes.m_bPSDRequired &&
           CPSDFileAddInjection::GetPlateSetRemaining().empty();
}

void CRepeatDialog::UpdateInjectButton()
{
    const BOOL can = CanInject();
    if (wxWindow* inject = GetDlgItem(IDC_INJECT))
        inject->Enable(can != 0);
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (!views || !views->FrameDialogs().AreToolTipsEnabled())
        return;
    if (can)
        SetTip(IDC_INJECT, !GetDlgItemText(IDC_PLATE).empty()
                               ? "Imports the .psd file for the sample plate to be injected."
                               : "Either imports the .psd file for the sample plate to be injected or "
                                 "proceeds without a .psd file.");
    else
        SetTip(IDC_INJECT, CPlateParamSettings::m_static_IniAttributes.m_bPSDRequired
                               ? "Your current Corvex configuration settings require a .psd file name "
                                 "to inject a sample plate."
                               : "You must enter a .psd file name specified in the PLATE SET field of "
                                 "the master .psd file.");
}

BOOL CRepeatDialog::ConfirmStop()
{
    return AfxMessageBox("Are you sure you want to stop the protocol?",
                         MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDOK;
}

void CRepeatDialog::OnOK()
{
    // While the plate field is sending its message, OK means Inject, so the question about ending
    // the injection is skipped.
    if (m_pPlateEdit && m_pPlateEdit->IsSendingMsg()) {
        OnInject();
        return;
    }
    if (AfxMessageBox("Are you sure you want to discontinue sample injection and proceed with the run?",
                      MB_OKCANCEL | MB_DEFBUTTON2 | MB_ICONQUESTION) != IDOK)
        return;
    CConfirmDialog::OnOK();
}

void CRepeatDialog::OnInject()
{
    // Enter in the plate field presses the default button even while Inject is disabled.
    if (!CanInject())
        return;
    std::string text;
    if (m_nPassIndex >= 0) {
        text = GetDlgItemText(IDC_PLATE);
        const std::string path = text.empty() ? std::string() : CPlateParamView::GetPSDPath(text.c_str());
        CPSDFileAddInjection sheet(m_nPassIndex + 1, path.c_str(), text.c_str());
        // PrepareInjection hands out the address of this pointer. It is reset before and after, so
        // OnInjectionTimeOver cannot use a marker dialog of an earlier preparation.
        m_pMarkerDialog = nullptr;
        m_bPreparing = TRUE;
        const BOOL prepared = PrepareInjection(sheet);
        m_bPreparing = FALSE;
        m_pMarkerDialog = nullptr;
        // Tested before `prepared`: once the time is over, the dialog ends as expired whatever the
        // preparation returned.
        if (m_bEnding) {
            EndDialog(kTimeExpired);
            return;
        }
        // The dialog stays open with the name selected, ready to be overtyped, and the countdown
        // goes on.
        if (!prepared) {
            if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_PLATE))) {
                edit->SetFocus();
                edit->SelectAll();
            }
            return;
        }
        // Recorded only after a successful preparation, so a rejected name never reaches the
        // document.
        if (CTavikDoc* document = CEventInOut::GetDocument())
            document->m_csParameterSheetName = text;
    }
    if (!m_bEnding)
        EndDialog(kRepeat);
}

// Without a document there is nothing to prepare, which counts as success.
BOOL CRepeatDialog::PrepareInjection(CPSDFileAddInjection& sheet)
{
    CTavikDoc* document = CEventInOut::GetDocument();
    return document ? document->PrepareInjection(&sheet, &m_pMarkerDialog) : TRUE;
}
