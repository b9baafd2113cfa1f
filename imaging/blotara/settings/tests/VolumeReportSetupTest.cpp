// VolumeReportSetupTest.cpp -- the Volume Report Setup's switches against the profile, the main
// window's record and the records of the open windows, in both modes.
#include "settings/BlotaraProfile.h"
#include "settings/VolumeReportSetup.h"

#include <gtest/gtest.h>
#include <os/Profile.h>
#include <testkit/TempRoot.h>
#include <ui/MessageBox.h>

#include <string>
#include <vector>

namespace {

// Stands in for the program's windows: one main record and a list of window records, the first of
// which counts as active. Tests build a Host, call volumesetup::load and then store through it,
// and compare the records, the program's options, the profile and the questions asked. The
// pointers handed out lead into `windows`, so that vector must not grow while they are in use.
class Host : public VolumeReportSetupHost {
public:
    CPreferences* mainPreferences() override { return &main; }
    CPreferences* activeImagePreferences() override { return windows.empty() ? nullptr : &windows[0]; }
    std::vector<CPreferences*> openWindowPreferences() override
    {
        std::vector<CPreferences*> out;
        for (CPreferences& p : windows)
            out.push_back(&p);
        return out;
    }
    // Read from the profile when the Host is made, so anything the record should start with must
    // be stored before that.
    CPreferences main;
    std::vector<CPreferences> windows;
};

class VolumeReportSetup : public ::testing::Test {
protected:
    // The handler answers in place of a dialog and notes each question. It reads `answer` when
    // called, so a test can change the reply after the fixture is built.
    VolumeReportSetup()
    {
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            asked.emplace_back(text);
            return answer;
        });
    }
    // The message box handler and the program's options outlive a test, so both are put back for
    // the tests that follow.
    ~VolumeReportSetup() override
    {
        ui::setMessageBoxHandler(previous);
        SetVolumeReportOptions(saved);
    }
    static std::string stored(const char* key)
    {
        return os::readProfileString(kPrefVolumeSection, key, "<missing>", blotara::kProfileFile);
    }
    /// Every switch on but the two the dialog leaves to the record, with `off` cleared.
    static CVolumeReportOptions choice(std::vector<CVolumeReportOptions::Switch> off, bool resultsOnly)
    {
        CVolumeReportOptions o;
        for (auto s : off)
            o.set(s, 0);
        // Set explicitly because a new option set has it off. The grid column stays at 0, which
        // lets the tests see whether a record keeps its own value.
        o.set(CVolumeReportOptions::ResultsOnly, resultsOnly ? 1 : 0);
        return o;
    }

    testkit::TempRoot root;
    CVolumeReportOptions saved = GetVolumeReportOptions();
    std::vector<std::string> asked;
    int answer = IDYES;
    ui::MessageBoxHandler previous;
};

} // namespace

TEST_F(VolumeReportSetup, AnEmptyProfileShowsEveryBoxOnAndImageAndResults)
{
    Host host;
    CVolumeReportOptions before;
    // Both switches are the opposite of what an empty profile gives, so they come out right only
    // if load overwrites them.
    before.set(CVolumeReportOptions::Volume, 0);
    before.set(CVolumeReportOptions::ResultsOnly, 1);
    SetVolumeReportOptions(before);
    const CVolumeReportOptions shown = volumesetup::load(true, host);
    for (int s = 0; s < CVolumeReportOptions::Count; ++s) {
        if (s != CVolumeReportOptions::ResultsOnly && s != CVolumeReportOptions::GridColumn) {
            EXPECT_EQ(shown.get(CVolumeReportOptions::Switch(s)), 1) << s;
        }
    }
    EXPECT_EQ(volumesetup::printFormatOf(shown), 1) << "Image and Results";
    EXPECT_EQ(GetVolumeReportOptions(), shown) << "opening replaces the program's options";

    // A print format other than 1 and 2 leaves results-only as it was.
    ASSERT_TRUE(
        WritePrivateProfileString(kPrefVolumeSection, "VOLUME_RPT_PRINT_FORMAT", "7", blotara::kProfileFile));
    // The earlier load cleared the switch, so it is turned on again in the program's options. The
    // host's record was built before the 7 was written, so the test passes only if load reads the
    // profile anew.
    GetVolumeReportOptions().set(CVolumeReportOptions::ResultsOnly, 1);
    EXPECT_TRUE(volumesetup::load(true, host).on(CVolumeReportOptions::ResultsOnly));
}

TEST_F(VolumeReportSetup, PreferencesModeAsksBeforeItReachesTheOpenWindows)
{
    for (int yes = 0; yes < 2; ++yes) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        // Both passes share one fixture, so the first pass's question must not count in the
        // second.
        asked.clear();
        answer = yes ? IDYES : IDNO;
        Host host;
        // Both windows start as copies of the main record; then only the second has its grid
        // column turned off, so the two must end up different there although they get the same
        // choice.
        host.windows.resize(2, host.main);
        CVolumeReportOptions gridByRow = host.windows[1].volumeOptions();
        gridByRow.set(CVolumeReportOptions::GridColumn, 0);
        host.windows[1].ExchangeVolumeReportOptions(gridByRow, 1);
        // Copies taken before store, for the No pass to show that the windows did not change.
        const CVolumeReportOptions before0 = host.windows[0].volumeOptions();
        const CVolumeReportOptions before1 = host.windows[1].volumeOptions();

        volumesetup::load(true, host);
        const CVolumeReportOptions chosen =
            choice({CVolumeReportOptions::Volume, CVolumeReportOptions::Median}, true);
        volumesetup::store(chosen, true, host);

        // Comparing the whole list also proves that the question came once, not once for each
        // window.
        EXPECT_EQ(asked, std::vector<std::string>{volumesetup::kPropagateQuestion});
        EXPECT_EQ(stored("VOLUME_RPT_VOLUME"), "0");
        EXPECT_EQ(stored("VOLUME_RPT_MEDIAN"), "0");
        EXPECT_EQ(stored("VOLUME_RPT_AREA"), "1");
        EXPECT_EQ(stored("VOLUME_RPT_PRINT_FORMAT"), "2");
        EXPECT_FALSE(host.main.volumeOptions().on(CVolumeReportOptions::Volume));
        EXPECT_TRUE(host.main.volumeOptions().on(CVolumeReportOptions::GridColumn))
            << "kept, not the dialog's 0";
        EXPECT_FALSE(GetVolumeReportOptions().on(CVolumeReportOptions::Volume))
            << "the program takes it either way";
        EXPECT_TRUE(GetVolumeReportOptions().on(CVolumeReportOptions::ResultsOnly));
        if (yes) {
            for (const CPreferences& w : host.windows) {
                EXPECT_FALSE(w.volumeOptions().on(CVolumeReportOptions::Volume));
                EXPECT_TRUE(w.volumeOptions().on(CVolumeReportOptions::ResultsOnly));
            }
            EXPECT_TRUE(host.windows[0].volumeOptions().on(CVolumeReportOptions::GridColumn));
            EXPECT_FALSE(host.windows[1].volumeOptions().on(CVolumeReportOptions::GridColumn))
                << "each record keeps its own grid-column switch";
        } else {
            EXPECT_EQ(host.windows[0].volumeOptions(), before0);
            EXPECT_EQ(host.windows[1].volumeOptions(), before1);
        }
    }
}

TEST_F(VolumeReportSetup, WithNoWindowOpenNothingIsAsked)
{
    Host host;
    volumesetup::load(true, host);
    // store saves to the profile and the main record before it finds the window list empty and
    // returns, so both show the choice though no question was asked.
    volumesetup::store(choice({CVolumeReportOptions::UserName}, false), true, host);
    EXPECT_TRUE(asked.empty());
    EXPECT_EQ(stored("VOLUME_RPT_USER_NAME"), "0");
    EXPECT_EQ(stored("VOLUME_RPT_PRINT_FORMAT"), "1");
    EXPECT_FALSE(host.main.volumeOptions().on(CVolumeReportOptions::UserName));
}

TEST_F(VolumeReportSetup, ImageModeChangesOnlyTheActiveWindowAndWritesNoProfile)
{
    Host host;
    host.windows.resize(2, host.main);
    CVolumeReportOptions own = host.windows[0].volumeOptions();
    // Only the first window has Centroid off, so finding it off in what load returns shows that
    // the active window's record was read.
    own.set(CVolumeReportOptions::Centroid, 0);
    host.windows[0].ExchangeVolumeReportOptions(own, 1);

    const CVolumeReportOptions shown = volumesetup::load(false, host);
    EXPECT_FALSE(shown.on(CVolumeReportOptions::Centroid)) << "the active window's own switches";
    EXPECT_EQ(GetVolumeReportOptions(), own) << "also when the dialog is then cancelled";

    const CVolumeReportOptions other = host.windows[1].volumeOptions();
    volumesetup::store(choice({CVolumeReportOptions::Sum}, true), false, host);
    EXPECT_TRUE(asked.empty());
    EXPECT_FALSE(host.windows[0].volumeOptions().on(CVolumeReportOptions::Sum));
    // The choice has Centroid on, so the window's own 0 is replaced: store hands over the whole
    // set, not just the switches that were turned off.
    EXPECT_TRUE(host.windows[0].volumeOptions().on(CVolumeReportOptions::Centroid));
    EXPECT_EQ(host.windows[1].volumeOptions(), other);
    EXPECT_FALSE(GetVolumeReportOptions().on(CVolumeReportOptions::Sum));
    EXPECT_TRUE(host.main.volumeOptions().on(CVolumeReportOptions::Sum));
    // Missing keys, rather than default values, show that image mode wrote nothing here.
    EXPECT_EQ(stored("VOLUME_RPT_SUM"), "<missing>");
    EXPECT_EQ(stored("VOLUME_RPT_PRINT_FORMAT"), "<missing>");
}
