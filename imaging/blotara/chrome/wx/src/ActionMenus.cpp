// ActionMenus.cpp -- menu rows and key tables from the actions.
#include <chromewx/ActionMenus.h>

#include <chromewx/MenuTable.h>
#include <chrome/MainFrameActions.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>

#include <wx/defs.h>

#include <span>
#include <vector>

namespace blotara {

// Turns the program's action list into the toolkit's forms: menu rows for the menu builder and
// accelerator entries for the frames. Each place is looked up by its action id and gives one row,
// in the same order; a place with id 0 or an id without an action becomes a row with command 0, a
// separator. KeyTableOf walks all the actions and uses ToolkitKey and ToolkitModifiers to
// translate each key.
std::vector<MenuRow> MenuRowsOf(std::span<const MenuPlace> places)
{
    std::vector<MenuRow> rows;
    rows.reserve(places.size());
    for (const MenuPlace& place : places) {
        const Action* action = FindMainFrameAction(place.id);
        if (place.id == 0 || action == nullptr) {
            rows.push_back({place.popup});
            continue;
        }
        rows.push_back({place.popup, action->id, PlacedText(place, *action),
                        place.prompted ? action->prompt : "", action->checkable});
    }
    return rows;
}

// The named keys need the switch because their virtual codes mean other characters to the toolkit:
// 0x25, the left arrow, is '%' as a character. Function keys are moved by their distance from F1,
// so 0x71 gives WXK_F1 + 1, which is F2.
int ToolkitKey(int virtualKey)
{
    constexpr int kBackspace = 0x08;
    constexpr int kEscape = 0x1B;
    constexpr int kLeft = 0x25;
    constexpr int kUp = 0x26;
    constexpr int kRight = 0x27;
    constexpr int kDown = 0x28;
    constexpr int kDelete = 0x2E;
    constexpr int kF1 = 0x70;
    constexpr int kF24 = 0x87;
    switch (virtualKey) {
    case kBackspace:
        return WXK_BACK;
    case kEscape:
        return WXK_ESCAPE;
    case kLeft:
        return WXK_LEFT;
    case kUp:
        return WXK_UP;
    case kRight:
        return WXK_RIGHT;
    case kDown:
        return WXK_DOWN;
    case kDelete:
        return WXK_DELETE;
    default:
        break;
    }
    if (virtualKey >= kF1 && virtualKey <= kF24)
        return WXK_F1 + (virtualKey - kF1);
    // Letters and digits are their own codes.
    return virtualKey;
}

int ToolkitModifiers(const ActionKey& key)
{
    int modifiers = wxMOD_NONE;
    if (key.modifiers & ActionKey::kCtrl)
        modifiers |= wxMOD_CONTROL;
    if (key.modifiers & ActionKey::kShift)
        modifiers |= wxMOD_SHIFT;
    if (key.modifiers & ActionKey::kAlt)
        modifiers |= wxMOD_ALT;
    return modifiers;
}

// An action can give two entries, both sending the same command: its main key when its tables
// overlap the wanted ones, and its alternate key only when kImageKeys is among them. A virtual key
// of 0 means no key.
std::vector<ui::Accelerator> KeyTableOf(KeyTables tables)
{
    std::vector<ui::Accelerator> keys;
    for (const Action& action : MainFrameActions()) {
        if (action.key.virtualKey != 0 && (action.keyTables & tables) != 0)
            keys.push_back(
                {ToolkitModifiers(action.key), ToolkitKey(action.key.virtualKey), ui::wxIdOf(action.id)});
        if (action.imageAlternate.virtualKey != 0 && (tables & kImageKeys) != 0)
            keys.push_back({ToolkitModifiers(action.imageAlternate),
                            ToolkitKey(action.imageAlternate.virtualKey), ui::wxIdOf(action.id)});
    }
    return keys;
}

} // namespace blotara
