// MainFrameMenus.cpp -- the main frame's menu bar, toolbar popup and keys, built from its actions.
#include <shellwx/CMainFrame.h>

#include <chrome/CCoolMenuManager.h>
#include <chromewx/MenuTable.h>
#include <chromewx/ActionMenus.h>
#include <chrome/MainFrameActions.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>

#include <wx/defs.h>
#include <wx/menu.h>

#include <memory>
#include <vector>

// Turns the action and menu tables into the main frame's keys, menu bar and popups. A bar from
// CreateMainMenu takes effect once it is passed to SetMainMenu, which also finds the menu that
// showRecentFiles edits.
void CMainFrame::InstallAccelerators()
{
    ui::installAccelerators(this, blotara::KeyTableOf(blotara::kMainKeys));
}

std::vector<ACCEL> CMainFrame::Accelerators()
{
    std::vector<ACCEL> keys;
    for (const blotara::Action& action : blotara::MainFrameActions()) {
        // Skips actions that have no key, and those whose key belongs only to other tables.
        if (action.key.virtualKey == 0 || (action.keyTables & blotara::kMainKeys) == 0)
            continue;
        BYTE flags = FVIRTKEY;
        if (action.key.modifiers & blotara::ActionKey::kCtrl)
            flags |= FCONTROL;
        if (action.key.modifiers & blotara::ActionKey::kShift)
            flags |= FSHIFT;
        if (action.key.modifiers & blotara::ActionKey::kAlt)
            flags |= FALT;
        // The modifiers are separate bits, so Ctrl+Shift gives FVIRTKEY | FCONTROL | FSHIFT.
        keys.push_back({flags, static_cast<WORD>(action.key.virtualKey), static_cast<WORD>(action.id)});
    }
    return keys;
}

void CMainFrame::SetMainMenu(std::unique_ptr<wxMenuBar> bar)
{
    if (!bar)
        return;
    m_menuManager.ApplyImages(*bar);
    // The pointer to the former bar's menu must not outlive the switch; the lookup then stores the
    // menu holding the item.
    m_fileMenu = nullptr;
    bar->FindItem(ui::wxIdOf(blotara::action::kRecentFile), &m_fileMenu);
    // The frame takes ownership here, so bar is null afterwards.
    SetMenuBar(bar.release());
    // Must follow the lookup, as it does nothing while m_fileMenu is null.
    showRecentFiles();
}

std::unique_ptr<wxMenuBar> CMainFrame::CreateMainMenu()
{
    // The status bar shows an item's prompt while the pointer is on it.
    auto bar = blotara::BuildMenuBar(blotara::MenuRowsOf(blotara::MainMenuPlaces()));
    // Recent File stays grayed until a file was opened.
    bar->Enable(ui::wxIdOf(blotara::action::kRecentFile), false);
    return bar;
}

std::unique_ptr<wxMenu> CMainFrame::CreateWindowMenu()
{
    const std::vector<blotara::MenuRow> rows = blotara::MenuRowsOf(blotara::WindowMenuPlaces());
    // The first row names the popup to build, so the table must not be empty.
    return blotara::BuildPopupMenu(rows, rows.front().popup);
}

std::unique_ptr<wxMenu> CMainFrame::CreateToolbarPopup()
{
    const std::vector<blotara::MenuRow> rows = blotara::MenuRowsOf(blotara::ToolbarPopupPlaces());
    auto popup = std::make_unique<wxMenu>();
    // The outer menu takes ownership of the submenu, hence the release.
    popup->AppendSubMenu(blotara::BuildPopupMenu(rows, rows.front().popup).release(), rows.front().popup);
    return popup;
}
