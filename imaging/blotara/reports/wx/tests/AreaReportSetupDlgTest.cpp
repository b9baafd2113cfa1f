// AreaReportSetupDlgTest.cpp -- the Area Report Setup dialog shows the stored record and OK stores
// what the controls say.
#include <reports/AreaReportSetup.h>
#include <reportswx/CAreaReportSetupDlg.h>

#include <settings/BlotaraProfile.h>

#include <ui/GuiTest.h>

#include <os/Profile.h>

#include <testkit/TempRoot.h>

#include <wx/checkbox.h>
#include <wx/modalhook.h>
#include <wx/radiobut.h>
#include <wx/testing.h>

#include <functional>
#include <memory>

namespace {

using Opt = CAreaReportOptions;

// Stands in for the user: the given function gets the dialog in place of the modal loop, and what
// it returns becomes the result of the modal call.
class LookAtSetup : public wxExpectModalBase<CAreaReportSetupDlg, LookAtSetup> {
public:
    explicit LookAtSetup(std::function<int(CAreaReportSetupDlg*)> look) : m_look(std::move(look)) { }

protected:
    int OnInvoked(CAreaReportSetupDlg* dialog) const override { return m_look(dialog); }

private:
    std::function<int(CAreaReportSetupDlg*)> m_look;
};

// Reads a check box or a radio button by its id, trying the check box first. An id that belongs to
// neither reads as off.
bool on(CDialog* d, int id)
{
    if (auto* box = dynamic_cast<wxCheckBox*>(d->GetDlgItem(id)))
        return box->GetValue();
    auto* radio = dynamic_cast<wxRadioButton*>(d->GetDlgItem(id));
    return radio && radio->GetValue();
}

// Offers the main preferences alone, with no active graph and no open windows, so the one record
// in prefs is where the test looks for the stored values.
class MainOnly : public reports::AreaReportSetupHost {
public:
    CPreferences* mainPreferences() override { return prefs.get(); }
    CPreferences* activeGraphPreferences() override { return nullptr; }
    std::vector<CPreferences*> openWindowPreferences() override { return {}; }
    std::unique_ptr<CPreferences> prefs;
};

class AreaReportSetupDlgTest : public ui::testing::GuiTest { };

TEST_F(AreaReportSetupDlgTest, TheStoredRecordShowsAndOKStoresTheControls)
{
    testkit::TempRoot root;
    // Distance is 0 in the profile; the variance switch is off there.
    ASSERT_TRUE(WritePrivateProfileString(kPrefAreaSection, "AREA_RPT_UNITS", "0", blotara::kProfileFile));
    ASSERT_TRUE(WritePrivateProfileString(kPrefAreaSection, "AREA_RPT_VARIANCE", "0", blotara::kProfileFile));
    ASSERT_TRUE(WritePrivateProfileString(kPrefAreaSection, "AREA_RPT_START", "0", blotara::kProfileFile));
    ASSERT_TRUE(
        WritePrivateProfileString(kPrefAreaSection, "AREA_RPT_PRINT_FORMAT", "0", blotara::kProfileFile));
    MainOnly host;
    // The profile entries are written before the record and the dialog are made, so the prepared
    // values are in place whichever of them loads first.
    host.prefs = std::make_unique<CPreferences>();
    // The host is a local object handed over by address, so the pointer is taken back at the end
    // of the test, before the object goes away.
    reports::setAreaReportSetupHost(&host);

    CAreaReportSetupDlg dialog(nullptr, 1);
    int result = 0;
    wxTEST_DIALOG(result = dialog.DoModal(), LookAtSetup([&](CAreaReportSetupDlg* d) {
                      EXPECT_EQ(d->GetTitle(), "Area Report Setup");
                      EXPECT_TRUE(on(d, 1049)) << "Distance";
                      EXPECT_FALSE(on(d, 1051));
                      EXPECT_FALSE(on(d, 11078));
                      EXPECT_TRUE(on(d, 1047)) << "Graph and Results";
                      EXPECT_TRUE(on(d, 1026)) << "User Name";
                      EXPECT_FALSE(on(d, 1043)) << "Start";
                      // The user switches to Pixel and Results Only and drops the user name.
                      dynamic_cast<wxRadioButton*>(d->GetDlgItem(1051))->SetValue(true);
                      // Choosing a radio button is expected to clear its partner: 1048 replaces
                      // 1047, which was on when the dialog opened.
                      dynamic_cast<wxRadioButton*>(d->GetDlgItem(1048))->SetValue(true);
                      dynamic_cast<wxCheckBox*>(d->GetDlgItem(1026))->SetValue(false);
                      // The modal loop never runs here, so the dialog has to be shown by hand
                      // before its look can be checked and captured.
                      d->Show();
                      pump();
                      expectLegible(d);
                      capture(d);
                      // Called directly because this is what stores the controls; the value
                      // returned below only becomes the result of DoModal.
                      d->OnOK();
                      return wxID_OK;
                  }));
    EXPECT_EQ(result, IDOK);
    const Opt& stored = host.prefs->areaOptions();
    // The record and the profile count units in opposite ways: Pixel is 0 in the record but "1" in
    // the profile, where "0" showed as Distance. The print format has the same sense in both, 1
    // for Results Only.
    EXPECT_EQ(stored.get(Opt::Units), 0);
    EXPECT_EQ(stored.get(Opt::ResultsOnly), 1);
    EXPECT_EQ(stored.get(Opt::UserName), 0);
    EXPECT_EQ(stored.get(Opt::Start), 0);
    EXPECT_EQ(stored.get(Opt::Variance), 1) << "the dialog has no control for it";
    // The fallback text makes an absent entry fail visibly and not pass for an empty value.
    const auto key = [](const char* k) {
        return os::readProfileString(kPrefAreaSection, k, "<missing>", blotara::kProfileFile);
    };
    EXPECT_EQ(key("AREA_RPT_UNITS"), "1");
    EXPECT_EQ(key("AREA_RPT_PRINT_FORMAT"), "1");
    // Still the value written before the dialog opened, although the record itself reads 1.
    EXPECT_EQ(key("AREA_RPT_VARIANCE"), "0");
    reports::setAreaReportSetupHost(nullptr);
}

} // namespace
