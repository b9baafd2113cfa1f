// MouseMovesPending.cpp -- whether mouse moves already wait to be handled: the toolkit's queue of
// read events and the window system's queue, looked at without taking anything out of them.
#include "ui/View.h"

#include <wx/utils.h>

#include <X11/Xlib.h>

// The toolkit's display queue. Its headers are not installed with the toolkit's libraries, and
// these three calls are all that is needed of them.
extern "C" {
struct _GdkDisplay;
struct _GdkEvent;
_GdkDisplay* gdk_display_get_default(void);
_GdkEvent* gdk_display_peek_event(_GdkDisplay* display);
void gdk_event_free(_GdkEvent* event);
}

namespace ui {
namespace {

// GDK_MOTION_NOTIFY; an event record starts with its type.
constexpr int kToolkitMotion = 3;
// XI_Motion of the X input extension, version 2, which the toolkit selects pointer motion with.
constexpr int kInputMotion = 6;

bool toolkitQueueStartsWithAMove()
{
    _GdkDisplay* display = gdk_display_get_default();
    if (display == nullptr)
        return false;
    _GdkEvent* first = gdk_display_peek_event(display);
    if (first == nullptr)
        return false;
    const bool move = *reinterpret_cast<const int*>(first) == kToolkitMotion;
    gdk_event_free(first);
    return move;
}

struct MoveSearch {
    int inputOpcode = -1;
    bool found = false;
};

Bool noteMove(Display*, XEvent* event, XPointer arg)
{
    auto* search = reinterpret_cast<MoveSearch*>(arg);
    if (event->type == MotionNotify ||
        (event->type == GenericEvent && event->xcookie.extension == search->inputOpcode &&
         event->xcookie.evtype == kInputMotion))
        search->found = true;
    // Nothing is taken: the toolkit reads every event as it would have.
    return False;
}

bool windowSystemQueueHoldsAMove()
{
    Display* display = wxGetX11Display();
    if (display == nullptr)
        return false;
    MoveSearch search;
    int firstEvent = 0, firstError = 0;
    if (!XQueryExtension(display, "XInputExtension", &search.inputOpcode, &firstEvent, &firstError))
        search.inputOpcode = -1;
    // What has arrived on the connection joins the queue first, without waiting for more.
    XEventsQueued(display, QueuedAfterReading);
    XEvent event;
    XCheckIfEvent(display, &event, noteMove, reinterpret_cast<XPointer>(&search));
    return search.found;
}

} // namespace

bool mouseMovesPending()
{
    return toolkitQueueStartsWithAMove() || windowSystemQueueHoldsAMove();
}

} // namespace ui
