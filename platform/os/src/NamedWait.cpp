// NamedWait.cpp -- waiting on several named objects at once.
#include "NamedShared.h"
#include "os/NamedObjects.h"

#include <algorithm>

namespace os {

WaitResult waitForAny(std::span<Waitable* const> objects, std::uint32_t timeoutMs)
{
    WaitResult result;
    if (objects.empty() || std::ranges::find(objects, nullptr) != objects.end())
        return result;
    // Objects in different processes share no single condition to sleep on, so the wait sleeps on
    // the first object in short slices and looks at all of them between slices. Every event is
    // registered as a waiter for the whole wait, so a pulse in between is not missed.
    constexpr std::uint32_t kSliceMs = 5;
    const timespec deadline = detail::deadlineAfter(timeoutMs == kWaitInfinite ? 0 : timeoutMs);
    for (Waitable* w : objects)
        w->beginWait();
    result.status = WaitStatus::Timeout;
    for (bool done = false; !done;) {
        for (std::size_t i = 0; i < objects.size(); ++i) {
            const WaitStatus s = objects[i]->tryTake();
            if (s != WaitStatus::Timeout) {
                result = {s, i};
                done = true;
                break;
            }
        }
        if (done)
            break;
        std::uint32_t slice = kSliceMs;
        if (timeoutMs != kWaitInfinite) {
            const std::uint32_t left = detail::msUntil(deadline);
            if (left == 0)
                break;
            slice = std::min(slice, left);
        }
        objects[0]->sleepOn(slice);
    }
    for (Waitable* w : objects)
        w->endWait();
    return result;
}

} // namespace os
