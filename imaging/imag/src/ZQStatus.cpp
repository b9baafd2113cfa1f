// ZQStatus.cpp -- progress of long operations in the status bar; only the outermost report sets up
// and tears down the wait state.
#include "imag/ZQStatus.h"

#include <core/MemoryStatus.h>
#include <core/Progress.h>

#include <ui/MessageBox.h>

#include <cmath>
#include <cstdio>

ZQStatus::ZQStatus(int total_, const char* text_, int showPercent_)
    : showPercent(showPercent_), total(total_), text(text_ ? text_ : "")
{
    m_bAbort = 0;
    CoreUiHost* host = CORE_GetUiHost();
    if (m_iCount == 0) {
        showPercent = 1;
        m_bNoCancel = 0;
        if (host) {
            host->WaitCursor(1);
            wasDisabled = host->HasMainWindow() && !host->IsMainWindowEnabled() ? 1 : 0;
            host->EnableMainWindow(false);
        }
    }
    ++m_iCount;
    // A key pressed before the report started does not count.
    if (host)
        host->IsEscapeDown();
}

ZQStatus::~ZQStatus()
{
    if (m_iCount > 0)
        --m_iCount;
    CoreUiHost* host = CORE_GetUiHost();
    if (showPercent) {
        if (!wasDisabled && host)
            host->EnableMainWindow(true);
        vSetStatus("Ready");
    }
    if (m_iCount == 0 && host) {
        host->WaitCursor(-1);
        if (!wasDisabled)
            host->EnableMainWindow(true);
    }
}

void ZQStatus::vSetStatus(const char* status)
{
    if (CoreStatusSink* bar = CORE_GetStatusSink()) {
        bar->SetPaneText(0, status ? status : "");
        bar->Invalidate();
    }
}

int ZQStatus::bReport(int n)
{
    if (m_bAbort)
        return 1;
    // A total of 0 has no percentage: the step is reported as done.
    if (showPercent && total != 0) {
        const int p = static_cast<int>(std::lround(static_cast<double>(n) / total * 100.0));
        if (p != lastPercent) {
            char line[257];
            std::snprintf(line, sizeof line, "%s... %3d%% done.", text.c_str(), p);
            vSetStatus(line);
            // The figures cost a read of the kernel's tables: only worth it when a bar shows them.
            if (CORE_GetStatusSink())
                DisplayMemoryStatus();
            lastPercent = p;
        }
    }
    CoreUiHost* host = CORE_GetUiHost();
    if (!host)
        return 0;
    if (host->MessagePending())
        host->PumpMessage();
    host->WaitCursor(0);
    if (!m_bNoCancel && host->IsEscapeDown() &&
        AfxMessageBox("Abort?", MB_YESNO | MB_ICONQUESTION) == IDYES) {
        m_bAbort = 1;
        return 1;
    }
    return 0;
}
