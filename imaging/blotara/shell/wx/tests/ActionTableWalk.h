// ActionTableWalk.h -- walking the windows built from the program's actions: menus flattened with
// their popup paths and compared with a table of places, and keys sent as the toolkit delivers
// them, with the command they send caught before any handler runs it.
#pragma once

#include <chrome/MainFrameActions.h>
#include <ui/DialogTemplate.h>

#include <gtest/gtest.h>

#include <wx/accel.h>
#include <wx/defs.h>
#include <wx/event.h>
#include <wx/eventfilter.h>
#include <wx/menu.h>
#include <wx/window.h>

#include <cstddef>
#include <memory>
#include <span>
#include <string>
#include <vector>

namespace actionwalk {

struct PlacedItem {
    std::string popup;
    const wxMenuItem* item;
};

// The items of `menu` in order with their popup paths; a submenu's own item is left out.
inline void flatten(const wxMenu& menu, const std::string& path, std::vector<PlacedItem>& out)
{
    for (const wxMenuItem* item : menu.GetMenuItems()) {
        if (item->GetSubMenu())
            flatten(*item->GetSubMenu(), path + "|" + item->GetItemLabel().utf8_string(), out);
        else
            out.push_back({path, item});
    }
}

// The toolkit's code of a virtual key, written apart from the program's own conversion.
inline int wxKeyOf(int vk)
{
    switch (vk) {
    case 0x08:
        return WXK_BACK;
    case 0x1B:
        return WXK_ESCAPE;
    case 0x25:
        return WXK_LEFT;
    case 0x26:
        return WXK_UP;
    case 0x27:
        return WXK_RIGHT;
    case 0x28:
        return WXK_DOWN;
    case 0x2E:
        return WXK_DELETE;
    default:
        return vk >= 0x70 && vk <= 0x87 ? WXK_F1 + (vk - 0x70) : vk;
    }
}

// A text as the toolkit keeps it: an empty key text after "\t" is dropped.
inline std::string shownText(std::string text)
{
    if (!text.empty() && text.back() == '\t')
        text.pop_back();
    return text;
}

inline int wxFlagsOf(const blotara::ActionKey& key)
{
    return (key.modifiers & blotara::ActionKey::kCtrl ? wxACCEL_CTRL : 0) |
           (key.modifiers & blotara::ActionKey::kShift ? wxACCEL_SHIFT : 0) |
           (key.modifiers & blotara::ActionKey::kAlt ? wxACCEL_ALT : 0);
}

inline void expectMenuIsTable(std::vector<PlacedItem> built, std::span<const blotara::MenuPlace> places)
{
    ASSERT_EQ(built.size(), places.size());
    for (std::size_t i = 0; i < places.size(); ++i) {
        const blotara::MenuPlace& place = places[i];
        const wxMenuItem* item = built[i].item;
        EXPECT_EQ(built[i].popup, shownText(place.popup)) << i;
        if (place.id == 0) {
            EXPECT_TRUE(item->IsSeparator()) << i;
            continue;
        }
        const blotara::Action* action = blotara::FindMainFrameAction(place.id);
        ASSERT_NE(action, nullptr) << place.id;
        EXPECT_EQ(ui::templateIdOf(item->GetId()), place.id);
        EXPECT_EQ(item->GetItemLabel().utf8_string(), shownText(blotara::PlacedText(place, *action)))
            << place.id;
        EXPECT_EQ(item->GetHelp().utf8_string(), place.prompted ? action->prompt : "") << place.id;
        EXPECT_EQ(item->IsCheckable(), action->checkable) << place.id;
        // A key the toolkit reads from the text is the action's own; a text may name none.
        const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
        if (action->key.virtualKey == 0) {
            EXPECT_EQ(accel, nullptr) << place.id;
        } else if (accel) {
            EXPECT_EQ(accel->GetKeyCode(), wxKeyOf(action->key.virtualKey)) << place.id;
            EXPECT_EQ(accel->GetFlags(), wxFlagsOf(action->key)) << place.id;
        }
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

// Sends `key` to `window` as the toolkit delivers a key press; the command it sent, or 0.
inline int commandOfKey(wxWindow* window, CommandCatcher& catcher, const blotara::ActionKey& key)
{
    wxKeyEvent event(wxEVT_CHAR_HOOK);
    event.m_keyCode = wxKeyOf(key.virtualKey);
    event.m_controlDown = key.modifiers & blotara::ActionKey::kCtrl;
    event.m_shiftDown = key.modifiers & blotara::ActionKey::kShift;
    event.m_altDown = key.modifiers & blotara::ActionKey::kAlt;
    event.SetEventObject(window);
    catcher.caught = 0;
    window->ProcessWindowEvent(event);
    return catcher.caught;
}

} // namespace actionwalk
