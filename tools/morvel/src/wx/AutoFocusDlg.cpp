// AutoFocusDlg.cpp -- the autofocus dialog and its template.
#include <morvel/AutoFocusDlg.h>
#include <morvel/HostRecord.h>
#include <morvel/MorvelDoc.h>

using namespace morvel;

namespace {

using K = ui::ControlKind;

constexpr int kRate2Hz = 1339;
constexpr int kRate3Hz = 1340;
constexpr int kStart = 1341;
constexpr int kCycles = 1342;
constexpr int kSteps = 1334;
// The acquisition node dialog uses 1243 and 1244 too. That does not clash, because an ID has to be
// unique only within its own dialog.
constexpr int kPmt1 = 1243;
constexpr int kPmt2 = 1244;
constexpr int kStartStop = 1170;
constexpr int kUseDefault = 1338;
constexpr int kHelp = 1113;

const ui::DialogTemplate& autoFocusTemplate()
{
    // Built on the first call and kept for the rest of the program, so the reference handed to the
    // base constructor stays valid.
    static const ui::DialogTemplate t{154,
                                      "Auto Focusing",
                                      250,
                                      130,
                                      {
                                          {K::GroupBox, -1, "Stage Moving Rate:", 8, 4, 164, 28},
                                          {K::RadioFirst, kRate2Hz, "2 Hz", 16, 16, 50, 10},
                                          {K::Radio, kRate3Hz, "3 Hz", 90, 16, 50, 10},
                                          {K::StaticRight, -1, "Starting Position:", 8, 42, 112, 9},
                                          {K::Edit, kStart, "", 124, 40, 48, 12},
                                          {K::StaticRight, -1, "Focusing Period (Cycles):", 8, 58, 112, 9},
                                          {K::Edit, kCycles, "", 124, 56, 48, 12},
                                          {K::StaticRight, -1, "Moving Steps Per Cycle:", 8, 74, 112, 9},
                                          {K::Edit, kSteps, "", 124, 72, 48, 12},
                                          {K::StaticRight, -1, "PMT 1 (Volts):", 8, 90, 112, 9},
                                          {K::Edit, kPmt1, "", 124, 88, 48, 12},
                                          {K::StaticRight, -1, "PMT 2 (Volts):", 8, 106, 112, 9},
                                          {K::Edit, kPmt2, "", 124, 104, 48, 12},
                                          {K::DefaultButton, kStartStop, "Start", 184, 8, 58, 14},
                                          {K::Button, kUseDefault, "Use Default", 184, 26, 58, 14},
                                          {K::Button, IDCANCEL, "Close", 184, 44, 58, 14},
                                          {K::Button, kHelp, "Help", 184, 62, 58, 14},
                                      }};
    return t;
}

} // namespace

CAutoFocusDlg::CAutoFocusDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CMorvelDlg(autoFocusTemplate(), doc, std::move(closed))
{ }

// Copies the whole settings block into the working copy m_s. Edits stay there until StoreToDoc, so
// closing the dialog without pressing Start or Stop leaves the document as it was.
void CAutoFocusDlg::LoadFromDoc()
{
    m_s = m_doc->Settings();
}

// Writes back just the fields this dialog edits. The rest of m_s is a snapshot from when the
// dialog opened, and assigning all of it would undo changes made elsewhere since, such as the
// channel choice of the DAC dialog. The two PMT voltages are shared with that dialog, so the last
// one to store wins.
void CAutoFocusDlg::StoreToDoc()
{
    ScannerSettings& s = m_doc->Settings();
    s.autofocusDefaults = m_s.autofocusDefaults;
    s.autofocusRate = m_s.autofocusRate;
    s.autofocusRunning = m_s.autofocusRunning;
    s.autofocusCycles = m_s.autofocusCycles;
    s.autofocusStart = m_s.autofocusStart;
    s.focusSteps = m_s.focusSteps;
    s.pmt1 = m_s.pmt1;
    s.pmt2 = m_s.pmt2;
}

// The base sets up first, then the controls are filled from the document, and the handlers are
// attached last so that they work on a loaded m_s.
BOOL CAutoFocusDlg::OnInitDialog()
{
    CMorvelDlg::OnInitDialog();
    LoadFromDoc();
    showAll();
    OnClick(kUseDefault, [this] {
        // This flips the flag and leaves the five numbers alone, so going to defaults and back
        // shows the same manual values.
        m_s.autofocusDefaults = !m_s.autofocusDefaults;
        showState();
    });
    OnClick(kRate2Hz, [this] { m_s.autofocusRate = 0; });
    OnClick(kRate3Hz, [this] { m_s.autofocusRate = 1; });
    OnClick(kStartStop, [this] { OnStartStop(); });
    OnFocusLoss(kSteps, [this] {
        // The step, cycle and start checks receive the working copy along with the typed value, so
        // they can weigh it against the other fields. The PMT check below takes the value alone.
        ValidateNumber(kSteps, m_s.focusSteps, [this](int v) { return CheckAutofocusSteps(v, m_s); });
    });
    OnFocusLoss(kCycles, [this] {
        ValidateNumber(kCycles, m_s.autofocusCycles, [this](int v) { return CheckAutofocusCycles(v, m_s); });
    });
    OnFocusLoss(kStart, [this] {
        ValidateNumber(kStart, m_s.autofocusStart, [this](int v) { return CheckAutofocusStart(v, m_s); });
    });
    OnFocusLoss(kPmt1, [this] { ValidateNumber(kPmt1, m_s.pmt1, CheckAutofocusPmt); });
    OnFocusLoss(kPmt2, [this] { ValidateNumber(kPmt2, m_s.pmt2, CheckAutofocusPmt); });
    return TRUE;
}

void CAutoFocusDlg::showAll()
{
    SetNumber(kStart, m_s.autofocusStart);
    SetNumber(kCycles, m_s.autofocusCycles);
    SetNumber(kSteps, m_s.focusSteps);
    SetNumber(kPmt1, m_s.pmt1);
    SetNumber(kPmt2, m_s.pmt2);
    // The rate is stored as a code, not in hertz: 0 selects 2 Hz and any other value selects 3 Hz.
    SetCheck(m_s.autofocusRate ? kRate3Hz : kRate2Hz, true);
    showState();
}

// Derives all enabling and both captions from two flags. With running 0 and defaults 1, manual is
// false: the five number fields are grey, the rates stay usable and the button offers "Use
// Manual". While running, everything set here is locked, and the Start/Stop button stays usable to
// end the run.
void CAutoFocusDlg::showState()
{
    const bool running = m_s.autofocusRunning != 0;
    const bool manual = !running && !m_s.autofocusDefaults;
    Enable(kRate2Hz, !running);
    Enable(kRate3Hz, !running);
    Enable(kUseDefault, !running);
    for (int id : {kStart, kCycles, kSteps, kPmt1, kPmt2})
        Enable(id, manual);
    SetDlgItemText(kStartStop, running ? "Stop" : "Start");
    SetDlgItemText(kUseDefault, m_s.autofocusDefaults ? "Use Manual" : "Use Default");
}

void CAutoFocusDlg::RefreshFromStatus(const HOST_STATUS& record)
{
    const int running = static_cast<int>(HostWord(record, host::kAutofocusRunning));
    // Returning when nothing changed spares the controls an update on each record. On a change the
    // controller's word replaces the local flag, which reaches the document at the next
    // StoreToDoc.
    if (running == m_s.autofocusRunning)
        return;
    m_s.autofocusRunning = running;
    showState();
}

// The flag is flipped first, then stored, then sent. AutofocusLine reads the document, so sending
// before StoreToDoc would transmit the previous state. Start and stop share this path and differ
// in the flag's new value.
void CAutoFocusDlg::OnStartStop()
{
    m_s.autofocusRunning = !m_s.autofocusRunning;
    m_s.autofocusRate = IsChecked(kRate3Hz) ? 1 : 0;
    StoreToDoc();
    // Rewrites the fields from m_s, so the window shows the numbers that were just stored.
    showAll();
    m_doc->Commands().SendSclLine(AutofocusLine(m_doc->Settings()));
}
