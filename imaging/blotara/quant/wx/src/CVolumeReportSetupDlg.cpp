// CVolumeReportSetupDlg.cpp -- the Volume Report Setup dialog; what it loads and stores is
// BlotaraShell's (VolumeReportSetup.h).
#include "quantwx/CVolumeReportSetupDlg.h"

#include <settings/VolumeReportSetup.h>

#include <wx/checkbox.h>
#include <wx/radiobut.h>

// Shows the volume report's options as check boxes and one pair of radio buttons, and writes them
// back on OK. One table of boxes drives the layout, the loading and the reading, so the three
// cannot disagree about which control belongs to which option. Loading and storing go through
// volumesetup, which receives the preferences flag and a host that supplies the preference
// records. The host is process-wide and is looked up at each load and store, with an empty one
// standing in while none is set.
IMPLEMENT_DYNAMIC(CVolumeReportSetupDlg, CDialog)

namespace {

// Returns a reference to the pointer itself so that setHost can assign through it. Null means that
// no host is set.
VolumeReportSetupHost*& host()
{
    static VolumeReportSetupHost* current = nullptr;
    return current;
}

/// No main window: no records but the program's current options.
class NoRecords : public VolumeReportSetupHost {
public:
    CPreferences* mainPreferences() override { return nullptr; }
    CPreferences* activeImagePreferences() override { return nullptr; }
    std::vector<CPreferences*> openWindowPreferences() override { return {}; }
};

// Gives callers a usable host in every case, so volumesetup never has to be handed a null one.
VolumeReportSetupHost& records()
{
    static NoRecords none;
    return host() ? *host() : none;
}

} // namespace

const std::vector<CVolumeReportSetupDlg::SwitchBox>& CVolumeReportSetupDlg::SwitchBoxes()
{
    using O = CVolumeReportOptions;
    // Template picks boxes by position: entries 0 to 5 form the header, 6 to 23 the two result
    // columns, and 24 and 25 the long rows. Inserting or moving an entry shifts the layout. The
    // ids do not follow the positions; 1026 sits at index 24.
    static const std::vector<SwitchBox> boxes{
        {1007, "User Name", O::UserName},
        {1008, "Image Name", O::ImageName},
        {1009, "Image Comment", O::ImageComment},
        {1010, "Present Time/Date", O::PresentTimeDate},
        {1011, "Scan Time/Date", O::ScanTimeDate},
        {1012, "Prep. Time/Date", O::PrepTimeDate},
        {1013, "Object Name", O::ObjectName},
        {1014, "Volume", O::Volume},
        {1015, "Percent", O::Percent},
        {1016, "Background Value", O::BgValue},
        {1017, "Background Type", O::BgType},
        {1018, "Average", O::Average},
        {1019, "Standard Deviation", O::StandardDeviation},
        {1020, "Sum", O::Sum},
        {1021, "Median", O::Median},
        {1022, "Area", O::Area},
        {1023, "Maximum Value", O::MaxValue},
        {1024, "Maximum Position", O::MaxPosition},
        {1025, "Minimum Value", O::MinValue},
        {1027, "Minimum Position", O::MinPosition},
        {1028, "Centroid", O::Centroid},
        {1029, "Perimeter", O::Perimeter},
        {1030, "Width, Height", O::WidthHeight},
        {1031, "Comment", O::Comment},
        {1026, "Sum Above Background", O::SumAboveBg},
        {1032, "# Pixels Above Background", O::PixelsAboveBg},
    };
    return boxes;
}

const ui::DialogTemplate& CVolumeReportSetupDlg::Template()
{
    // Built on the first call and kept, so the constructor can pass on a reference to it.
    static const ui::DialogTemplate tpl = [] {
        using K = ui::ControlKind;
        ui::DialogTemplate t{kTemplateId, "Volume Report Setup", 175, 244, {}};
        const auto& boxes = SwitchBoxes();
        t.controls.push_back({K::GroupBox, 1002, "&Header", 7, 4, 161, 50});
        // Fills two columns of three, downwards first. Entry 4 lands in the right column at x 92,
        // y 16 + 1 * 11 = 27.
        for (std::size_t i = 0; i < 6; ++i)
            t.controls.push_back({K::CheckBox, boxes[i].id, boxes[i].text, i < 3 ? 14 : 92,
                                  16 + static_cast<int>(i % 3) * 11, 72, 10});
        t.controls.push_back({K::GroupBox, 1003, "&Results", 7, 58, 161, 126});
        // Eighteen columns in two columns of nine; the two long names take whole rows.
        for (std::size_t i = 6; i < 24; ++i) {
            // Counts from the first result box. At i = 15, k is 9, which starts the right column
            // at x 92 and y 70; k = 8 ends the left one at y 150, just above the long rows at 160
            // and 170.
            const int k = static_cast<int>(i - 6);
            t.controls.push_back(
                {K::CheckBox, boxes[i].id, boxes[i].text, k < 9 ? 14 : 92, 70 + (k % 9) * 10, 74, 10});
        }
        t.controls.push_back({K::CheckBox, boxes[24].id, boxes[24].text, 14, 160, 140, 10});
        t.controls.push_back({K::CheckBox, boxes[25].id, boxes[25].text, 14, 170, 140, 10});
        t.controls.push_back({K::GroupBox, 1004, "Print &Format", 7, 188, 161, 28});
        t.controls.push_back({K::RadioFirst, IDC_IMAGE_AND_RESULTS, "Image and Results", 14, 200, 74, 10});
        t.controls.push_back({K::Radio, IDC_RESULTS_ONLY, "Results Only", 92, 200, 70, 10});
        t.controls.push_back({K::DefaultButton, IDOK, "OK", 36, 224, 48, 14});
        t.controls.push_back({K::Button, IDCANCEL, "&Cancel", 92, 224, 48, 14});
        return t;
    }();
    return tpl;
}

CVolumeReportSetupDlg::CVolumeReportSetupDlg(wxWindow* parent, int usePreferences)
    : CDialog(Template(), parent), usePreferences(usePreferences)
{ }

// Keeps the bare pointer, so the host must outlive its use here. Passing null brings back the
// empty host.
void CVolumeReportSetupDlg::setHost(VolumeReportSetupHost* h)
{
    host() = h;
}

// Serves check boxes and radio buttons alike; an id with no control, or one of another kind, is
// ignored.
void CVolumeReportSetupDlg::check(int id, bool on)
{
    wxWindow* item = GetDlgItem(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(item))
        box->SetValue(on);
    else if (auto* radio = dynamic_cast<wxRadioButton*>(item))
        radio->SetValue(on);
}

// The counterpart of check, giving false where check would do nothing.
bool CVolumeReportSetupDlg::checked(int id) const
{
    wxWindow* item = GetDlgItem(id);
    if (auto* box = dynamic_cast<wxCheckBox*>(item))
        return box->GetValue();
    if (auto* radio = dynamic_cast<wxRadioButton*>(item))
        return radio->GetValue();
    return false;
}

void CVolumeReportSetupDlg::loadOptions()
{
    const CVolumeReportOptions options = volumesetup::load(usePreferences != 0, records());
    for (const SwitchBox& box : SwitchBoxes())
        check(box.id, options.on(box.option));
    // One option sets both radio buttons, so exactly one of the pair is asked to be on.
    const bool resultsOnly = options.on(CVolumeReportOptions::ResultsOnly);
    check(IDC_RESULTS_ONLY, resultsOnly);
    check(IDC_IMAGE_AND_RESULTS, !resultsOnly);
}

CVolumeReportOptions CVolumeReportSetupDlg::shownOptions() const
{
    CVolumeReportOptions options;
    for (const SwitchBox& box : SwitchBoxes())
        options.set(box.option, checked(box.id) ? 1 : 0);
    // With neither button on, ResultsOnly keeps the value that a new CVolumeReportOptions starts
    // with.
    if (checked(IDC_IMAGE_AND_RESULTS))
        options.set(CVolumeReportOptions::ResultsOnly, 0);
    else if (checked(IDC_RESULTS_ONLY))
        options.set(CVolumeReportOptions::ResultsOnly, 1);
    return options;
}

// The result is the go-ahead that OnOK waits for before closing the dialog.
int CVolumeReportSetupDlg::storeOptions()
{
    volumesetup::store(shownOptions(), usePreferences != 0, records());
    return 1;
}

BOOL CVolumeReportSetupDlg::OnInitDialog()
{
    loadOptions();
    return 1;
}

void CVolumeReportSetupDlg::OnOK()
{
    if (storeOptions())
        EndDialog(IDOK);
}
