// ui/WaitCursor.h -- the wait cursor shown while a long operation runs, by whatever shows it: the
// toolkit in programs; libraries without a toolkit only say when it is due.
#pragma once

#include <functional>

namespace ui {

/// Shows (true) or takes back (false) the wait cursor.
using WaitCursorSource = std::function<void(bool show)>;

/// Replaces the source; an empty source shows nothing.
void setWaitCursorSource(WaitCursorSource source);

/// Makes the toolkit's busy cursor the source (window programs call it once at start-up; it is
/// defined in the window library).
void useToolkitWaitCursor();

/// The wait cursor for this object's lifetime. Nested ones show it once: the source hears of the
/// outermost only, so an operation that calls another does not make the cursor flicker.
class CWaitCursor {
public:
    CWaitCursor();
    ~CWaitCursor();
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};

} // namespace ui
