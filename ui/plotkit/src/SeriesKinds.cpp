// SeriesKinds.cpp -- the registry of the program's series kinds.
#include "plotkit/SeriesKinds.h"

#include <algorithm>
#include <deque>
#include <mutex>

namespace plotkit {

namespace {

// A deque keeps registered kinds in place, so the pointers handed out stay valid when more come.
struct Registry {
    std::mutex lock;
    std::deque<SeriesKind> kinds;
};

Registry& registry()
{
    static Registry instance;
    return instance;
}

} // namespace

void registerSeriesKind(SeriesKind kind)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    auto same = std::find_if(r.kinds.begin(), r.kinds.end(),
                             [&](const SeriesKind& k) { return k.name == kind.name; });
    if (same != r.kinds.end())
        *same = std::move(kind);
    else
        r.kinds.push_back(std::move(kind));
}

const SeriesKind* recogniseSeries(int file, int index)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    for (const SeriesKind& kind : r.kinds)
        if (kind.recognise && kind.create && kind.recognise(file, index))
            return &kind;
    return nullptr;
}

const SeriesKind* kindOf(const C2DData& series)
{
    Registry& r = registry();
    std::lock_guard guard(r.lock);
    for (const SeriesKind& kind : r.kinds)
        if (kind.holds && kind.holds(series))
            return &kind;
    return nullptr;
}

} // namespace plotkit
