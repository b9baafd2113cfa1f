// EndSignals.cpp -- the end signals through the toolkit: its handler only marks the signal and wakes
// the event loop, which then calls ours on the main thread, where windows may be closed.
#include "ui/EndSignals.h"

#include <ui/ModalState.h>

#include <wx/app.h>

#include <csignal>
#include <functional>
#include <utility>

namespace ui {

namespace {

std::function<void()>& endHandler()
{
    static std::function<void()> handler;
    return handler;
}

void onEndSignal(int)
{
    // Once: a second signal ends the program at once, should the first one's closing hang.
    for (int signal : {SIGTERM, SIGINT, SIGHUP})
        std::signal(signal, SIG_DFL);
    std::function<void()> handler = std::move(endHandler());
    endHandler() = nullptr;
    // The handler closes windows: none may be under a dialog's loop when it does.
    if (handler)
        afterModalDialogs(std::move(handler));
}

} // namespace

bool setEndSignalHandler(std::function<void()> onEnd)
{
    if (!wxTheApp)
        return false;
    const bool handled = static_cast<bool>(onEnd);
    endHandler() = std::move(onEnd);
    bool ok = true;
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        ok = wxTheApp->SetSignalHandler(signal, handled ? onEndSignal : SIG_DFL) && ok;
        // The toolkit forgets a removed handler but keeps catching the signal itself.
        if (!handled)
            std::signal(signal, SIG_DFL);
    }
    return ok;
}

} // namespace ui
