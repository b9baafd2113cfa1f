// Message.cpp -- window messages over wx events.
#include <ui/Message.h>

#include <ui/Dialog.h>

#include <utility>

namespace ui {

wxDEFINE_EVENT(EVT_WINDOW_MESSAGE, MessageEvent);

MessageEvent::MessageEvent(UINT msg, WPARAM w, LPARAM l)
    : wxEvent(0, EVT_WINDOW_MESSAGE), message(msg), wParam(w), lParam(l)
{ }

// Synchronous: the event lives on the stack, and the answer is whatever the handler left in its
// result field. Whether a handler took it is not reported.
LRESULT sendMessage(wxWindow* target, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!target)
        return 0;
    MessageEvent event(message, wParam, lParam);
    event.SetEventObject(target);
    target->GetEventHandler()->ProcessEvent(event);
    return event.result;
}

// The queue takes ownership of the heap event. True means only that it was queued; the handler's
// result is lost, and anything wParam or lParam points to must live until it is processed.
bool postMessage(wxWindow* target, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (!target)
        return false;
    auto* event = new MessageEvent(message, wParam, lParam);
    event->SetEventObject(target);
    wxQueueEvent(target->GetEventHandler(), event);
    return true;
}

void onMessage(wxWindow* window, UINT message, std::function<LRESULT(WPARAM, LPARAM)> handler)
{
    if (isReinitialisingDialog(window))
        return; // bound at the dialog's first opening
    window->Bind(EVT_WINDOW_MESSAGE, [message, handler = std::move(handler)](MessageEvent& event) {
        // Handlers for different messages share one event type, so a mismatch must be skipped for
        // the next one to see it.
        if (event.message != message) {
            event.Skip();
            return;
        }
        event.result = handler(event.wParam, event.lParam);
    });
}

bool sendCommand(wxWindow* target, int command)
{
    if (!target)
        return false;
    wxCommandEvent event(wxEVT_MENU, command);
    event.SetEventObject(target);
    return target->GetEventHandler()->ProcessEvent(event);
}

} // namespace ui
