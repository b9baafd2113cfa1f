// BaseCallingDlgTest.cpp -- the "Automatic Base Calling" dialog under a display: switching
// automatic base calling off and on keeps the exports, the override flags lock boxes, and OK
// hands back the chosen base caller.
#include <tavik/BaseCallingDlg.h>
#include <tavik/ProtocolOptions.h>

#include <ui/GuiTest.h>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>

namespace {

class BaseCallingDialog : public ui::testing::GuiTest {
protected:
    wxCheckBox* check(int id) { return dynamic_cast<wxCheckBox*>(dialog->GetDlgItem(id)); }
    wxChoice* combo()
    {
        return dynamic_cast<wxChoice*>(dialog->GetDlgItem(CBaseCallingDlg::IDC_BASE_CALLER));
    }
    void open(const CProtocolOptions& options, const char* chosen)
    {
        dialog = new CBaseCallingDlg(options);
        dialog->SetBaseCallerList({"", "Callplug", "Other"});
        dialog->m_csBaseCaller = chosen;
        ASSERT_TRUE(dialog->Create());
        pump();
    }
    void toggleAutomatic()
    {
        wxCheckBox* box = check(CBaseCallingDlg::IDC_AUTOMATIC);
        click(box, wxPoint(6, box->GetClientSize().y / 2));
        pump();
    }

    void pressOk()
    {
        wxWindow* ok = dialog->GetDlgItem(IDOK);
        click(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2));
        pump();
    }

    CBaseCallingDlg* dialog = nullptr;
};

TEST_F(BaseCallingDialog, SwitchingOffAndOnRestoresTheExports)
{
    CProtocolOptions options;
    options.m_BaseCallOptions.m_bAutomaticBaseCalling = 1;
    options.m_BaseCallOptions.m_bAbdExport = 1;
    options.m_BaseCallOptions.m_bScfExport = 1;
    options.m_bAllowFastaOverride = 0;
    open(options, "callplug");
    expectLegible(dialog);
    EXPECT_EQ(combo()->GetSelection(), 1) << "the chosen name is found without regard to case";
    EXPECT_TRUE(check(CBaseCallingDlg::IDC_ABD)->GetValue());
    EXPECT_TRUE(check(CBaseCallingDlg::IDC_SCF)->IsEnabled());
    EXPECT_FALSE(check(CBaseCallingDlg::IDC_FASTA)->IsEnabled()) << "FASTA may not be overridden";

    toggleAutomatic();
    ASSERT_FALSE(check(CBaseCallingDlg::IDC_AUTOMATIC)->GetValue());
    for (int id : {CBaseCallingDlg::IDC_ABD, CBaseCallingDlg::IDC_SCF, CBaseCallingDlg::IDC_RAW_TEXT}) {
        EXPECT_FALSE(check(id)->GetValue()) << id;
        EXPECT_FALSE(check(id)->IsEnabled()) << id;
    }
    EXPECT_FALSE(combo()->IsEnabled());
    EXPECT_EQ(combo()->GetSelection(), wxNOT_FOUND);

    toggleAutomatic();
    EXPECT_TRUE(check(CBaseCallingDlg::IDC_ABD)->GetValue());
    EXPECT_TRUE(check(CBaseCallingDlg::IDC_SCF)->GetValue());
    EXPECT_FALSE(check(CBaseCallingDlg::IDC_RAW_TEXT)->GetValue());
    EXPECT_TRUE(check(CBaseCallingDlg::IDC_RAW_TEXT)->IsEnabled());
    EXPECT_EQ(combo()->GetSelection(), 1);

    capture(dialog);
    pressOk();
    EXPECT_EQ(dialog->m_csBaseCaller, "Callplug");
    EXPECT_EQ(dialog->m_bScfExport, 1);
    EXPECT_EQ(dialog->GetCommandLine(), " -abd -scf -noempty");
}

TEST_F(BaseCallingDialog, AnUnknownBaseCallerShowsNoSelection)
{
    CProtocolOptions options;
    options.m_bAllowBaseCallingOverride = 0;
    options.m_BaseCallOptions.m_bFastaExport = 1;
    open(options, "Missing");
    expectLegible(dialog);
    EXPECT_FALSE(check(CBaseCallingDlg::IDC_AUTOMATIC)->IsEnabled());
    EXPECT_FALSE(combo()->IsEnabled());
    EXPECT_EQ(combo()->GetSelection(), wxNOT_FOUND);
    EXPECT_FALSE(check(CBaseCallingDlg::IDC_FASTA)->GetValue()) << "automatic base calling is off";
    pressOk();
    EXPECT_EQ(dialog->m_csBaseCaller, "");
    capture(dialog);
}

} // namespace
