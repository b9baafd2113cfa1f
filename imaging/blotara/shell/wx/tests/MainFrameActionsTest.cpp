// MainFrameActionsTest.cpp -- the main frame's action table against the windows built from it:
// every menu item, toolbar button and key, with the toolkit reading the texts and pictures.
#include <shellwx/CMainFrame.h>
#include <shellwx/CZQToolBar.h>
#include <shellwx/ProgramWiring.h>

#include <chrome/CCoolMenuManager.h>
#include <chromewx/ToolbarArt.h>
#include <os/Profile.h>
#include <os/Root.h>
#include <shell/MainFrameActions.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/image.h>
#include <wx/menu.h>
#include <wx/toolbar.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <set>
#include <span>
#include <string>
#include <utility>
#include <vector>

namespace {

using blotara::Action;
using blotara::ActionKey;

struct PlacedItem {
    std::string popup;
    const wxMenuItem* item;
};

// The items of `menu` in order with their popup paths; a submenu's own item is left out.
void flatten(const wxMenu& menu, const std::string& path, std::vector<PlacedItem>& out)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetSubMenu())
            flatten(*item->GetSubMenu(), path + "|" + item->GetItemLabel().utf8_string(), out);
        else
            out.push_back({path, item});
    }
}

void expectMenuIsTable(std::vector<PlacedItem> built, std::span<const blotara::MenuPlace> places)
{
    ASSERT_EQ(built.size(), places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const blotara::MenuPlace& place = places[i];
        const wxMenuItem* item = built[i].item;
        EXPECT_EQ(built[i].popup, place.popup) << i;
        if (place.id == 0) {
            EXPECT_TRUE(item->IsSeparator()) << i;
            continue;
        }
        const Action* action = blotara::FindMainFrameAction(place.id);
        ASSERT_NE(action, nullptr) << place.id;
        EXPECT_EQ(ui::templateIdOf(item->GetId()), place.id);
        EXPECT_EQ(item->GetItemLabel().utf8_string(), action->text) << place.id;
        EXPECT_EQ(item->GetHelp().utf8_string(), place.prompted ? action->prompt : "") << place.id;
        EXPECT_EQ(item->IsCheckable(), action->checkable) << place.id;
        // The key the toolkit reads from the text is the action's own.
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (action->key.virtualKey == 0) {
            EXPECT_EQ(accel, nullptr) << place.id;
        } else {
            ASSERT_NE(accel, nullptr) << place.id;
            EXPECT_EQ(accel->GetKeyCode(), action->key.virtualKey) << place.id;
            EXPECT_EQ(accel->GetFlags() == wxACCEL_CTRL, action->key.modifiers == ActionKey::kCtrl)
                << place.id;
        }
    }
}

class MainFrameActionsTest : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        std::filesystem::create_directories(os::hostPath("C:\\Windows"));
        ::WritePrivateProfileString("General", nullptr, nullptr, CMainFrame::kProfile);
        ::WritePrivateProfileString("Settings", nullptr, nullptr, CMainFrame::kProfile);
        frame = new CMainFrame;
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->AdoptWiring(std::make_unique<blotara::ProgramWiring>(*frame, nullptr));
        frame->InstallAccelerators();
        frame->SetMainMenu(CMainFrame::CreateMainMenu());
        wxTheApp->SetTopWindow(frame);
        frame->Show();
        pump();
    }

    void TearDown() override
    {
        frame->Destroy();
        pump();
        GuiTest::TearDown();
    }

    CMainFrame* frame = nullptr;
};

TEST_F(MainFrameActionsTest, EachActionOnceAndEachKeyForOneAction)
{
    std::set<int> ids;
    std::set<std::pair<int, int>> keys;
    for (const Action& action : blotara::MainFrameActions()) {
        EXPECT_TRUE(ids.insert(action.id).second) << action.id;
        if (action.key.virtualKey != 0)
            EXPECT_TRUE(keys.insert({action.key.modifiers, action.key.virtualKey}).second) << action.id;
    }
}

TEST_F(MainFrameActionsTest, MenusHoldThePlacedActionsInOrder)
{
    const std::unique_ptr<wxMenuBar> bar = CMainFrame::CreateMainMenu();
    std::vector<PlacedItem> items;
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        flatten(*bar->GetMenu(i), bar->GetMenuLabel(i).utf8_string(), items);
    expectMenuIsTable(items, blotara::MainMenuPlaces());
    EXPECT_FALSE(bar->IsEnabled(ui::wxIdOf(blotara::action::kRecentFile)));

    const std::unique_ptr<wxMenu> popup = CMainFrame::CreateToolbarPopup();
    items.clear();
    flatten(*popup, "", items);
    for (PlacedItem& item : items)
        item.popup.erase(0, 1);
    expectMenuIsTable(items, blotara::ToolbarPopupPlaces());
}

TEST_F(MainFrameActionsTest, ToolbarsShowTheTableButtonsWithTheirPicturesAndTexts)
{
    for (const blotara::ToolbarRow& row : blotara::MainToolbars()) {
        SCOPED_TRACE(row.title);
        CZQToolBar* bar = frame->Bar(row.toggleId);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetName(), row.title);
        EXPECT_EQ(bar->barId(), row.windowId);
        EXPECT_EQ(bar->bitmapId(), row.colourPictures);
        EXPECT_EQ(bar->HasFlag(wxTB_VERTICAL), row.vertical);
        // The channel bar's box follows its buttons.
        ASSERT_GE(bar->GetToolsCount(), row.buttons.size());
        int picture = 0;
        for (std::size_t i = 0; i < row.buttons.size(); ++i) {
            const wxToolBarToolBase* tool = bar->GetToolByPos(static_cast<int>(i));
            if (row.buttons[i] == 0) {
                EXPECT_TRUE(tool->IsSeparator()) << i;
                continue;
            }
            const Action* action = blotara::FindMainFrameAction(row.buttons[i]);
            ASSERT_NE(action, nullptr) << row.buttons[i];
            ASSERT_TRUE(tool->IsButton()) << i;
            EXPECT_EQ(ui::templateIdOf(tool->GetId()), action->id);
            EXPECT_EQ(tool->GetShortHelp().utf8_string(), action->tip) << action->id;
            EXPECT_EQ(tool->GetLongHelp().utf8_string(), action->prompt) << action->id;
            const wxImage shown = tool->GetNormalBitmap().ConvertToImage();
            const wxImage art = blotara::ToolbarImage(row.colourPictures, picture++).ConvertToImage();
            ASSERT_EQ(shown.GetSize(), art.GetSize()) << action->id;
            EXPECT_TRUE(std::equal(shown.GetData(),
                                   shown.GetData() + shown.GetWidth() * shown.GetHeight() * 3, art.GetData()))
                << action->id;
        }
        for (std::size_t i = row.buttons.size(); i < bar->GetToolsCount(); ++i)
            EXPECT_TRUE(bar->GetToolByPos(static_cast<int>(i))->IsControl()) << i;
    }
}

// Catches the commands the keys send before any handler runs them.
class CommandCatcher : public wxEventFilter {
public:
    CommandCatcher() { wxEvtHandler::AddFilter(this); }
    ~CommandCatcher() override { wxEvtHandler::RemoveFilter(this); }
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() != wxEVT_MENU)
            return Event_Skip;
        caught = ui::templateIdOf(event.GetId());
        return Event_Processed;
    }
    int caught = 0;
};

TEST_F(MainFrameActionsTest, EveryKeySendsItsActionInBothKeyTables)
{
    std::vector<ACCEL> table = CMainFrame::Accelerators();
    CommandCatcher catcher;
    std::size_t keyed = 0;
    for (const Action& action : blotara::MainFrameActions()) {
        if (action.key.virtualKey == 0)
            continue;
        ++keyed;
        const bool ctrl = action.key.modifiers & ActionKey::kCtrl;
        const bool shift = action.key.modifiers & ActionKey::kShift;
        const bool alt = action.key.modifiers & ActionKey::kAlt;
        // The menus' table as the window system writes it.
        const BYTE flags = FVIRTKEY | (ctrl ? FCONTROL : 0) | (shift ? FSHIFT : 0) | (alt ? FALT : 0);
        EXPECT_NE(std::find_if(table.begin(), table.end(),
                               [&](const ACCEL& a) {
                                   return a.fVirt == flags && a.key == action.key.virtualKey &&
                                          a.cmd == action.id;
                               }),
                  table.end())
            << action.id;
        // The window's keys as the toolkit delivers them.
        const int vk = action.key.virtualKey;
        wxKeyEvent key(wxEVT_CHAR_HOOK);
        key.m_keyCode = vk == 0x1B ? WXK_ESCAPE : vk >= 0x70 && vk <= 0x87 ? WXK_F1 + (vk - 0x70) : vk;
        key.m_controlDown = ctrl;
        key.m_shiftDown = shift;
        key.m_altDown = alt;
        key.SetEventObject(frame);
        catcher.caught = 0;
        frame->ProcessWindowEvent(key);
        EXPECT_EQ(catcher.caught, action.id);
    }
    EXPECT_EQ(table.size(), keyed);
}

} // namespace
