// VolumeReportSetupDlgTest.cpp -- the Volume Report Setup dialog on an empty profile: every box on
// and "Image and Results"; OK in preferences mode with two windows open asks before it reaches
// them; image mode shows and takes the active window's own switches.
#include "quantwx/CVolumeReportSetupDlg.h"

#include <settings/VolumeReportSetup.h>
#include <testkit/TempRoot.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/radiobut.h>

#include <vector>

namespace {

// Checks the dialog from opening to storing: what its controls show, and where their values go.
// Each test gives the dialog a host whose main preferences and two windows are plain members,
// opens it through the fixture, changes controls by id, calls storeOptions and then reads the
// host's windows directly. Both windows start as copies of main, and the first is also the active
// image, so a store into one can be told from a store into both. The fixture puts back the
// program-wide options and clears the host pointer afterwards.
class Host : public VolumeReportSetupHost {
public:
    CPreferences* mainPreferences() override { return &main; }
    CPreferences* activeImagePreferences() override { return &windows[0]; }
    std::vector<CPreferences*> openWindowPreferences() override { return {&windows[0], &windows[1]}; }
    // Must stay declared above windows, whose initializer copies it.
    CPreferences main;
    std::vector<CPreferences> windows{main, main};
};

class VolumeReportSetupDialog : public ui::testing::GuiTest {
protected:
    void TearDown() override
    {
        if (dialog)
            dialog->Destroy();
        // Destroy can put off the deletion to the event loop, so events are handled before the
        // host is cleared.
        pump();
        // The host is a local of the test body; a pointer left here would outlast it.
        CVolumeReportSetupDlg::setHost(nullptr);
        SetVolumeReportOptions(saved);
        GuiTest::TearDown();
    }
    CVolumeReportSetupDlg* make(int usePreferences)
    {
        if (dialog)
            dialog->Destroy();
        dialog = new CVolumeReportSetupDlg(nullptr, usePreferences);
        EXPECT_TRUE(dialog->Create(nullptr));
        pump();
        return dialog;
    }
    // Reads a check box or a radio button alike; an id with neither gives false.
    bool on(int id) const
    {
        wxWindow* item = dialog->GetDlgItem(id);
        if (auto* box = dynamic_cast<wxCheckBox*>(item))
            return box->GetValue();
        auto* radio = dynamic_cast<wxRadioButton*>(item);
        return radio && radio->GetValue();
    }

    testkit::TempRoot root;
    CVolumeReportOptions saved = GetVolumeReportOptions();
    CVolumeReportSetupDlg* dialog = nullptr;
};

} // namespace

TEST_F(VolumeReportSetupDialog, AnEmptyProfileShowsEveryBoxAndPropagatesOnYes)
{
    Host host;
    CVolumeReportSetupDlg::setHost(&host);
    make(1);
    EXPECT_EQ(dialog->GetTitle(), "Volume Report Setup");
    ASSERT_EQ(CVolumeReportSetupDlg::SwitchBoxes().size(), 26u);
    for (const auto& box : CVolumeReportSetupDlg::SwitchBoxes())
        EXPECT_TRUE(on(box.id)) << box.text;
    EXPECT_TRUE(on(CVolumeReportSetupDlg::IDC_IMAGE_AND_RESULTS));
    EXPECT_FALSE(on(CVolumeReportSetupDlg::IDC_RESULTS_ONLY));
    expectLegible(dialog);
    expectMatchesReference(capture(dialog), CORVEX_TEST_DATA "/volume_report_setup.png");

    dynamic_cast<wxCheckBox*>(dialog->GetDlgItem(1014))->SetValue(false); // Volume
    dynamic_cast<wxRadioButton*>(dialog->GetDlgItem(CVolumeReportSetupDlg::IDC_RESULTS_ONLY))->SetValue(true);
    // The reply has to be queued before storeOptions, which asks its question while it runs.
    answers = {IDYES};
    EXPECT_EQ(dialog->storeOptions(), 1);
    EXPECT_EQ(messages, std::vector<std::string>{"Propagate Changes to all open files?"});
    for (const CPreferences& window : host.windows) {
        EXPECT_FALSE(window.volumeOptions().on(CVolumeReportOptions::Volume));
        EXPECT_TRUE(window.volumeOptions().on(CVolumeReportOptions::ResultsOnly));
    }
    EXPECT_FALSE(GetVolumeReportOptions().on(CVolumeReportOptions::Volume));

    // The next opening reads the profile the OK wrote.
    make(1);
    EXPECT_FALSE(on(1014));
    EXPECT_TRUE(on(CVolumeReportSetupDlg::IDC_RESULTS_ONLY));
}

TEST_F(VolumeReportSetupDialog, ImageModeShowsTheActiveWindowsOwnSwitches)
{
    Host host;
    CVolumeReportOptions own = host.windows[0].volumeOptions();
    own.set(CVolumeReportOptions::Median, 0);
    // The 1 stores own into the window; the second window is not touched and keeps its copy of
    // main.
    host.windows[0].ExchangeVolumeReportOptions(own, 1);
    CVolumeReportSetupDlg::setHost(&host);
    make(0);
    EXPECT_FALSE(on(1021)); // Median
    EXPECT_TRUE(on(1020)); // Sum
    dynamic_cast<wxCheckBox*>(dialog->GetDlgItem(1020))->SetValue(false);
    dialog->storeOptions();
    EXPECT_TRUE(messages.empty());
    EXPECT_FALSE(host.windows[0].volumeOptions().on(CVolumeReportOptions::Sum));
    // The second window keeps Sum, so image mode stored into the active one alone.
    EXPECT_TRUE(host.windows[1].volumeOptions().on(CVolumeReportOptions::Sum));
}
