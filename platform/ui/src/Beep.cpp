// Beep.cpp -- the speaker's handler, set once by the program (or a test).
#include <ui/Beep.h>

#include <utility>

namespace ui {

namespace {
BeepHandler& handler()
{
    static BeepHandler h;
    return h;
}
} // namespace

BeepHandler setBeepHandler(BeepHandler next)
{
    return std::exchange(handler(), std::move(next));
}

void beep(int frequencyHz, int durationMs)
{
    if (handler())
        handler()(frequencyHz, durationMs);
}

} // namespace ui
