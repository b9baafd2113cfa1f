// MainFrameActionsTest.cpp -- the main frame's action table against the windows built from it:
// every menu item, toolbar button and key, with the toolkit reading the texts and pictures. The
// graph frames, which need the program started, are walked with the graph windows.
#include "ActionTableWalk.h"

#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/CZQToolBar.h>
#include <shellwx/ProgramWiring.h>

#include <chrome/CCoolMenuManager.h>
#include <chrome/MenuPictures.h>
#include <chromewx/CoolMenus.h>
#include <chromewx/ToolbarArt.h>
#include <os/Profile.h>
#include <os/Root.h>
#include <chrome/MainFrameActions.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/GuiTest.h>

#include <wx/accel.h>
#include <wx/app.h>
#include <wx/event.h>
#include <wx/frame.h>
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
using namespace actionwalk;

// Builds a bare main frame for each test and compares what the toolkit holds with the action
// table. The tests walk the table or the built windows, match the two by command id, and count
// both sides where a surplus entry would otherwise pass unnoticed. Toolkit ids and table ids
// differ, so they are converted with ui::wxIdOf and ui::templateIdOf before comparing. SetUp
// repeats the steps that give the frame its wiring, keys and menu, since no application object
// does it here.
class MainFrameActionsTest : public ui::testing::GuiTest {
protected:
    void SetUp() override
    {
        GuiTest::SetUp();
        // The directory is made before the profile is written. A null key removes a whole section,
        // so the frame starts without stored values from General and Settings.
        std::filesystem::create_directories(os::hostPath("C:\\Windows"));
        ::WritePrivateProfileString("General", nullptr, nullptr, CMainFrame::kProfile);
        ::WritePrivateProfileString("Settings", nullptr, nullptr, CMainFrame::kProfile);
        frame = new CMainFrame;
        // A failure here ends SetUp and the test body is skipped, but TearDown still runs; the
        // frame pointer is already set by then.
        ASSERT_EQ(frame->OnCreate(), 0);
        frame->AdoptWiring(std::make_unique<blotara::ProgramWiring>(*frame, nullptr));
        frame->InstallAccelerators();
        frame->SetMainMenu(CMainFrame::CreateMainMenu());
        wxTheApp->SetTopWindow(frame);
        frame->Show();
        pump();
    }

    // Destroy() on a top-level window only queues the deletion, so events are pumped to carry it
    // out before the base fixture is taken down.
    void TearDown() override
    {
        frame->Destroy();
        pump();
        GuiTest::TearDown();
    }

    // The toolkit deletes the window after Destroy(); the fixture must not delete it as well.
    CMainFrame* frame = nullptr;
};

// Inserting into a set reports false for a duplicate, which is the whole test. Keys are kept per
// kind of frame, so one key may serve a main action and a different image action, but not two
// actions of the same frame.
TEST_F(MainFrameActionsTest, EachActionOnceAndEachKeyForOneActionOfAFrame)
{
    std::set<int> ids;
    std::set<std::pair<int, int>> mainKeys;
    std::set<std::pair<int, int>> imageKeys;
    std::set<std::pair<int, int>> graphKeys;
    for (const Action& action : blotara::MainFrameActions()) {
        EXPECT_TRUE(ids.insert(action.id).second) << action.id;
        const std::pair<int, int> key{action.key.modifiers, action.key.virtualKey};
        // keyTables is a bit mask, and one key may belong to several tables. Actions without a key
        // are left out, as they would all collide on virtual key zero.
        if (action.key.virtualKey != 0 && (action.keyTables & blotara::kMainKeys)) {
            EXPECT_TRUE(mainKeys.insert(key).second) << action.id;
        }
        if (action.key.virtualKey != 0 && (action.keyTables & blotara::kImageKeys)) {
            EXPECT_TRUE(imageKeys.insert(key).second) << action.id;
        }
        if (action.key.virtualKey != 0 && (action.keyTables & blotara::kGraphKeys)) {
            EXPECT_TRUE(graphKeys.insert(key).second) << action.id;
        }
        // The alternate key exists for image frames alone and enters the same set as their
        // ordinary keys, so it may not repeat one of those either, not even its own action's.
        if (action.imageAlternate.virtualKey != 0) {
            EXPECT_TRUE(
                imageKeys.insert({action.imageAlternate.modifiers, action.imageAlternate.virtualKey}).second)
                << action.id;
        }
    }
}

TEST_F(MainFrameActionsTest, MenusHoldThePlacedActionsInOrder)
{
    // This bar is a second one, never attached to a frame, so the test owns and deletes it.
    const std::unique_ptr<wxMenuBar> bar = CMainFrame::CreateMainMenu();
    std::vector<PlacedItem> items;
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        flatten(*bar->GetMenu(i), bar->GetMenuLabel(i).utf8_string(), items);
    expectMenuIsTable(items, blotara::MainMenuPlaces());
    EXPECT_FALSE(bar->IsEnabled(ui::wxIdOf(blotara::action::kRecentFile)));

    const std::unique_ptr<wxMenu> popup = CMainFrame::CreateToolbarPopup();
    // flatten() appends, so the main menu's items have to go before the popup is read.
    items.clear();
    flatten(*popup, "", items);
    // Flattening from an empty root name leaves one extra character at the front of each popup
    // path, which the table does not have. On an empty path the erase does nothing.
    for (PlacedItem& item : items)
        item.popup.erase(0, 1);
    expectMenuIsTable(items, blotara::ToolbarPopupPlaces());
}

TEST_F(MainFrameActionsTest, ImageFrameMenusHoldThePlacedActionsInOrder)
{
    const std::unique_ptr<wxMenuBar> bar = CBlotaraImageMDI::CreateMenuBar();
    std::vector<PlacedItem> items;
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        flatten(*bar->GetMenu(i), bar->GetMenuLabel(i).utf8_string(), items);
    expectMenuIsTable(items, blotara::ImageMenuPlaces());

    items.clear();
    // The flag selects the menu over drawn objects or the one over the bare canvas. The names
    // given to flatten() become the root of each path, and the objects come first because the
    // comparison goes by order.
    const std::unique_ptr<wxMenu> objects = CBlotaraImageMDI::CreateContextMenu(true);
    const std::unique_ptr<wxMenu> canvas = CBlotaraImageMDI::CreateContextMenu(false);
    flatten(*objects, "DrawObjects", items);
    flatten(*canvas, "Canvas", items);
    expectMenuIsTable(items, blotara::ImageContextPlaces());
}

TEST_F(MainFrameActionsTest, MenuPicturesBelongToButtonActionsAndShowOnPlainItems)
{
    std::set<int> pictured;
    for (unsigned strip : blotara::picture::kMenuStrips) {
        const ToolbarLayout* layout = MenuToolbarLayout(strip);
        ASSERT_NE(layout, nullptr) << strip;
        for (WORD command : layout->commands) {
            // Zero marks a gap between buttons and has no action to look up.
            if (command == 0)
                continue;
            const Action* action = blotara::FindMainFrameAction(command);
            ASSERT_NE(action, nullptr) << command;
            EXPECT_STRNE(action->tip, "") << command;
            pictured.insert(command);
        }
    }
    // The toolkit draws a picture only on a plain item: those of the image menu show theirs.
    const std::unique_ptr<wxMenuBar> bar = CBlotaraImageMDI::CreateMenuBar();
    // The pictures must be applied before the items are read for their bitmaps below.
    ApplyToolbarImages(*bar);
    std::vector<PlacedItem> items;
    for (std::size_t i = 0; i < bar->GetMenuCount(); ++i)
        flatten(*bar->GetMenu(i), bar->GetMenuLabel(i).utf8_string(), items);
    std::size_t shown = 0;
    for (const PlacedItem& placed : items) {
        const wxMenuItem* item = placed.item;
        if (item->IsSeparator() || item->IsCheckable())
            continue;
        // The item carries a toolkit id while the set holds table ids, hence the conversion. The
        // check works both ways: an item without a button picture must not show one.
        const bool hasPicture = pictured.count(ui::templateIdOf(item->GetId())) != 0;
        EXPECT_EQ(item->GetBitmap().IsOk(), hasPicture) << item->GetItemLabel().utf8_string();
        shown += hasPicture;
    }
    // Open, Save, Print, Cut, Copy, Paste, Fit to Window, Create Graph and Index.
    EXPECT_EQ(shown, 9u);
}

TEST_F(MainFrameActionsTest, ToolbarsShowTheTableButtonsWithTheirPicturesAndTexts)
{
    for (const blotara::ToolbarRow& row : blotara::MainToolbars()) {
        SCOPED_TRACE(row.title);
        // A bar is found by the id of the command that toggles it; its own window id is a separate
        // value, checked below.
        CZQToolBar* bar = frame->Bar(row.toggleId);
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->GetName(), row.title);
        EXPECT_EQ(bar->barId(), row.windowId);
        EXPECT_EQ(bar->bitmapId(), row.colourPictures);
        EXPECT_EQ(bar->HasFlag(wxTB_VERTICAL), row.vertical);
        // The channel bar's box follows its buttons.
        ASSERT_GE(bar->GetToolsCount(), row.buttons.size());
        // Pictures are numbered by button, not by position. For a row of button, separator, button
        // the last one stands at position 2 but uses picture 1, which is why only real buttons
        // advance this counter.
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
            // Equal sizes are required before the bytes are compared, since std::equal takes its
            // length from the first image alone. The data is three bytes a pixel: a 16 by 16
            // picture compares 768 bytes.
            ASSERT_EQ(shown.GetSize(), art.GetSize()) << action->id;
            EXPECT_TRUE(std::equal(shown.GetData(),
                                   shown.GetData() + shown.GetWidth() * shown.GetHeight() * 3, art.GetData()))
                << action->id;
        }
        // Whatever follows the table's buttons must be an embedded control, so an extra button
        // missing from the table fails here.
        for (std::size_t i = row.buttons.size(); i < bar->GetToolsCount(); ++i)
            EXPECT_TRUE(bar->GetToolByPos(static_cast<int>(i))->IsControl()) << i;
    }
}

// The same keys exist twice, as ACCEL rows and as the window's toolkit accelerators, and each
// keyed main action is checked in both.
TEST_F(MainFrameActionsTest, EveryKeySendsItsActionInBothKeyTables)
{
    std::vector<ACCEL> table = CMainFrame::Accelerators();
    CommandCatcher catcher;
    std::size_t keyed = 0;
    for (const Action& action : blotara::MainFrameActions()) {
        if (action.key.virtualKey == 0 || !(action.keyTables & blotara::kMainKeys))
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
        EXPECT_EQ(commandOfKey(frame, catcher, action.key), action.id);
    }
    // The loop shows that each expected row is present; equal counts show that the table has no
    // others.
    EXPECT_EQ(table.size(), keyed);
}

TEST_F(MainFrameActionsTest, EveryImageFrameKeySendsItsAction)
{
    // A window with the image frame's table stands for the frame, which needs an open document.
    auto* window = new wxFrame(nullptr, wxID_ANY, "keys");
    const std::vector<ui::Accelerator> table = CBlotaraImageMDI::Accelerators();
    ui::installAccelerators(window, table);
    CommandCatcher catcher;
    std::vector<std::pair<ActionKey, int>> keys;
    // An action with an alternate key adds two entries with the same id, so this list can be
    // longer than the number of keyed image actions.
    for (const Action& action : blotara::MainFrameActions()) {
        if (action.key.virtualKey != 0 && (action.keyTables & blotara::kImageKeys))
            keys.push_back({action.key, action.id});
        if (action.imageAlternate.virtualKey != 0)
            keys.push_back({action.imageAlternate, action.id});
    }
    for (const auto& [key, id] : keys)
        EXPECT_EQ(commandOfKey(window, catcher, key), id) << id;
    EXPECT_EQ(table.size(), keys.size());
    // Redo's text names Ctrl+R, but the key goes on being Define Region of Interest's; the main
    // window's Ctrl+S stays its own.
    EXPECT_EQ(commandOfKey(window, catcher, {ActionKey::kCtrl, 'R'}), blotara::action::kRegionOfInterest);
    // Zero means no command arrived: this window has only the image table, and Ctrl+S is not in
    // it.
    EXPECT_EQ(commandOfKey(window, catcher, {ActionKey::kCtrl, 'S'}), 0);
    // The deletion is queued and carried out by the pump in TearDown.
    window->Destroy();
}

} // namespace
