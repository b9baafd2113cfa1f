// CoolMenusTest.cpp -- hooks on a window's events, toolbar images on menu items and the
// accelerator texts a menu shows when it opens.
#include <shellwx/CMainFrame.h>
#include <shellwx/ProgramWiring.h>
#include <chromewx/CSubclassWnd.h>
#include <chromewx/CoolMenus.h>
#include <chromewx/ToolbarArt.h>

#include <os/Profile.h>
#include <os/Root.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <wx/app.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

namespace {

class Recorder : public CSubclassWnd {
public:
    Recorder(std::vector<std::string>& log, std::string name, bool swallow = false)
        : m_log(log), m_name(std::move(name)), m_swallow(swallow)
    { }

protected:
    bool HandleEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_MENU)
            return false;
        m_log.push_back(m_name);
        return m_swallow;
    }

private:
    std::vector<std::string>& m_log;
    std::string m_name;
    bool m_swallow;
};

bool sameImage(const wxBitmap& a, const wxBitmap& b)
{
    const wxImage x = a.ConvertToImage();
    const wxImage y = b.ConvertToImage();
    if (x.GetSize() != y.GetSize())
        return false;
    for (int yy = 0; yy < x.GetHeight(); ++yy)
        for (int xx = 0; xx < x.GetWidth(); ++xx)
            if (x.GetRed(xx, yy) != y.GetRed(xx, yy) || x.GetGreen(xx, yy) != y.GetGreen(xx, yy))
                return false;
    return true;
}

class CoolMenusTest : public ui::testing::GuiTest { };

TEST_F(CoolMenusTest, HooksSeeEventsNewestFirstAndLeaveWithTheirWindow)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "hooks");
    std::vector<std::string> log;
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent&) { log.push_back("window"); }, 100);
    Recorder first(log, "first");
    Recorder second(log, "second");
    Recorder swallow(log, "swallow", true);
    first.Subclass(frame);
    second.Subclass(frame);
    wxCommandEvent command(wxEVT_MENU, 100);
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(log, (std::vector<std::string>{"second", "first", "window"}));

    // A hook further down leaves; one that handles the event keeps it from the window.
    log.clear();
    first.Subclass(nullptr);
    swallow.Subclass(frame);
    frame->GetEventHandler()->ProcessEvent(command);
    EXPECT_EQ(log, (std::vector<std::string>{"swallow"}));
    EXPECT_EQ(first.hookedWindow(), nullptr);
    EXPECT_TRUE(first.Subclass(nullptr));

    // Destroying the window takes every hook off it.
    delete frame;
    EXPECT_EQ(second.hookedWindow(), nullptr);
    EXPECT_EQ(swallow.hookedWindow(), nullptr);
}

TEST_F(CoolMenusTest, MainMenuShowsToolbarImagesAndAcceleratorTexts)
{
    std::filesystem::create_directories(os::hostPath("C:\\Windows"));
    auto* frame = new CMainFrame;
    ASSERT_EQ(frame->OnCreate(), 0);
    frame->AdoptWiring(std::make_unique<blotara::ProgramWiring>(*frame, nullptr));
    wxTheApp->SetTopWindow(frame);
    frame->SetMainMenu(CMainFrame::CreateMainMenu());
    wxMenuBar* bar = frame->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    wxMenu* file = bar->GetMenu(0);

    // Open has the first image of toolbar 210; Exit, on no toolbar, has none.
    wxMenuItem* open = file->FindItem(ui::wxIdOf(57601));
    ASSERT_NE(open, nullptr);
    EXPECT_TRUE(open->GetBitmap().IsOk());
    EXPECT_TRUE(sameImage(open->GetBitmap(), blotara::ToolbarImage(210, 0)));
    EXPECT_FALSE(file->FindItem(ui::wxIdOf(57665))->GetBitmap().IsOk());
    EXPECT_EQ(file->FindItemByPosition(0), open);

    // The keys follow the text after a tab, the later entry of a command first; opening the menu
    // twice does not write them twice.
    std::vector<ACCEL> keys = CMainFrame::Accelerators();
    keys.push_back({FVIRTKEY, 0x71, 57601});
    frame->MenuManager().SetAccelerators(keys);
    for (int round = 0; round < 2; ++round) {
        wxMenuEvent opened(wxEVT_MENU_OPEN, 0, file);
        frame->GetEventHandler()->ProcessEvent(opened);
        EXPECT_EQ(open->GetItemLabel().utf8_string(), "&Open...\tF2, Ctrl+O");
        wxMenuEvent closed(wxEVT_MENU_CLOSE, 0, file);
        frame->GetEventHandler()->ProcessEvent(closed);
        EXPECT_EQ(open->GetItemLabel().utf8_string(), "&Open...\tF2, Ctrl+O");
    }
    // A command without keys loses what stood after its tab.
    EXPECT_EQ(file->FindItem(ui::wxIdOf(5811))->GetItemLabel().utf8_string(), "&Delete...");
    frame->Destroy();
    pump();
}

} // namespace

namespace {

class CoolMenuKeysTest : public ui::testing::GuiTest { };

// The toolkit answers a menu's mnemonic keys itself: among items that share a mnemonic each press
// selects the next one, wrapping round, and a mnemonic of one item alone runs it. The program keeps
// that and adds nothing of its own.
TEST_F(CoolMenuKeysTest, ItemsSharingAMnemonicAreSelectedInTurnAndAUniqueOneRuns)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Menus", wxPoint(40, 40), wxSize(420, 320));
    frame->Show();
    pump();
    wxMenu menu;
    menu.Append(101, "&Save");
    menu.Append(102, "&Show");
    menu.Append(103, "&Open");
    std::vector<int> selected;
    int chosen = 0;
    frame->Bind(wxEVT_MENU_HIGHLIGHT, [&](wxMenuEvent& event) {
        if (event.GetMenuId() > 0 && (selected.empty() || selected.back() != event.GetMenuId()))
            selected.push_back(event.GetMenuId());
    });
    frame->Bind(
        wxEVT_MENU, [&](wxCommandEvent& event) { chosen = event.GetId(); }, 101, 103);
    // The keys arrive while the menu runs its own loop; Escape at the end closes it whatever
    // happened.
    const char presses[] = {'s', 's', 's', 'o'};
    std::size_t step = 0;
    wxTimer keys;
    keys.Bind(wxEVT_TIMER, [&](wxTimerEvent&) {
        wxUIActionSimulator sim;
        if (step < sizeof presses)
            sim.Char(presses[step]);
        else
            sim.Char(WXK_ESCAPE);
        ++step;
    });
    keys.Start(200);
    frame->PopupMenu(&menu, 20, 20);
    keys.Stop();
    pump();

    // Where the pointer happens to lie may select an item first; the keys' turns follow.
    const std::vector<int> turns{101, 102, 101};
    const auto found = std::search(selected.begin(), selected.end(), turns.begin(), turns.end());
    EXPECT_NE(found, selected.end()) << "Save, Show, then Save again: " << ::testing::PrintToString(selected);
    EXPECT_EQ(chosen, 103) << "O runs Open, the only item of that mnemonic; S ran nothing";
    frame->Destroy();
    pump();
}

} // namespace
