// WaitCursor.cpp -- the process-wide wait cursor source and its nesting.
#include "ui/WaitCursor.h"

#include <utility>

namespace ui {

namespace {

struct State {
    WaitCursorSource source;
    int depth = 0;
};

State& state()
{
    static State s;
    return s;
}

} // namespace

void setWaitCursorSource(WaitCursorSource source)
{
    state().source = std::move(source);
}

CWaitCursor::CWaitCursor()
{
    State& s = state();
    if (s.depth++ == 0 && s.source)
        s.source(true);
}

CWaitCursor::~CWaitCursor()
{
    State& s = state();
    if (--s.depth == 0 && s.source)
        s.source(false);
}

} // namespace ui
