// BaseCallingDlgTest.cpp -- the "Automatic Base Calling" dialog under a display: switching
// automatic base calling off and on keeps the exports, the override flags lock boxes, and OK
// hands back the chosen base caller.
#include <tavikui/BaseCallingDlg.h>
#include <tavikcore/ProtocolOptions.h>

#include <tavikcore/Events.h>
#include <tavikcore/TavikDoc.h>

#include <os/DiskSpace.h>
#include <ui/GuiTest.h>
#include <ui/MessageBox.h>

#include "FakeViews.h"

#include <deque>

#include <gtest/gtest.h>

#include <wx/checkbox.h>
#include <wx/choice.h>

namespace {

// Drives the real dialog with simulated clicks and compares its controls with the values it hands
// back. Each test fills a CProtocolOptions, calls open() to build and show the dialog, clicks
// through the helpers, and then reads the dialog's public members, which stay readable after OK.
// The last test also replaces the message box and the disk-space query, and sets up a document
// with an injection event, so that OK has to ask before it closes.
class BaseCallingDialog : public ui::testing::GuiTest {
protected:
    wxCheckBox* check(int id) { return dynamic_cast<wxCheckBox*>(dialog->GetDlgItem(id)); }
    wxChoice* combo()
    {
        return dynamic_cast<wxChoice*>(dialog->GetDlgItem(CBaseCallingDlg::IDC_BASE_CALLER));
    }
    void open(const CProtocolOptions& options, const char* chosen)
    {
        // The list and the chosen name are set before Create, so the combo box can show its
        // selection from the start. Entry 0 is the empty name, which puts "Callplug" at index 1.
        dialog = new CBaseCallingDlg(options);
        dialog->SetBaseCallerList({"", "Callplug", "Other"});
        dialog->m_csBaseCaller = chosen;
        ASSERT_TRUE(dialog->Create());
        pump();
    }
    void toggleAutomatic()
    {
        wxCheckBox* box = check(CBaseCallingDlg::IDC_AUTOMATIC);
        // The click lands 6 pixels from the left edge at half height, on the box itself and not in
        // the middle of the control.
        click(box, wxPoint(6, box->GetClientSize().y / 2));
        pump();
    }

    void pressOk()
    {
        wxWindow* ok = dialog->GetDlgItem(IDOK);
        click(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2));
        pump();
    }

    // Null until open() has run, so the helpers may be used only after it.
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
    // Switching off clears and locks the exports, so the dialog has to remember the earlier
    // choices elsewhere for the switch back on.
    for (int id : {CBaseCallingDlg::IDC_ABD, CBaseCallingDlg::IDC_SCF, CBaseCallingDlg::IDC_RAW_TEXT}) {
        EXPECT_FALSE(check(id)->GetValue()) << id;
        EXPECT_FALSE(check(id)->IsEnabled()) << id;
    }
    EXPECT_FALSE(combo()->IsEnabled());
    EXPECT_EQ(combo()->GetSelection(), wxNOT_FOUND);

    toggleAutomatic();
    EXPECT_TRUE(check(CBaseCallingDlg::IDC_ABD)->GetValue());
    EXPECT_TRUE(check(CBaseCallingDlg::IDC_SCF)->GetValue());
    // Raw text was off before and comes back off but enabled: the earlier state is restored, not
    // simply every box checked.
    EXPECT_FALSE(check(CBaseCallingDlg::IDC_RAW_TEXT)->GetValue());
    EXPECT_TRUE(check(CBaseCallingDlg::IDC_RAW_TEXT)->IsEnabled());
    EXPECT_EQ(combo()->GetSelection(), 1);

    capture(dialog);
    pressOk();
    // OK returns the list's spelling, "Callplug", not the "callplug" that was passed in.
    EXPECT_EQ(dialog->m_csBaseCaller, "Callplug");
    EXPECT_EQ(dialog->m_bScfExport, 1);
    // No command was set, so the string starts with the blank before the first option. "-noempty"
    // appears because exporting after a failed base calling is off by default.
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
    // The unknown name is not kept: with nothing selected, OK hands back an empty text.
    EXPECT_EQ(dialog->m_csBaseCaller, "");
    capture(dialog);
}

TEST_F(BaseCallingDialog, DuringAnInjectionOkAsksForTheDiskSpaceOfTheChosenExports)
{
    std::vector<std::string> messages;
    // The first OK is declined and the second accepted. Once both answers are used up the handler
    // returns IDOK, so an unexpected further box is still answered and shows up in the message
    // count.
    std::deque<int> answers{IDNO, IDYES};
    auto previousBox = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        messages.emplace_back(text);
        const int a = answers.empty() ? IDOK : answers.front();
        if (!answers.empty())
            answers.pop_front();
        return a;
    });
    auto previousHook = os::setDiskSpaceHook([](const std::string& path) {
        os::DiskSpace space;
        // 100 MB free, well below what the run needs, so the question must appear.
        space.freeBytes = 100 * 1048576ull;
        space.mountPoint = "/data";
        space.queried = path;
        return std::optional<os::DiskSpace>(space);
    });
    FakeViews views;
    views.plate.nRunTime = 360;
    CTavikDoc document;
    CTavikDoc::SetViews(&views);
    CEventInOut::SetDocument(&document);
    // This event stands for the injection in progress. The document and its views are set before
    // it is created.
    CEventSendNew::Create(CEventInOut::kRunId, 0, 0, views.injectionTask);

    CProtocolOptions options;
    options.m_BaseCallOptions.m_bAutomaticBaseCalling = 1;
    options.m_BaseCallOptions.m_bAbdExport = 1;
    open(options, "Callplug");
    pressOk();
    // 96 capillaries for 360 minutes: 150 MB raw, and ABD with base calling adds 400/404 of it.
    ASSERT_EQ(messages.size(), 1u);
    // 150 MB times 804/404 is about 298 MB, against the 100 MB reported by the hook.
    EXPECT_EQ(messages[0],
              "The available free disk space on drive /data (100 MB) is less than 298 MB needed for "
              "this run.\nAre you sure you want to continue?");
    EXPECT_TRUE(dialog->IsShown()) << "declined: the dialog stays";
    pressOk();
    // The answer is not remembered: the second OK asks again, and IDYES then lets the dialog
    // close.
    EXPECT_EQ(messages.size(), 2u);
    EXPECT_FALSE(dialog->IsShown());
    EXPECT_EQ(dialog->m_bAbdExport, 1);

    // The events, document, views and both handlers are shared by the whole process, and some of
    // them refer to locals of this test, so they are removed or put back before it ends.
    CEventInOut::DeleteAllEvents();
    CEventInOut::SetDocument(nullptr);
    CTavikDoc::SetViews(nullptr);
    os::setDiskSpaceHook(previousHook);
    ui::setMessageBoxHandler(previousBox);
}

} // namespace
