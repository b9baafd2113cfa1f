// CToolbarConfigDlg.cpp -- the toolbar configuration and impulse filter dialogs.
#include <shellwx/CToolbarConfigDlg.h>

#include <shellwx/ImageFrameHost.h>

#include <ui/WaitCursor.h>

#include <wx/app.h>
#include <wx/button.h>
#include <wx/radiobut.h>

// Holds two small dialogs built from templates. The toolbar dialog just carries values: its caller
// fills the members, the data exchange moves them to and from the controls, and the caller applies
// them after OK. The impulse filter dialog works directly instead, sending the chosen weight to
// the owning frame whenever a button is pressed.
IMPLEMENT_DYNAMIC(CToolbarConfigDlg, CDialog)
IMPLEMENT_DYNAMIC(CImpulseFilterDlg, CDialog)

namespace {

using ui::ControlKind;
using C = CToolbarConfigDlg;

// RadioFirst opens a group and the following Radio belongs to it, so the order of the rows fixes
// the index the exchange sees: Show is 0 and Hide is 1. Ids 1 and 2 are the standard OK and
// Cancel. The doubled ampersand in the last radio text gives the literal one in B&W.
const ui::DialogTemplate kToolbarConfigTemplate{
    C::IDD,
    "ToolBar Configuration",
    253,
    125,
    {
        {ControlKind::GroupBox, IDC_STATIC, " ToolBars ", 7, 7, 124, 60},
        {ControlKind::CheckBox, C::IDC_SHOW_MAIN, "&Main", 14, 20, 52, 10},
        {ControlKind::CheckBox, C::IDC_SHOW_IMAGE, "&Image", 14, 34, 52, 10},
        {ControlKind::CheckBox, C::IDC_SHOW_OBJECT, "&Object", 14, 48, 52, 10},
        {ControlKind::CheckBox, C::IDC_SHOW_GRAPH, "&Graph", 70, 20, 56, 10},
        {ControlKind::CheckBox, C::IDC_SHOW_QUANTITATION, "&Quantitation", 70, 34, 56, 10},
        {ControlKind::CheckBox, C::IDC_SHOW_MULTICHANNEL, "Multicha&nnel", 70, 48, 56, 10},
        {ControlKind::GroupBox, IDC_STATIC, " ToolTips ", 7, 74, 124, 30},
        {ControlKind::RadioFirst, C::IDC_TIPS_SHOW, "&Show", 14, 87, 50, 10},
        {ControlKind::Radio, C::IDC_TIPS_HIDE, "&Hide", 70, 87, 50, 10},
        {ControlKind::GroupBox, IDC_STATIC, " Color Buttons ", 138, 7, 56, 46},
        {ControlKind::RadioFirst, C::IDC_COLOUR, "&Color", 145, 20, 45, 10},
        {ControlKind::Radio, C::IDC_BLACK_WHITE, "&B&&&W", 145, 34, 45, 10},
        {ControlKind::DefaultButton, 1, "OK", 199, 7, 48, 14},
        {ControlKind::Button, 2, "Cancel", 199, 25, 48, 14},
        {ControlKind::Button, C::IDC_SAVE_POSITIONS, "Sa&ve Positions", 138, 104, 60, 14},
    }};

const ui::DialogTemplate kImpulseFilterTemplate{
    CImpulseFilterDlg::IDD,
    "Impulse filter",
    121,
    99,
    {
        {ControlKind::GroupBox, IDC_STATIC, "Filter weight", 7, 7, 56, 62},
        {ControlKind::RadioFirst, CImpulseFilterDlg::IDC_LOW, "&Low", 14, 21, 45, 10},
        {ControlKind::Radio, CImpulseFilterDlg::IDC_MEDIUM, "&Medium", 14, 35, 45, 10},
        {ControlKind::Radio, CImpulseFilterDlg::IDC_HIGH, "&High", 14, 49, 45, 10},
        {ControlKind::DefaultButton, 1, "OK", 68, 7, 46, 14},
        {ControlKind::Button, 2, "Cancel", 68, 25, 46, 14},
    }};

} // namespace

CToolbarConfigDlg::CToolbarConfigDlg(wxWindow* parent) : CDialog(kToolbarConfigTemplate, parent) { }

BOOL CToolbarConfigDlg::OnInitDialog()
{
    // The base call comes first, as the controls are looked up right after it.
    const BOOL result = CDialog::OnInitDialog();
    // The layout store is written when the frame closes; the button stays out of sight.
    if (wxWindow* save = GetDlgItem(IDC_SAVE_POSITIONS)) {
        save->Hide();
        save->Bind(wxEVT_BUTTON, [this](wxCommandEvent&) { OnSavePositions(); });
    }
    return result;
}

// One list serves both directions, from the members to the controls and back. A radio group is
// named by its first button, and its member holds the index of the checked one counted from zero.
void CToolbarConfigDlg::DoDataExchange(CDataExchange* dx)
{
    DDX_Check(dx, IDC_SHOW_MAIN, m_showMain);
    DDX_Radio(dx, IDC_TIPS_SHOW, m_toolTips);
    DDX_Radio(dx, IDC_COLOUR, m_colourButtons);
    DDX_Check(dx, IDC_SHOW_IMAGE, m_showImage);
    DDX_Check(dx, IDC_SHOW_OBJECT, m_showObject);
    DDX_Check(dx, IDC_SHOW_GRAPH, m_showGraph);
    DDX_Check(dx, IDC_SHOW_QUANTITATION, m_showQuantitation);
    DDX_Check(dx, IDC_SHOW_MULTICHANNEL, m_showMultichannel);
}

// Passes the request to the top image frame and does nothing when there is none.
void CToolbarConfigDlg::OnSavePositions()
{
    ui::CWaitCursor wait;
    if (ImageFrameHost* frame = topImageFrame())
        frame->SaveBarState();
}

CImpulseFilterDlg::CImpulseFilterDlg(wxWindow* parent)
    : CDialog(kImpulseFilterTemplate, parent), m_owner(parent)
{ }

// High is preselected and its weight sent at once, so opening the dialog already sets 0.55 on a
// frame that accepts it.
BOOL CImpulseFilterDlg::OnInitDialog()
{
    const BOOL result = CDialog::OnInitDialog();
    if (auto* high = dynamic_cast<wxRadioButton*>(GetDlgItem(IDC_HIGH)))
        high->SetValue(true);
    updateWeight();
    // Every button press passes the weight update before its own handling, OK and Cancel too.
    Bind(wxEVT_RADIOBUTTON, [this](wxCommandEvent& event) {
        updateWeight();
        // Skipping lets the press go on to its normal handling; without it OK and Cancel would not
        // close the dialog.
        event.Skip();
    });
    Bind(wxEVT_BUTTON, [this](wxCommandEvent& event) {
        updateWeight();
        event.Skip();
    });
    return result;
}

// The target is the parent given at construction, or else the application's top window. If that is
// not an ImageFrameHost, nothing is set. The stronger the choice, the smaller the number: 0.75,
// 0.6, 0.55.
void CImpulseFilterDlg::updateWeight()
{
    wxWindow* owner = m_owner ? m_owner : (wxTheApp ? wxTheApp->GetTopWindow() : nullptr);
    auto* frame = dynamic_cast<ImageFrameHost*>(owner);
    if (!frame)
        return;
    const auto checked = [this](int id) {
        auto* button = dynamic_cast<wxRadioButton*>(GetDlgItem(id));
        // A missing button counts as not checked.
        return button && button->GetValue();
    };
    // In this order, so the last checked button wins; none checked keeps the weight.
    if (checked(IDC_LOW))
        frame->SetImpulseFilterWeight(0.75);
    if (checked(IDC_MEDIUM))
        frame->SetImpulseFilterWeight(0.6);
    if (checked(IDC_HIGH))
        frame->SetImpulseFilterWeight(0.55);
}
