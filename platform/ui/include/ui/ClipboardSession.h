// ui/ClipboardSession.h -- the toolkit's clipboard held open for one use and closed again however
// the use ends.
#pragma once

namespace ui {

/// Opens the program's clipboard for this object's lifetime and closes it on destruction. The
/// clipboard is one for the whole program and cannot be opened twice: while another use holds it
/// (the toolkit waits for the clipboard owner's answer and runs timers and idle handlers
/// meanwhile, which may come back here), a session does not open it and IsOpen answers false.
class ClipboardSession {
public:
    ClipboardSession();
    ~ClipboardSession();
    ClipboardSession(const ClipboardSession&) = delete;
    ClipboardSession& operator=(const ClipboardSession&) = delete;

    /// True when this session opened the clipboard and may use it.
    bool IsOpen() const { return m_open; }

private:
    bool m_open = false;
};

} // namespace ui
