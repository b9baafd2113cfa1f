// OverrideFlowTest.cpp -- "Override..." from the instrument-control page's task list to the scan
// controller link: the right click, the password typed into its dialog, lines deselected in
// "Override Commands", and the step that then sends only the lines left selected.
#include "FakeLink.h"
#include "FakeViews.h"
#include "StepTables.h"
#include "WhenShown.h"

#include <tavikui/CommandLog.h>
#include <tavikcore/Events.h>
#include <tavikui/OverrideDlg.h>
#include <tavikcore/ParameterRanges.h>
#include <tavikui/ParameterViews.h>
#include <tavikui/PasswordDlg.h>
#include <tavikui/TaskListBox.h>
#include <tavikui/TaskView.h>
#include <tavikcore/TavikDoc.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <ui/Commands.h>
#include <ui/GuiTest.h>

#include <filesystem>
#include <fstream>
#include <functional>

#include <gtest/gtest.h>

#include <wx/frame.h>

namespace {

// Drives one override from the right click to the log file through the widgets themselves. The
// fixture points the registry, the document and the step tables at a temporary root and installs
// fake views and a fake link; OverrideViews passes the engine's questions on to the live dialog
// and task list. The test first registers a handler for each dialog, then right-clicks the run's
// row, and the handlers act while the dialogs are open. Once the run event is delivered, the
// logged commands are compared with the lines left checked. Driver makes the protected GUI helpers
// callable from outside a fixture.
struct Driver : ui::testing::GuiTest {
    using GuiTest::click;
    using GuiTest::key;
    using GuiTest::pump;
    using GuiTest::type;
};

// The main frame's side: the password dialog, and the document's override dialog that the engine
// asks which lines run.
class OverrideViews : public FakeViews {
public:
    // Both pointers are borrowed and stay null until the test sets them. The forwarding methods
    // below use them unchecked, so they must be set before a step is started.
    COverrideDlg* override = nullptr;
    CTaskListBox* tasks = nullptr;
    int RunPasswordDialog(std::string& password) override
    {
        CPasswordDlg dialog;
        const int result = dialog.DoModal();
        // Copied out whichever way the dialog was closed; the caller has to go by the returned
        // button. The dialog is local, so its text is gone after the return.
        password = dialog.m_csPassword;
        return result;
    }
    BOOL IsProtocolSelected(int protocol) override { return override->IsProtocolSelected(protocol); }
    BOOL IsCommandSelected(int protocol, int index) override
    {
        return override->IsCommandSelected(protocol, index);
    }
    void SelectAllSteps() override { override->SelectAllSteps(); }
    int GetSelectedTask() override { return tasks->GetCurSel(); }
    int RunOverrideDialog(int protocol, const std::vector<std::string>& lines, const std::string& task,
                          const std::string& plate, const std::string& step) override
    {
        // The lines go in before DoModal, so the list is filled when the dialog appears. The same
        // dialog object later answers IsCommandSelected, so it has to outlive the modal loop and
        // keep its check marks.
        override->SetProtocolSteps(protocol, lines, task, "", plate, step);
        return override->DoModal();
    }
};

class OverrideFlow : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // These limits are shared by the whole process, so they are cleared here and again in
        // TearDown to keep one test's values out of the next.
        parameterLimits() = {};
        CSampleioNaming::SetInstrumentType(kInstrument96);
        const std::string folder = (root / "ds").string() + "/";
        std::filesystem::create_directories(folder);
        std::filesystem::create_directories(root / "scl");
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex", "SclPath", (root / "scl").string());
        os::Registry::setString(std::string(kRegstoreRoot) + "\\Corvex\\Instrument Control", "Path",
                                (root / "ic").string());
        doc.m_csDataSystemPath = folder;
        doc.BuildPlaceholderMap();
        // The returned number identifies the step that holds these four commands; the test uses it
        // as the row in the task list.
        run = loadStepTables(folder, tables, "hv 1\nhv 2\nhv 3\nhv 4");
        // The document, views and link are installed through static setters but are members of the
        // fixture, so TearDown has to put null back before they are destroyed.
        CEventInOut::SetDocument(&doc);
        CTavikDoc::SetViews(&views);
        CTavikDoc::SetLink(&link);
        views.injectionTask = -1;
    }
    void TearDown() override
    {
        // Events are deleted first, while the document, views and link are still installed.
        CEventInOut::DeleteAllEvents();
        CEventInOut::SetDocument(nullptr);
        CTavikDoc::SetViews(nullptr);
        CTavikDoc::SetLink(nullptr);
        ui::setPopupMenuHandler({});
        GuiTest::TearDown();
        parameterLimits() = {};
    }
    // The commands sent on the run, in order, as the SCL log holds them (a time stamp and the
    // workflow marker open each block).
    std::vector<std::string> sent()
    {
        std::ifstream in(root / "ic" / "LogFiles" / "tavikscl.log", std::ios::binary);
        std::vector<std::string> lines;
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            // The file is read in binary mode and getline removes only the line feed, so a
            // carriage return is taken off here; otherwise a blank line would not test as empty.
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (line.empty()) {
                n = 0;
                continue;
            }
            // Counts the non-blank lines of a block and keeps those from the third on. For a time
            // stamp, a marker, "hv 1" and "hv 3", n is 0, 1, 2 and 3, so the two commands are
            // kept. A blank line sets n back to 0 for the next block.
            if (n++ >= 2)
                lines.push_back(line);
        }
        return lines;
    }

    // Declared first and so destroyed last, after the members that were given paths inside it.
    testkit::TempRoot root;
    CTavikDoc doc;
    OverrideViews views;
    FakeLink link;
    std::unique_ptr<CMacrosAndApps> tables;
    int run = -1;
};

} // namespace

TEST_F(OverrideFlow, DeselectedLinesAreNotSent)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Instrument Control", wxDefaultPosition, wxSize(1160, 640));
    auto* view = new ZQ_CTaskView1(&views);
    const wxSize size = frame->GetClientSize();
    ASSERT_TRUE(view->Create(frame, 59648, CRect(0, 0, size.x, size.y)));
    // The values are set in the state first; UpdateAllData(FALSE) then carries them into the
    // controls.
    view->GetRunPage()->m_state.m_values = {120, 20, 20,    0,  60, 0,  0, {600, 650, 0, 0},
                                            40,  60, 10.5f, 12, 2,  30, 5};
    view->GetSleepPage()->m_state.m_values = {12, 25};
    view->UpdateAllData(FALSE);
    view->Show();
    frame->Show();
    pump();
    CTaskListBox* tasks = view->GetTaskList();
    // The protocol count is read after SetUp has loaded the step tables.
    COverrideDlg override(CMacrosAndApps::GetProtocolCount() + 1);
    override.AllocateSelections();
    views.override = &override;
    views.tasks = tasks;
    // Stands in for the user's choice in the popup menu. A menu without the override command gets
    // 0, meaning nothing chosen, and the checks on the offered lines then fail.
    ui::setPopupMenuHandler([](wxMenu& menu, wxPoint) {
        return menu.FindItem(CTaskListBox::kOverrideCommand) ? CTaskListBox::kOverrideCommand : 0;
    });

    std::vector<std::string> offered;
    // Registered before the right click, because the dialogs run modally inside it and the test
    // body cannot act until they close.
    new WhenShown<CPasswordDlg>([&](CPasswordDlg* password) {
        // The second handler is set up before the password is entered, since the override dialog
        // opens as soon as the password is accepted.
        new WhenShown<COverrideDlg>([&](COverrideDlg* shown) {
            CSCLCheckListBox* list = shown->GetList();
            for (int i = 0; i < list->GetCount(); ++i)
                offered.push_back(list->GetText(i));
            // Indexes count from 0, so 1 and 3 clear "hv 2" and "hv 4" and leave "hv 1" and "hv 3"
            // to be sent.
            list->SetCheck(1, 0);
            list->SetCheck(3, 0);
            wxWindow* ok = shown->GetDlgItem(IDOK);
            Driver::click(ok, wxPoint(ok->GetClientSize().x / 2, ok->GetClientSize().y / 2));
            Driver::pump();
        });
        password->GetDlgItem(CPasswordDlg::IDC_PASSWORD)->SetFocus();
        // Lets the focus change take effect before keys are typed, so that they land in the
        // password field.
        Driver::pump();
        Driver::type("wqk");
        Driver::pump();
        Driver::key(WXK_RETURN);
    });
    ASSERT_FALSE(tasks->IsTaskEnabled(run)) << "the override starts a step out of its turn";
    const int height = tasks->GetItemHeight();
    // Aims at the middle of the row in an unscrolled list: with rows 20 high, row 2 would be hit
    // at y = 2 * 20 + 10 = 50.
    tasks->OnRButtonDown(wxPoint(5, run * height + height / 2));
    pump();
    EXPECT_EQ(offered, (std::vector<std::string>{"hv 1", "hv 2", "hv 3", "hv 4"}));
    ASSERT_NE(CEventInOut::FindEvent(CEventInOut::kRunId), nullptr) << "the step started";
    // The test reports the run's command as done itself, and reads the log only after that.
    ASSERT_TRUE(CEventInOut::DeliverCommandDone(CEventInOut::kRunId));
    EXPECT_EQ(sent(), (std::vector<std::string>{"hv 1", "hv 3"}));
    EXPECT_TRUE(messages.empty());
    EXPECT_EQ(tasks->GetRunningRow(), run);
    EXPECT_TRUE(tasks->IsTaskEnabled(run)) << "a started override enables its row";
    std::vector<std::string> listed;
    for (int i = 0; i < view->GetCommandLog()->GetCount(); ++i)
        listed.push_back(view->GetCommandLog()->GetText(i));
    EXPECT_EQ(listed, (std::vector<std::string>{"hv 1", "hv 3"})) << "the command log lists what is sent";
    expectLegible(frame);
}
