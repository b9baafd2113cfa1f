// CAreaReportSetupDlg.cpp -- template 141; the controls are read and set by hand.
#include <reportswx/CAreaReportSetupDlg.h>

#include <reports/AreaReportSetup.h>

#include <ui/DialogTemplate.h>

#include <wx/checkbox.h>
#include <wx/radiobut.h>

// Lets the user choose which header lines and result columns an area report shows, its units and
// its print format. Opening the dialog loads the record kept for m_mode into the controls, and OK
// builds a new record from them and stores it under the same mode. Loading and storing walk one
// table that pairs check box ids with switches, while the two radio groups are translated by hand.
// The ids in that table and in the template must agree, since controls are found by id alone.
IMPLEMENT_DYNAMIC(CAreaReportSetupDlg, CDialog)

namespace {

using ui::ControlKind;
using Opt = CAreaReportOptions;

// Named because the template, OnInitDialog and OnOK all use these ids; the Units values they stand
// for are 1, 0 and 2 in this order.
constexpr int kDistance = 1049, kPixel = 1051, kXYPosition = 11078;
constexpr int kGraphAndResults = 1047, kResultsOnly = 1048;

// Check box and switch, for every switch the dialog shows.
constexpr struct {
    // A new switch needs a row here and a check box with the same id in setupTemplate; a row
    // without its box is skipped on loading and stored as 0.
    int id;
    Opt::Switch field;
} kChecks[] = {
    {1026, Opt::UserName},
    {1032, Opt::GraphName},
    {1033, Opt::ImageName},
    {1034, Opt::ImageComment},
    {1035, Opt::PresentTimeDate},
    {1036, Opt::ScanTimeDate},
    {1037, Opt::PrepTimeDate},
    {1038, Opt::PeakNumber},
    {1039, Opt::Area},
    {1040, Opt::Height},
    {1041, Opt::Percent},
    {1043, Opt::Start},
    {1044, Opt::Apex},
    {1045, Opt::End},
    {1046, Opt::Separation},
};

// Built on the first call and shared by later dialogs. RadioFirst opens a new group, so the radio
// buttons of a group must follow it directly, or choosing a format could clear the units.
const ui::DialogTemplate& setupTemplate()
{
    static const ui::DialogTemplate tpl{
        141,
        "Area Report Setup",
        179,
        218,
        {
            {ControlKind::GroupBox, 1056, "&Header", 5, 0, 164, 59},
            {ControlKind::CheckBox, 1026, "User Name", 13, 13, 72, 11},
            {ControlKind::CheckBox, 1032, "Graph Name", 13, 24, 70, 11},
            {ControlKind::CheckBox, 1033, "Image Name", 13, 35, 72, 11},
            {ControlKind::CheckBox, 1034, "Image Comment", 13, 46, 72, 11},
            {ControlKind::CheckBox, 1035, "Present Time/Date", 90, 15, 75, 11},
            {ControlKind::CheckBox, 1036, "Scan Time/Date", 90, 27, 77, 11},
            {ControlKind::CheckBox, 1037, "Prep. Time/Date", 90, 39, 76, 11},
            {ControlKind::GroupBox, 1055, "&Results", 6, 59, 164, 73},
            {ControlKind::CheckBox, 1038, "Peak Number", 13, 74, 69, 11},
            {ControlKind::CheckBox, 1039, "Area", 13, 85, 70, 11},
            {ControlKind::CheckBox, 1040, "Height", 13, 96, 70, 11},
            {ControlKind::CheckBox, 1041, "Percent", 13, 107, 72, 11},
            {ControlKind::CheckBox, 1043, "Start", 93, 75, 63, 11},
            {ControlKind::CheckBox, 1044, "Apex", 93, 86, 63, 11},
            {ControlKind::CheckBox, 1045, "End", 93, 97, 74, 11},
            {ControlKind::CheckBox, 1046, "Separation", 93, 108, 69, 11},
            {ControlKind::GroupBox, 1005, "&Units", 6, 135, 164, 30},
            {ControlKind::RadioFirst, kDistance, "Distance", 9, 149, 42, 10},
            {ControlKind::Radio, kPixel, "Pixel", 61, 150, 30, 10},
            {ControlKind::Radio, kXYPosition, "X, Y Position", 105, 150, 56, 10},
            {ControlKind::GroupBox, 1054, "Print &Format", 6, 167, 164, 30},
            {ControlKind::RadioFirst, kGraphAndResults, "Graph and Results", 9, 179, 80, 10},
            {ControlKind::Radio, kResultsOnly, "Results Only", 94, 179, 71, 10},
            {ControlKind::DefaultButton, IDOK, "&OK", 34, 200, 50, 16},
            {ControlKind::Button, IDCANCEL, "&Cancel", 90, 200, 50, 16},
        }};
    return tpl;
}

} // namespace

// The mode picks the record that is loaded and stored; the controls are filled later, in
// OnInitDialog.
CAreaReportSetupDlg::CAreaReportSetupDlg(wxWindow* parent, int mode)
    : CDialog(setupTemplate(), parent), m_mode(mode)
{ }

BOOL CAreaReportSetupDlg::OnInitDialog()
{
    // The base class goes first, so that the controls exist when GetDlgItem looks for them.
    CDialog::OnInitDialog();
    const CAreaReportOptions record = reports::areaSetupRecord(m_mode);
    for (const auto& c : kChecks)
        if (auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(c.id)))
            box->SetValue(record.get(c.field) != 0);
    const int units = record.get(Opt::Units);
    // Any value other than 1 or 0 selects the X, Y position: a stored 5 would show that button and
    // be written back as 2 on OK.
    const int unitsId = units == 1 ? kDistance : units == 0 ? kPixel : kXYPosition;
    for (const int id : {kDistance, kPixel, kXYPosition})
        if (auto* radio = dynamic_cast<wxRadioButton*>(GetDlgItem(id)))
            radio->SetValue(id == unitsId);
    // Any nonzero value counts as results only and comes back as 1.
    const int formatId = record.get(Opt::ResultsOnly) == 0 ? kGraphAndResults : kResultsOnly;
    for (const int id : {kGraphAndResults, kResultsOnly})
        if (auto* radio = dynamic_cast<wxRadioButton*>(GetDlgItem(id)))
            radio->SetValue(id == formatId);
    return TRUE;
}

// Stores the record before closing, so the new settings are in place when the dialog's caller goes
// on.
void CAreaReportSetupDlg::OnOK()
{
    // Reads check boxes and radio buttons alike; an id that finds neither counts as not checked.
    const auto checked = [this](int id) {
        if (auto* box = dynamic_cast<wxCheckBox*>(GetDlgItem(id)))
            return box->GetValue();
        if (auto* radio = dynamic_cast<wxRadioButton*>(GetDlgItem(id)))
            return radio->GetValue();
        return false;
    };
    // Starts from the record's own defaults, not from the one loaded in OnInitDialog, so a field
    // that isn't set below doesn't carry over its stored value.
    CAreaReportOptions record;
    for (const auto& c : kChecks)
        record.set(c.field, checked(c.id) ? 1 : 0);
    // The last choice is the fallback: with neither Distance nor Pixel checked the units become 2,
    // just as the format becomes results only when its first button is off.
    record.set(Opt::Units, checked(kDistance) ? 1 : checked(kPixel) ? 0 : 2);
    record.set(Opt::ResultsOnly, checked(kGraphAndResults) ? 0 : 1);
    reports::storeAreaSetup(m_mode, record);
    EndDialog(IDOK);
}
