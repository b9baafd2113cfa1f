// imag/ZQStatus.h -- the nestable progress report of a long operation in the status bar's first
// pane, with the main window disabled and Escape asking to abort.
#pragma once

#include <string>

class ZQStatus {
public:
    /// Starts a report of `total` steps named `text`; the outermost report always shows its percentage.
    ZQStatus(int total, const char* text, int showPercent = 1);
    ~ZQStatus();
    ZQStatus(const ZQStatus&) = default;
    ZQStatus& operator=(const ZQStatus&) = default;

    /// Reports step n; 1 when the operation is to stop (the user confirmed "Abort?").
    int bReport(int n);
    /// Writes `text` to the first pane and repaints the bar.
    void vSetStatus(const char* text);
    /// Escape does not abort until the next outermost report starts.
    static void NoCancel() { m_bNoCancel = 1; }
    static int OpenCount() { return m_iCount; }

private:
    int showPercent = 1;
    int total = 0;
    std::string text;
    int lastPercent = -1;
    int wasDisabled = 0;

    static inline int m_iCount = 0;
    static inline int m_bAbort = 0;
    static inline int m_bNoCancel = 0;
};
