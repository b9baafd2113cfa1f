// DataAcqDlg.cpp -- the data acquisition dialog and its template.
#include <morvel/DataAcqDlg.h>
#include <morvel/HostRecord.h>
#include <morvel/MorvelDoc.h>

#include <memory>

using namespace morvel;

namespace {

using K = ui::ControlKind;

constexpr int kPrefix = 1000;
constexpr int kPeriod = 1001;
constexpr int kUpdateAmount = 1003;
constexpr int kCurrent = 1171;
constexpr int kEsd = 1175;
constexpr int kRaw = 1172;
constexpr int kCdError = 1174;
constexpr int kPeriodSpin = 1190;
constexpr int kMinutes = 1191;
constexpr int kScans = 1192;
constexpr int kIncrease = 1193;
constexpr int kDecrease = 1194;
constexpr int kUpdateSpin = 1195;
constexpr int kStartStop = 1170;
constexpr int kUpdate = 1196;
constexpr int kHelp = 1113;
// The three message numbers belong to the three actions in SendAcquisitionRequest: start, stop and
// period update, in that order.
constexpr MSGID kDataSet = 37;
constexpr MSGID kStopRun = 38;
constexpr MSGID kRunLength = 48;

const ui::DialogTemplate& dataAcqTemplate()
{
    static const ui::DialogTemplate t{134,
                                      "Data Acquisition",
                                      270,
                                      132,
                                      {
                                          {K::GroupBox, -1, "Data Type", 8, 26, 124, 46},
                                          {K::GroupBox, -1, "Acquiring Period:", 138, 26, 62, 46},
                                          {K::GroupBox, -1, "Units:", 204, 26, 58, 46},
                                          {K::GroupBox, -1, "Period Update:", 138, 78, 62, 46},
                                          {K::GroupBox, -1, "Adjustment:", 204, 78, 58, 46},
                                          {K::StaticRight, -1, "File Name Prefix:", 8, 10, 66, 9},
                                          {K::Edit, kPrefix, "", 78, 8, 184, 12},
                                          {K::CheckBox, kCurrent, "Current", 14, 38, 54, 10},
                                          {K::CheckBox, kEsd, "ESD", 72, 38, 54, 10},
                                          {K::CheckBox, kRaw, "Raw", 14, 54, 54, 10},
                                          {K::CheckBox, kCdError, "CD Error", 72, 54, 54, 10},
                                          {K::Edit, kPeriod, "", 144, 38, 50, 12},
                                          {K::SpinButton, kPeriodSpin, "", 144, 52, 36, 16},
                                          {K::RadioFirst, kMinutes, "Minutes", 210, 38, 48, 10},
                                          {K::Radio, kScans, "Scans", 210, 54, 48, 10},
                                          {K::Edit, kUpdateAmount, "", 144, 90, 50, 12},
                                          {K::SpinButton, kUpdateSpin, "", 144, 104, 36, 16},
                                          {K::RadioFirst, kIncrease, "Increase", 210, 90, 48, 10},
                                          {K::Radio, kDecrease, "Decrease", 210, 106, 48, 10},
                                          {K::DefaultButton, kStartStop, "Start", 14, 84, 54, 14},
                                          {K::Button, kUpdate, "Update", 72, 84, 54, 14},
                                          {K::Button, kHelp, "Help", 14, 104, 54, 14},
                                          {K::Button, IDCANCEL, "Close", 72, 104, 54, 14},
                                      }};
    return t;
}

} // namespace

// The flag behind frameAcquiring belongs to the caller and may be null. When given, it must
// outlive the dialog, which both reads and writes it. It decides which controls are enabled, while
// the dialog's own m_acquiring decides the Start/Stop caption.
CDataAcqDlg::CDataAcqDlg(CMorvelDoc* doc, std::function<void()> closed, bool* frameAcquiring)
    : CMorvelDlg(dataAcqTemplate(), doc, std::move(closed)), m_frameAcquiring(frameAcquiring)
{ }

void CDataAcqDlg::LoadFromDoc()
{
    const ScannerSettings& s = m_doc->Settings();
    m_prefix = s.prefix;
    m_period = s.period;
    m_units = s.units;
    m_current = s.wantCurrent;
    m_esd = s.wantEsd;
    m_cdError = s.wantCdError;
    m_raw = s.wantRaw;
    m_updateAmount = s.updateAmount;
    m_direction = s.direction;
}

// Both checks come before the first write, so a refused prefix or period leaves the document
// wholly unchanged rather than partly updated.
void CDataAcqDlg::StoreToDoc()
{
    // The prefix is read from the control and not from m_prefix, because pressing Enter can
    // trigger the default button while the field still has the focus and its focus-loss handler
    // has not run.
    const std::string prefix = GetDlgItemText(kPrefix);
    if (auto refusal = CheckPrefix(prefix)) {
        RefuseLater(kPrefix, *refusal);
        return;
    }
    if (!ValidateNumber(kPeriod, m_period, CheckScans))
        return;
    m_prefix = prefix;
    ScannerSettings& s = m_doc->Settings();
    s.prefix = m_prefix;
    s.period = m_period;
    s.units = m_units;
    s.wantCurrent = m_current;
    s.wantEsd = m_esd;
    s.wantCdError = m_cdError;
    s.wantRaw = m_raw;
    s.updateAmount = m_updateAmount;
    s.direction = m_direction;
}

// Loads the members, shows them, sets the enabling and then attaches the handlers. The handlers
// keep the members current; the document changes through StoreToDoc.
BOOL CDataAcqDlg::OnInitDialog()
{
    CMorvelDlg::OnInitDialog();
    LoadFromDoc();
    SetDlgItemText(kPrefix, m_prefix);
    SetNumber(kPeriod, m_period);
    SetNumber(kUpdateAmount, m_updateAmount);
    SetCheck(kCurrent, m_current);
    SetCheck(kEsd, m_esd);
    SetCheck(kRaw, m_raw);
    SetCheck(kCdError, m_cdError);
    // Units and direction are stored as flags: nonzero means minutes and increase, zero means
    // scans and decrease.
    SetCheck(m_units ? kMinutes : kScans, true);
    SetCheck(m_direction ? kIncrease : kDecrease, true);
    applyEnabling();

    // Pairs each check box with the member it controls. The array is local, but each handler
    // copies the member's address out of it, so nothing refers to the array after this method
    // returns.
    const std::pair<int, int*> boxes[] = {
        {kCurrent, &m_current}, {kEsd, &m_esd}, {kRaw, &m_raw}, {kCdError, &m_cdError}};
    for (const auto& box : boxes)
        OnClick(box.first, [this, flag = box.second] {
            *flag = !*flag;
            applyEnabling();
        });
    OnClick(kMinutes, [this] { m_units = 1; });
    OnClick(kScans, [this] { m_units = 0; });
    OnClick(kIncrease, [this] { m_direction = 1; });
    OnClick(kDecrease, [this] { m_direction = 0; });
    OnFocusLoss(kPrefix, [this] {
        const std::string prefix = GetDlgItemText(kPrefix);
        if (auto refusal = CheckPrefix(prefix))
            RefuseLater(kPrefix, *refusal); // the typed text stays for the user to shorten
        else
            m_prefix = prefix;
    });
    OnFocusLoss(kPeriod, [this] { ValidateNumber(kPeriod, m_period, CheckScans); });
    OnFocusLoss(kUpdateAmount, [this] { ValidateNumber(kUpdateAmount, m_updateAmount, CheckScans); });
    // Same pattern as the check boxes, with a spin button, its edit field and the member that
    // holds the number.
    const std::pair<int, std::pair<int, int*>> spins[] = {{kPeriodSpin, {kPeriod, &m_period}},
                                                          {kUpdateSpin, {kUpdateAmount, &m_updateAmount}}};
    for (const auto& spin : spins)
        OnSpin(spin.first, [this, field = spin.second](int delta) {
            const int next = GetNumber(field.first) + delta;
            // Stepping down stops at 1 without a message: from 1, a step of -1 gives 0 and is
            // dropped, leaving both field and member alone.
            if (next < 1)
                return;
            *field.second = next;
            SetNumber(field.first, next);
        });
    OnClick(kStartStop, [this] { onStartStop(); });
    OnClick(kUpdate, [this] {
        // RunLengthBlock takes its values from the document, so they have to be stored before the
        // request is built.
        StoreToDoc();
        SendAcquisitionRequest(Action::PeriodUpdate);
    });
    return TRUE;
}

// Splits the controls into two opposite sets. During a run the acquisition settings are locked and
// the period update controls open; otherwise it is the other way round. A null frame flag counts
// as no run. Start/Stop depends on neither set, just on at least one data type being chosen.
void CDataAcqDlg::applyEnabling()
{
    const bool acquiring = m_frameAcquiring && *m_frameAcquiring;
    for (int id : {kPrefix, kPeriod, kPeriodSpin, kMinutes, kScans, kCurrent, kEsd, kRaw, kCdError})
        Enable(id, !acquiring);
    for (int id : {kUpdateAmount, kUpdateSpin, kIncrease, kDecrease, kUpdate})
        Enable(id, acquiring);
    Enable(kStartStop, anyData());
    SetDlgItemText(kStartStop, m_acquiring ? "Stop" : "Start");
}

void CDataAcqDlg::RefreshFromStatus(const HOST_STATUS& record)
{
    // The record corrects the caption's flag alone. The frame's flag is not written here, so the
    // enabling that follows still uses whatever the frame's flag says.
    m_acquiring = HostState(record) == host::kStateAcquiring;
    applyEnabling();
}

// Checks the data types again before acting, and on refusal returns with the state and the
// document unchanged and the focus on the first box.
void CDataAcqDlg::onStartStop()
{
    if (!anyData()) {
        AfxMessageBox("Assure to specify at least one type of data.");
        if (wxWindow* current = GetDlgItem(kCurrent))
            current->SetFocus();
        return;
    }
    // The flip comes first, so the new value selects the action: from false it becomes true and
    // Start is sent. StoreToDoc precedes the request because DataSetBlock reads the document.
    m_acquiring = !m_acquiring;
    StoreToDoc();
    SendAcquisitionRequest(m_acquiring ? Action::Start : Action::Stop);
}

// Builds one message per action and gives it away with the send. Start and period update carry a
// block made from the document's settings; stop carries none. A new action needs a case here, or
// the message pointer stays null.
void CDataAcqDlg::SendAcquisitionRequest(Action action)
{
    std::unique_ptr<SCAN_MSG> msg;
    const ScannerSettings& s = m_doc->Settings();
    switch (action) {
    case Action::Start:
        // The frame's flag is set before the send and stays set if the send fails. The
        // applyEnabling call at the end reads it, so it must be changed before then.
        if (m_frameAcquiring)
            *m_frameAcquiring = true;
        msg = std::make_unique<SCAN_MSG>(kDataSet, DataSetBlock(s));
        break;
    case Action::Stop:
        if (m_frameAcquiring)
            *m_frameAcquiring = false;
        msg = std::make_unique<SCAN_MSG>(kStopRun);
        break;
    case Action::PeriodUpdate:
        msg = std::make_unique<SCAN_MSG>(kRunLength, RunLengthBlock(s));
        break;
    }
    if (!m_doc->Commands().SendScanMsg(std::move(msg)))
        AfxMessageBox("Fail sending acqu req.");
    // Shows the prefix and period as the members hold them, replacing any differing text in the
    // two fields.
    SetDlgItemText(kPrefix, m_prefix);
    SetNumber(kPeriod, m_period);
    applyEnabling();
}
