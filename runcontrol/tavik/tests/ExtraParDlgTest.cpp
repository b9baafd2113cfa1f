// ExtraParDlgTest.cpp -- "Time Settings" under a display: the defaults without a section, the
// default named setting in the fields, a setting saved from the fields, and a field that is not a
// number refused.
#include <tavikui/ExtraParDlg.h>

#include <os/Profile.h>
#include <testkit/TempRoot.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <deque>

namespace {

// Drives the time settings dialog against an ini file in a temporary folder, with answers queued
// in place of the name prompt. SetUp puts in a handler that hands the entries of typed to the name
// dialog, the tests change fields and save, and section() reads the stored entries back for
// comparison. A test must fill typed before it triggers a save, because an empty queue cancels the
// prompt. The dialog's own members hold the values in force and follow the fields only through
// UpdateData(TRUE).
class TimeSettingsDialog : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // A name that OnOK refuses is dropped and the next one tried; when none is left the prompt
        // ends as cancelled instead of waiting for input.
        m_previous = ledgrid::setSettingsNameDialogHandler([this](CSettingsNameDlg& d) {
            while (!typed.empty()) {
                const std::string t = typed.front();
                typed.pop_front();
                if (d.OnOK(t))
                    return IDOK;
            }
            return IDCANCEL;
        });
    }
    void TearDown() override
    {
        // The handler captures this fixture, so it must be replaced before the fixture is
        // destroyed.
        ledgrid::setSettingsNameDialogHandler(m_previous);
        GuiTest::TearDown();
    }
    std::string section() const
    {
        char text[512] = "";
        const std::uint32_t n =
            GetPrivateProfileSection("Post Prerun and Warm-up Times", text, sizeof text, file.c_str());
        // Entries are separated by NUL characters, so the string is built from the returned
        // length; stopping at the first NUL would lose all but one entry.
        std::string lines(text, n);
        for (char& c : lines)
            if (c == '\0')
                c = '\n';
        return lines;
    }

    testkit::TempRoot root;
    // Initialised from root, so it must stay declared after it.
    std::string file = (root / "Preferences.ini").string();
    std::deque<std::string> typed;

private:
    ledgrid::SettingsNameHandler m_previous;
};

TEST_F(TimeSettingsDialog, DefaultsWithoutASection)
{
    CExtraParDlg dialog(nullptr, nullptr, file);
    EXPECT_EQ(dialog.m_nPostPrerunTime, 15);
    EXPECT_EQ(dialog.m_nWarmupTime, 10);
}

TEST_F(TimeSettingsDialog, DefaultSettingSaveAsAndARefusedField)
{
    // The literal's own terminator supplies the second NUL that ends the list. Quick carries the
    // leading 1, so its 5 and 3 are loaded and not the 40 and 25 of Slow.
    ASSERT_TRUE(WritePrivateProfileSection("Post Prerun and Warm-up Times", "Quick=1|5|3\0Slow=0|40|25\0",
                                           file.c_str()));
    auto* dialog = new CExtraParDlg(nullptr, nullptr, file);
    EXPECT_EQ(dialog->m_nPostPrerunTime, 5);
    EXPECT_EQ(dialog->m_nWarmupTime, 3);
    ASSERT_TRUE(dialog->Create());
    pump();
    EXPECT_EQ(dialog->GetDlgItemText(CExtraParDlg::IDC_POST_PRERUN), "5");
    EXPECT_EQ(dialog->GetDlgItemText(CExtraParDlg::IDC_WARMUP), "3");
    expectLegible(dialog);
    expectMatchesReference(capture(dialog), CORVEX_TEST_DATA "/time_settings.png");

    // A setting saved from the fields; the values in force change only with OK.
    dialog->SetDlgItemText(CExtraParDlg::IDC_POST_PRERUN, "30");
    dialog->SetDlgItemText(CExtraParDlg::IDC_WARMUP, "20");
    typed = {"Night"};
    // The saved entry comes from the fields, 30 and 20, while the member checked below is still 5.
    ASSERT_TRUE(dialog->GetSettings().SaveSettings());
    EXPECT_NE(section().find("Night=0|30|20\n"), std::string::npos) << section();
    EXPECT_EQ(dialog->m_nPostPrerunTime, 5);
    // The dialog's own Save As button stores the same way.
    typed = {"Weekend"};
    wxCommandEvent saveAs(wxEVT_BUTTON, ui::wxIdOf(CExtraParDlg::IDC_SAVE_AS));
    dialog->ProcessWindowEvent(saveAs);
    EXPECT_NE(section().find("Weekend=0|30|20\n"), std::string::npos) << section();

    dialog->SetDlgItemText(CExtraParDlg::IDC_WARMUP, "ten");
    EXPECT_FALSE(dialog->UpdateData(TRUE));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages.back(), "Please enter an integer.");
    dialog->SetDlgItemText(CExtraParDlg::IDC_WARMUP, "20");
    EXPECT_TRUE(dialog->UpdateData(TRUE));
    // The 30 typed before the two saves is still in its field and reaches the member only now.
    EXPECT_EQ(dialog->m_nPostPrerunTime, 30);
    EXPECT_EQ(dialog->m_nWarmupTime, 20);
    dialog->Destroy();
    pump();
}

} // namespace
