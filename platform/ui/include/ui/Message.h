// Message.h -- numbered window messages (WM_USER + n) as wx events: sent ones are handled before
// the call returns, posted ones after the current event.
#pragma once

#include <functional>

#include <wx/event.h>
#include <wx/window.h>

#include <ui/Types.h>

inline constexpr UINT WM_KEYDOWN = 0x0100;
inline constexpr UINT WM_USER = 0x0400;

namespace ui {

class MessageEvent : public wxEvent {
public:
    explicit MessageEvent(UINT message = 0, WPARAM wParam = 0, LPARAM lParam = 0);
    wxEvent* Clone() const override { return new MessageEvent(*this); }

    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    LRESULT result = 0;
};

wxDECLARE_EVENT(EVT_WINDOW_MESSAGE, MessageEvent);

/// Delivers the message to `target` now (wx ProcessEvent) and returns the handler's result; 0 when
/// `target` is null or nothing handles the message.
LRESULT sendMessage(wxWindow* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
/// Queues the message for `target` (wxQueueEvent); it is handled after the current event. A queued
/// message dies with its window. Returns false for a null target.
bool postMessage(wxWindow* target, UINT message, WPARAM wParam = 0, LPARAM lParam = 0);
/// Makes `handler` answer `message` on `window`; other messages pass on to earlier handlers.
void onMessage(wxWindow* window, UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler);

/// Sends a menu command (what a menu item, button or accelerator gives) to `target`.
bool sendCommand(wxWindow* target, int command);

} // namespace ui
