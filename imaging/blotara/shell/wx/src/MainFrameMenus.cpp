// MainFrameMenus.cpp -- the main frame's menu bar, toolbar popup and keys, built from its actions.
#include <shellwx/CMainFrame.h>

#include <chrome/CCoolMenuManager.h>
#include <chromewx/MenuTable.h>
#include <shell/MainFrameActions.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>

#include <wx/defs.h>
#include <wx/menu.h>

#include <memory>
#include <span>
#include <vector>

namespace {

std::vector<blotara::MenuRow> menuRows(std::span<const blotara::MenuPlace> places)
{
    std::vector<blotara::MenuRow> rows;
    for (const blotara::MenuPlace& place : places) {
        const blotara::Action* action = blotara::FindMainFrameAction(place.id);
        if (place.id == 0 || action == nullptr) {
            rows.push_back({place.popup});
            continue;
        }
        rows.push_back(
            {place.popup, action->id, action->text, place.prompted ? action->prompt : "", action->checkable});
    }
    return rows;
}

// The toolkit's code of a virtual key: letters and digits are their own, the function keys and
// Escape have codes of their own.
int toolkitKey(int virtualKey)
{
    constexpr int kEscape = 0x1B;
    constexpr int kF1 = 0x70;
    constexpr int kF24 = 0x87;
    if (virtualKey == kEscape)
        return WXK_ESCAPE;
    if (virtualKey >= kF1 && virtualKey <= kF24)
        return WXK_F1 + (virtualKey - kF1);
    return virtualKey;
}

} // namespace

void CMainFrame::InstallAccelerators()
{
    std::vector<ui::Accelerator> keys;
    for (const blotara::Action& action : blotara::MainFrameActions()) {
        if (action.key.virtualKey == 0)
            continue;
        int modifiers = wxMOD_NONE;
        if (action.key.modifiers & blotara::ActionKey::kCtrl)
            modifiers |= wxMOD_CONTROL;
        if (action.key.modifiers & blotara::ActionKey::kShift)
            modifiers |= wxMOD_SHIFT;
        if (action.key.modifiers & blotara::ActionKey::kAlt)
            modifiers |= wxMOD_ALT;
        keys.push_back({modifiers, toolkitKey(action.key.virtualKey), ui::wxIdOf(action.id)});
    }
    ui::installAccelerators(this, std::move(keys));
}

std::vector<ACCEL> CMainFrame::Accelerators()
{
    std::vector<ACCEL> keys;
    for (const blotara::Action& action : blotara::MainFrameActions()) {
        if (action.key.virtualKey == 0)
            continue;
        BYTE flags = FVIRTKEY;
        if (action.key.modifiers & blotara::ActionKey::kCtrl)
            flags |= FCONTROL;
        if (action.key.modifiers & blotara::ActionKey::kShift)
            flags |= FSHIFT;
        if (action.key.modifiers & blotara::ActionKey::kAlt)
            flags |= FALT;
        keys.push_back({flags, static_cast<WORD>(action.key.virtualKey), static_cast<WORD>(action.id)});
    }
    return keys;
}

void CMainFrame::SetMainMenu(std::unique_ptr<wxMenuBar> bar)
{
    if (!bar)
        return;
    m_menuManager.ApplyImages(*bar);
    m_fileMenu = nullptr;
    bar->FindItem(ui::wxIdOf(blotara::action::kRecentFile), &m_fileMenu);
    SetMenuBar(bar.release());
    showRecentFiles();
}

std::unique_ptr<wxMenuBar> CMainFrame::CreateMainMenu()
{
    // The status bar shows an item's prompt while the pointer is on it.
    auto bar = blotara::BuildMenuBar(menuRows(blotara::MainMenuPlaces()));
    // Recent File stays grayed until a file was opened.
    bar->Enable(ui::wxIdOf(blotara::action::kRecentFile), false);
    return bar;
}

std::unique_ptr<wxMenu> CMainFrame::CreateToolbarPopup()
{
    const std::vector<blotara::MenuRow> rows = menuRows(blotara::ToolbarPopupPlaces());
    auto popup = std::make_unique<wxMenu>();
    popup->AppendSubMenu(blotara::BuildPopupMenu(rows, rows.front().popup).release(), rows.front().popup);
    return popup;
}
