// SleepParDlgTest.cpp -- "Sleep Parameters" under a display: its defaults in the fields, and the
// range checks, the temperature's first.
#include <tavikui/SleepParDlg.h>

#include <ui/GuiTest.h>

#include <gtest/gtest.h>

namespace {

// Adds no state of its own; it gives the tests a suite name on top of the GUI fixture.
class SleepParametersDialog : public ui::testing::GuiTest { };

TEST_F(SleepParametersDialog, DefaultsAndRangesTemperatureFirst)
{
    auto* dialog = new CSleepParDlg();
    ASSERT_TRUE(dialog->Create());
    pump();
    EXPECT_EQ(dialog->GetDlgItemText(CSleepParDlg::IDC_TEMPERATURE), "25");
    EXPECT_EQ(dialog->GetDlgItemText(CSleepParDlg::IDC_TIME), "12");
    expectLegible(dialog);
    expectMatchesReference(capture(dialog), CORVEX_TEST_DATA "/sleep_parameters.png");

    // Both ends of each range are accepted: 25 to 44 and 2 to 1000. In the first case both values
    // are out of range, yet the temperature message alone appears, so checking stops at the first
    // failure.
    const struct {
        const char *temperature, *time;
        const char* message; // null: accepted
    } cases[] = {
        {"24.9", "1", "Please enter a number between 25 and 44."},
        {"44", "1", "Please enter a number between 2 and 1000."},
        {"44", "1000.5", "Please enter a number between 2 and 1000."},
        {"25", "2", nullptr},
        {"44", "1000", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.temperature) + " / " + c.time);
        // Messages pile up across cases, so they are cleared to compare this case's alone.
        messages.clear();
        dialog->SetDlgItemText(CSleepParDlg::IDC_TEMPERATURE, c.temperature);
        dialog->SetDlgItemText(CSleepParDlg::IDC_TIME, c.time);
        EXPECT_EQ(dialog->UpdateData(TRUE), c.message ? FALSE : TRUE);
        EXPECT_EQ(messages, c.message ? std::vector<std::string>{c.message} : std::vector<std::string>{});
    }
    // The values of the last accepted case, read from the fields into the members.
    EXPECT_FLOAT_EQ(dialog->m_fSleepTemperature, 44);
    EXPECT_FLOAT_EQ(dialog->m_fSleepTime, 1000);
    // The dialog is a heap-allocated window shown without a modal loop, so it is released through
    // Destroy, and the pump lets pending deletion finish.
    dialog->Destroy();
    pump();
}

} // namespace
