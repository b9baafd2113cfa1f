// ParameterViews.cpp -- the run and sleep parameter pages.
#include <tavikui/ParameterViews.h>

#include <tavikcore/Messages.h>
#include <tavikcore/TavikViews.h>

#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>

#include <vector>

#include <wx/checkbox.h>

namespace {

using ui::ControlKind;
namespace rp = runpar;

// Builds the run and sleep parameter forms and moves their values between fields and state. A
// shared page class looks up each field's limits in one range table, which serves both to check
// input and to show the range in the frame window while the field has focus. A refused value
// brings its page to the front. Each page creates its window, binds events and then fills the
// fields, in that order, and refills them whenever its state changes.
struct Field {
    int id;
    const char* label;
};

// Two columns of label and field, in the order of the data exchange.
ui::DialogTemplate makeForm(int id, const std::vector<Field>& fields)
{
    ui::DialogTemplate tpl{id, "", 372, 0, {}};
    // Rounds up, so that an odd count leaves the gap at the foot of the second column: 13 fields
    // give 7 rows, 15 give 8.
    const int rows = static_cast<int>((fields.size() + 1) / 2);
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // Fills the first column downwards before starting the second. With 13 fields, index 7
        // gives column 1 and row 0, at x = 191 and y = 7. An empty list never gets here, so there
        // is no division by zero rows.
        const int column = static_cast<int>(i) / rows, row = static_cast<int>(i) % rows;
        const int x = 7 + column * 184, y = 7 + row * 18;
        tpl.controls.push_back({ControlKind::Static, -1, fields[i].label, x, y + 2, 132, 9});
        tpl.controls.push_back({ControlKind::Edit, fields[i].id, "", x + 134, y, 40, 13});
    }
    // Size and place do not matter for these two, because bindPageEvents hides them.
    tpl.controls.push_back({ControlKind::DefaultButton, rp::OnEnter, "On Enter (&s)", 0, 0, 4, 4});
    tpl.controls.push_back({ControlKind::Button, rp::OnP, "On &p", 0, 0, 4, 4});
    // Seven units of margin above and below the rows: 7 rows give 14 + 126 = 140.
    tpl.cy = 14 + rows * 18;
    return tpl;
}

// Each form is built once, on the first call, and lives until the program ends, so the returned
// reference stays valid. A form id other than the type 2 one gets the standard form.
const ui::DialogTemplate& runForm(int form)
{
    static const ui::DialogTemplate standard =
        makeForm(rp::IDD_GENERAL, {{rp::HighPressureTime, "Matrix Fill/High-Pressure Time (sec.)"},
                                   {rp::FlushTime1, "Matrix Flush Time1 (sec.)"},
                                   {rp::RelaxationTime, "Matrix Fill/Relaxation Time (min.)"},
                                   {rp::FlushTime2, "Matrix Flush Time2 (sec.)"},
                                   {rp::LowPressureTime, "Low-Pressure Time (sec.)"},
                                   {rp::PrerunTime, "Prerun Time (min.)"},
                                   {rp::PrerunVoltage, "Prerun Voltage (kV)"},
                                   {rp::UserInputTime, "User Input Time (sec.)"},
                                   {rp::PreinjectionVoltage, "Preinjection Voltage (kV)"},
                                   {rp::PreinjectionTime, "Preinjection Time (sec.)"},
                                   {rp::PMT1, "PMT1 Voltage (V)"},
                                   {rp::PMT2, "PMT2 Voltage (V)"},
                                   {rp::RunTemperature, "Run Temperature (degrees Celsius)"}});
    static const ui::DialogTemplate type2 =
        makeForm(rp::IDD_GENERAL_TYPE2, {{rp::HighPressureTime, "Matrix Fill/High-Pressure Time (sec.)"},
                                         {rp::FlushTime, "Matrix Flush Time (sec.)"},
                                         {rp::RelaxationTime, "Matrix Fill/Relaxation Time (min.)"},
                                         {rp::LowPressureTime1, "Low-Pressure Time1 (sec.)"},
                                         {rp::PrerunTime, "Prerun Time (min.)"},
                                         {rp::LowPressureTime2, "Low-Pressure Time2 (sec.)"},
                                         {rp::PrerunVoltage, "Prerun Voltage (kV)"},
                                         {rp::UserInputTime, "User Input Time (sec.)"},
                                         {rp::PreinjectionVoltage, "Preinjection Voltage (kV)"},
                                         {rp::PreinjectionTime, "Preinjection Time (sec.)"},
                                         {rp::PMT1, "PMT1 Voltage (V)"},
                                         {rp::PMT2, "PMT2 Voltage (V)"},
                                         {rp::PMT3, "PMT3 Voltage (V)"},
                                         {rp::PMT4, "PMT4 Voltage (V)"},
                                         {rp::RunTemperature, "Run Temperature (degrees Celsius)"}});
    return form == rp::IDD_GENERAL_TYPE2 ? type2 : standard;
}

const ui::DialogTemplate kSleepForm{
    rp::IDD_SLEEP,
    "",
    200,
    66,
    {
        {ControlKind::Static, -1, "Sleep Temperature (degrees Celsius)", 7, 9, 130, 9},
        {ControlKind::Edit, rp::SleepTemperature, "", 140, 7, 40, 13},
        {ControlKind::Static, -1, "Sleep Time (hours)", 7, 27, 130, 9},
        {ControlKind::Edit, rp::SleepTime, "", 140, 25, 40, 13},
        {ControlKind::CheckBox, rp::SleepAfterRun, "Sleep After This &Run:", 7, 45, 120, 12},
        {ControlKind::DefaultButton, rp::OnEnter, "On Enter (&s)", 0, 0, 4, 4},
        {ControlKind::Button, rp::OnP, "On &p", 0, 0, 4, 4},
    }};

} // namespace

// Success means that no exchange or check marked the local CDataExchange as failed.
BOOL CParameterPage::UpdateData(BOOL saveAndValidate)
{
    CDataExchange dx(this, saveAndValidate);
    DoDataExchange(&dx);
    return dx.failed() ? FALSE : TRUE;
}

void CParameterPage::ShowRange(int control)
{
    if (!m_pViews)
        return;
    const auto it = ranges().find(control);
    // A control without an entry falls back to a default CMinMaxPair; the exchange methods do the
    // same, so the range shown and the range checked agree.
    const CMinMaxPair range = it == ranges().end() ? CMinMaxPair{} : it->second;
    if (range.bInteger)
        m_pViews->FrameWindow().ShowValueRangeInt(range.nMin, range.nMax);
    else
        m_pViews->FrameWindow().ShowValueRangeFloat(static_cast<float>(range.nMin),
                                                    static_cast<float>(range.nMax));
}

void CParameterPage::refused(CDataExchange* dx, int control)
{
    // Acts only when values are being read from the fields, so filling a form never switches tabs.
    // The tab comes first because a field losing focus clears the range display, which ShowRange
    // then sets.
    if (dx->m_bSaveAndValidate && m_pViews) {
        m_pViews->TaskView().SelectParameterTab(m_nTab);
        ShowRange(control);
    }
}

void CParameterPage::exchange(CDataExchange* dx, int control, int& value)
{
    // Remembers the earlier state so that only the first refused field is reported. If two fields
    // are bad, the second enters with failedBefore already true and does not take the tab or the
    // range display from the first.
    const bool failedBefore = dx->failed();
    DDX_Text(dx, control, value);
    const auto it = ranges().find(control);
    const CMinMaxPair range = it == ranges().end() ? CMinMaxPair{} : it->second;
    // The casts need limits that are not negative: a minimum of -1 would turn into a huge unsigned
    // number.
    DDV_MinMaxUInt(dx, control, value, static_cast<unsigned>(range.nMin), static_cast<unsigned>(range.nMax));
    if (!failedBefore && dx->failed())
        refused(dx, control);
}

void CParameterPage::exchange(CDataExchange* dx, int control, float& value)
{
    const bool failedBefore = dx->failed();
    DDX_Text(dx, control, value);
    const auto it = ranges().find(control);
    const CMinMaxPair range = it == ranges().end() ? CMinMaxPair{} : it->second;
    // Works like the integer version, with the limits narrowed to float just as ShowRange does for
    // display.
    DDV_MinMaxFloat(dx, control, value, static_cast<float>(range.nMin), static_cast<float>(range.nMax));
    if (!failedBefore && dx->failed())
        refused(dx, control);
}

// Needs the controls to exist already, so it is called after CFormView::Create. Fields that have
// no entry in ranges() get no focus handlers.
void CParameterPage::bindPageEvents()
{
    for (const auto& [control, range] : ranges()) {
        if (wxWindow* field = GetDlgItem(control)) {
            // The id is copied into the handler, which outlives this loop. Skip lets the control
            // carry on with its own focus handling.
            field->Bind(wxEVT_SET_FOCUS, [this, id = control](wxFocusEvent& event) {
                ShowRange(id);
                event.Skip();
            });
            field->Bind(wxEVT_KILL_FOCUS, [this](wxFocusEvent& event) {
                if (m_pViews)
                    m_pViews->FrameWindow().ClearValueRange();
                event.Skip();
            });
        }
    }
    for (int id : {runpar::OnEnter, runpar::OnP}) {
        if (wxWindow* button = GetDlgItem(id)) {
            // Hidden: they only catch Enter and their mnemonics.
            button->Hide();
            // Bound on the page and not on the button, since command events travel up from a
            // control to its parent.
            Bind(
                wxEVT_BUTTON,
                [this](wxCommandEvent&) {
                    if (m_pViews)
                        m_pViews->TaskView().FocusTaskList();
                },
                ui::wxIdOf(id));
        }
    }
}

// The same instrument type picks the form and sets up m_state. They must agree, because the
// exchange asks m_state which form is in use.
CGeneralParView::CGeneralParView(int instrumentType, CTavikViews* views)
    : CParameterPage(runForm(instrumentType == 2 ? rp::IDD_GENERAL_TYPE2 : rp::IDD_GENERAL), views, 1),
      m_state(instrumentType)
{ }

BOOL CGeneralParView::Create(wxWindow* parent, int id, const CRect& rect)
{
    // When the window cannot be made, nothing is bound or filled.
    if (!CFormView::Create(parent, id, rect))
        return FALSE;
    bindPageEvents();
    UpdateData(FALSE);
    return TRUE;
}

// The calls follow the order of the fields in runForm, so the first one reported as refused is
// also the first on the form. A field added to one place needs its line in the other.
void CGeneralParView::DoDataExchange(CDataExchange* dx)
{
    CRunParameters& v = m_state.m_values;
    const bool type2 = m_state.GetForm() == rp::IDD_GENERAL_TYPE2;
    exchange(dx, rp::HighPressureTime, v.nHighPressureTime);
    if (type2)
        exchange(dx, rp::FlushTime, v.nFlushTime);
    else
        exchange(dx, rp::FlushTime1, v.nFlushTime1);
    exchange(dx, rp::RelaxationTime, v.fRelaxationTime);
    // Type 2 has two low-pressure times, the second after the prerun time; the standard form has a
    // second flush time and one low-pressure time instead.
    if (type2) {
        exchange(dx, rp::LowPressureTime1, v.nLowPressureTime1);
    } else {
        exchange(dx, rp::FlushTime2, v.nFlushTime2);
        exchange(dx, rp::LowPressureTime, v.nLowPressureTime);
    }
    exchange(dx, rp::PrerunTime, v.fPrerunTime);
    if (type2)
        exchange(dx, rp::LowPressureTime2, v.nLowPressureTime2);
    exchange(dx, rp::PrerunVoltage, v.fPrerunVoltage);
    exchange(dx, rp::UserInputTime, v.nUserInputTime);
    exchange(dx, rp::PreinjectionVoltage, v.fPreinjectionVoltage);
    exchange(dx, rp::PreinjectionTime, v.nPreinjectionTime);
    // The labels count from 1 and the array from 0, so PMT1 is element 0. Elements 2 and 3 are
    // exchanged for type 2 only.
    exchange(dx, rp::PMT1, v.nPMTVoltage[0]);
    exchange(dx, rp::PMT2, v.nPMTVoltage[1]);
    if (type2) {
        exchange(dx, rp::PMT3, v.nPMTVoltage[2]);
        exchange(dx, rp::PMT4, v.nPMTVoltage[3]);
    }
    exchange(dx, rp::RunTemperature, v.fRunTemperature);
}

void CGeneralParView::EnableControls(BOOL enable)
{
    // Walking the template covers whichever form is in use without a second list of ids. Labels
    // and the hidden buttons are passed over by kind.
    for (const ui::ControlTemplate& control : formTemplate().controls)
        if (control.kind == ControlKind::Edit)
            if (wxWindow* field = GetDlgItem(control.id))
                field->Enable(enable != 0);
}

void CGeneralParView::RestoreValues()
{
    m_state.RestoreValues();
    // The state changes first; without this refill the fields would still show the old values, and
    // the next save would read them back.
    UpdateData(FALSE);
}

void CGeneralParView::ApplyPlateValues(const CAttributes& plate)
{
    m_state.ApplyPlateValues(plate);
    UpdateData(FALSE);
}

CSleepParView::CSleepParView(int instrumentType, CTavikViews* views)
    : CParameterPage(kSleepForm, views, 0), m_state(instrumentType)
{ }

BOOL CSleepParView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!CFormView::Create(parent, id, rect))
        return FALSE;
    bindPageEvents();
    // Bound before the first fill, and only after the checkbox has been created.
    Bind(
        wxEVT_CHECKBOX, [this](wxCommandEvent&) { OnSleepAfterRun(); }, ui::wxIdOf(rp::SleepAfterRun));
    UpdateData(FALSE);
    return TRUE;
}

void CSleepParView::DoDataExchange(CDataExchange* dx)
{
    // The checkbox is not part of the exchange; the code that needs it reads the control directly.
    exchange(dx, rp::SleepTemperature, m_state.m_values.fSleepTemperature);
    exchange(dx, rp::SleepTime, m_state.m_values.fSleepTime);
}

void CSleepParView::EnableControls(BOOL enable)
{
    auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(rp::SleepAfterRun));
    // The fields open only when enabling is asked for and the box is not ticked, so a general
    // request to enable cannot unlock them while sleep is set. A missing box counts as unticked.
    const bool on = enable && !(box && box->GetValue());
    for (int id : {rp::SleepTemperature, rp::SleepTime})
        if (wxWindow* field = GetDlgItem(id))
            field->Enable(on);
}

void CSleepParView::RestoreValues()
{
    m_state.RestoreValues();
    UpdateData(FALSE);
}

void CSleepParView::OnSleepAfterRun()
{
    auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(rp::SleepAfterRun));
    if (!box)
        return;
    if (box->GetValue()) {
        struct Check {
            int id;
            float lower, upper;
            float* member;
        };
        // Time is checked before temperature, against limits written here and not taken from
        // ranges(): 1 to 16 hours and 25 to 30 degrees.
        const Check checks[] = {{rp::SleepTime, 1, 16, &m_state.m_values.fSleepTime},
                                {rp::SleepTemperature, 25, 30, &m_state.m_values.fSleepTemperature}};
        for (const Check& check : checks) {
            wxWindow* field = GetDlgItem(check.id);
            std::string message;
            // The first failure ends the switch. A time of 20 hours, for example, unticks the box,
            // puts the focus on that field, shows the message and leaves both fields enabled.
            if (!CheckSleepField(ui::windowText(field), check.lower, check.upper, *check.member, message)) {
                box->SetValue(false);
                if (field)
                    field->SetFocus();
                tavik::askMessage(message, MB_OK);
                return;
            }
        }
        // Focus moves to the task list before the fields are disabled, so that it is not left on a
        // disabled control.
        if (m_pViews)
            m_pViews->TaskView().FocusTaskList();
        EnableControls(FALSE);
        return;
    }
    // Unticking opens the fields only if the task view allows editing; a page without views is not
    // held back. Otherwise they stay as they are.
    if (!m_pViews || m_pViews->TaskView().CanEditSleepParameters()) {
        EnableControls(TRUE);
        Navigate();
    }
}
