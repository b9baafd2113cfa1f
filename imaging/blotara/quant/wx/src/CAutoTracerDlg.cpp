// CAutoTracerDlg.cpp -- template 169, the checks of Set and the one dialog of the main frame.
#include "quantwx/CAutoTracerDlg.h"

#include <quant/QntCoordinator.h>
#include <ui/MessageBox.h>

#include <wx/textctrl.h>

#include <cstdio>
#include <string>

// Runs the one modeless Auto Tracer dialog, which edits a threshold and a region size for the
// coordinator it is bound to. install hooks two QntCoordinator callbacks: one opens or reuses the
// dialog and binds it through showFor, the other drops the binding when that coordinator ends. Set
// validates the three edits in turn and passes them on only when all are valid. The dialog, main
// frame and start-value callback are file-wide state, so install has to run before a start
// callback or default parent is available.
IMPLEMENT_DYNAMIC(CAutoTracerDlg, CDialog)

namespace {

using ui::ControlKind;

const ui::DialogTemplate& autoTracerTemplate()
{
    static const ui::DialogTemplate tpl{169,
                                        "Auto Tracer",
                                        164,
                                        102,
                                        {
                                            {ControlKind::Static, -1, "&Threshold:", 8, 10, 44, 10},
                                            {ControlKind::Edit, IDC_AT_THRESHOLD, "", 56, 8, 60, 13},
                                            {ControlKind::GroupBox, -1, "Region of Interest", 6, 28, 112, 66},
                                            {ControlKind::Static, -1, "&Width:", 14, 46, 34, 10},
                                            {ControlKind::Edit, IDC_AT_WIDTH, "", 50, 44, 32, 13},
                                            {ControlKind::Static, -1, "Pixels", 86, 46, 28, 10},
                                            {ControlKind::Static, -1, "&Height:", 14, 70, 34, 10},
                                            {ControlKind::Edit, IDC_AT_HEIGHT, "", 50, 68, 32, 13},
                                            {ControlKind::Static, -1, "Pixels", 86, 70, 28, 10},
                                            {ControlKind::DefaultButton, IDOK, "&Set", 124, 8, 34, 16},
                                            {ControlKind::Button, IDCANCEL, "&Close", 124, 30, 34, 16},
                                        }};
    return tpl;
}

CAutoTracerDlg* s_instance = nullptr;
wxWindow* s_mainFrame = nullptr;
CAutoTracerDlg::StartValues s_startValues;

// The largest double printed with three decimals takes a little over 310 characters, so 400 hold
// any value. With "%9.3lf", 0.5 becomes "0.500" behind four spaces, which scanDouble skips when it
// reads the text back.
std::string format(const char* pattern, double v)
{
    char buf[400];
    std::snprintf(buf, sizeof buf, pattern, v);
    return buf;
}

// "%lf" of at most 127 characters; 0 when the text starts with no number.
double scanDouble(std::string text)
{
    text.resize(std::min<std::size_t>(text.size(), 127));
    double v = 0;
    if (std::sscanf(text.c_str(), "%lf", &v) != 1)
        return 0;
    return v;
}

// "%d"; 0 when the text starts with no number, and a number beyond int is no valid size either.
long long scanInt(std::string text)
{
    text.resize(std::min<std::size_t>(text.size(), 127));
    long long v = 0;
    if (std::sscanf(text.c_str(), "%lld", &v) != 1)
        return 0;
    return v;
}

} // namespace

CAutoTracerDlg::CAutoTracerDlg(wxWindow* parent) : CDialog(autoTracerTemplate(), parent), m_parent(parent) { }

CAutoTracerDlg::~CAutoTracerDlg()
{
    // A dialog whose Create failed was never made the instance, so its end must leave s_instance
    // alone.
    if (s_instance == this)
        s_instance = nullptr;
}

BOOL CAutoTracerDlg::Create(wxWindow* parent)
{
    // The flag makes Show refuse requests to appear while the base class builds the window, so the
    // dialog comes out of Create hidden.
    m_building = true;
    const BOOL made = CDialog::Create(parent ? parent : m_parent);
    m_building = false;
    return made;
}

bool CAutoTracerDlg::Show(bool show)
{
    if (m_building && show)
        return false;
    return CDialog::Show(show);
}

BOOL CAutoTracerDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The program's preferences give the start values; without them the dialog shows its own.
    if (s_startValues)
        s_startValues(*this);
    // Written after the start values callback, which may have changed the members. When a
    // coordinator opens the dialog, showFor then replaces these texts with the coordinator's
    // values.
    SetDlgItemText(IDC_AT_THRESHOLD, format("%9.3lf", m_threshold));
    SetDlgItemText(IDC_AT_WIDTH, std::to_string(m_width));
    SetDlgItemText(IDC_AT_HEIGHT, std::to_string(m_height));
    return TRUE;
}

// Serves RefreshValues, which writes the members to the edits. OnOK parses the edits itself, to
// apply its own ranges and messages.
void CAutoTracerDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Text(dx, IDC_AT_THRESHOLD, m_threshold);
    DDX_Text(dx, IDC_AT_WIDTH, m_width);
    DDX_Text(dx, IDC_AT_HEIGHT, m_height);
}

void CAutoTracerDlg::refocus(int id, const std::string& text)
{
    SetDlgItemText(id, text);
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id))) {
        edit->SetFocus();
        edit->SelectAll();
        edit->ShowPosition(0);
    }
}

// Checks threshold, width and height in that order and stops at the first refused one, whose edit
// gets the last stored value back. Fields accepted before it stay stored in the dialog, but the
// coordinator gets nothing until all three pass. The base OnOK is not called, so Set leaves the
// dialog open.
void CAutoTracerDlg::OnOK()
{
    const double threshold = scanDouble(GetDlgItemText(IDC_AT_THRESHOLD));
    // Written as a negated range so that a NaN, which fails every comparison, is refused too.
    if (!(threshold > 0 && threshold < 100000)) {
        AfxMessageBox(kBadThreshold, MB_ICONEXCLAMATION);
        refocus(IDC_AT_THRESHOLD, format("%9.3lf", m_threshold));
        return;
    }
    m_threshold = threshold;
    m_notSet = 0;
    const long long width = scanInt(GetDlgItemText(IDC_AT_WIDTH));
    if (!(width > 0 && width < 10000)) {
        AfxMessageBox(kBadWidth, MB_ICONEXCLAMATION);
        refocus(IDC_AT_WIDTH, std::to_string(m_width));
        return;
    }
    m_width = static_cast<std::int32_t>(width);
    const long long height = scanInt(GetDlgItemText(IDC_AT_HEIGHT));
    if (!(height > 0 && height < 10000)) {
        AfxMessageBox(kBadHeight, MB_ICONEXCLAMATION);
        refocus(IDC_AT_HEIGHT, std::to_string(m_height));
        return;
    }
    m_height = static_cast<std::int32_t>(height);
    // Without a bound coordinator the values stay in the dialog's members only.
    if (m_coordinator)
        m_coordinator->applyAutoTracerSettings(m_width, m_height, m_threshold, m_notSet);
}

void CAutoTracerDlg::OnShowWindow(BOOL show, UINT)
{
    if (!show)
        return;
    if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(IDC_AT_THRESHOLD))) {
        edit->SetFocus();
        edit->SelectAll();
        edit->ShowPosition(0);
    }
}

void CAutoTracerDlg::RefreshValues()
{
    if (!m_coordinator)
        return;
    m_threshold = m_coordinator->magicWandThreshold;
    m_width = m_coordinator->magicWandX;
    m_height = m_coordinator->magicWandY;
    UpdateData(FALSE);
}

// Keeps a plain pointer to the coordinator without owning it; the end handler set in install
// clears it in time.
void CAutoTracerDlg::showFor(QntCoordinator& coordinator)
{
    m_width = coordinator.magicWandX;
    m_height = coordinator.magicWandY;
    m_threshold = coordinator.magicWandThreshold;
    m_notSet = coordinator.magicWandEnabled;
    m_coordinator = &coordinator;
    for (int id : {IDC_AT_WIDTH, IDC_AT_HEIGHT})
        if (auto* edit = dynamic_cast<wxTextCtrl*>(GetDlgItem(id)))
            edit->SetMaxLength(5);
    // These texts are set directly, with the threshold left-aligned, so 0.5 shows as "0.500"
    // followed by spaces.
    SetDlgItemText(IDC_AT_WIDTH, std::to_string(m_width));
    SetDlgItemText(IDC_AT_HEIGHT, std::to_string(m_height));
    SetDlgItemText(IDC_AT_THRESHOLD, format("%-12.3lf", m_threshold));
}

CAutoTracerDlg* CAutoTracerDlg::instance()
{
    return s_instance;
}

CAutoTracerDlg* CAutoTracerDlg::open(wxWindow* parent)
{
    if (!s_instance) {
        auto* dialog = new CAutoTracerDlg(parent ? parent : s_mainFrame);
        if (!dialog->Create()) {
            dialog->Destroy();
            return nullptr;
        }
        // Set only once Create has succeeded, so a failed attempt leaves no instance and the next
        // call tries again.
        s_instance = dialog;
    }
    return s_instance;
}

void CAutoTracerDlg::install(wxWindow* mainFrame, StartValues startValues)
{
    s_mainFrame = mainFrame;
    s_startValues = std::move(startValues);
    // A dialog bound to an image's coordinator lets go of it when the image's manager ends.
    QntCoordinator::setEndHandler([](QntCoordinator& coordinator) {
        if (s_instance && s_instance->m_coordinator == &coordinator)
            s_instance->m_coordinator = nullptr;
    });
    QntCoordinator::setAutoTracerWindow([](QntCoordinator& coordinator) {
        // Read before open, which may make the dialog; afterwards a new one could not be told from
        // an old one.
        const bool existed = s_instance != nullptr;
        CAutoTracerDlg* dialog = open();
        if (!dialog)
            return;
        if (existed && dialog->IsShown())
            dialog->Raise(); // a hidden dialog stays hidden
        dialog->showFor(coordinator);
    });
}

void CAutoTracerDlg::uninstall(wxWindow* mainFrame)
{
    // Only the frame installed last may undo the setup, so a frame that ends after another has
    // taken over leaves the newer callbacks in place.
    if (s_mainFrame != mainFrame)
        return;
    s_mainFrame = nullptr;
    s_startValues = {};
    QntCoordinator::setAutoTracerWindow({});
    QntCoordinator::setEndHandler({});
}
