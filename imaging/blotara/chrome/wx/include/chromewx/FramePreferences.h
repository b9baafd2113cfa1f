// chromewx/FramePreferences.h -- a document frame that keeps its own copy of the program's
// preferences (its report options), so the main window can reach it without knowing its class.
#pragma once

class CPreferences;

namespace blotara {

class FramePreferences {
public:
    virtual ~FramePreferences() = default;
    /// The frame's own record; null when none could be made.
    virtual CPreferences* OwnPreferences() const = 0;
};

} // namespace blotara
