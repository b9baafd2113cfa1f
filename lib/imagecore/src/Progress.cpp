// Progress.cpp -- the status-bar percentage, the report callbacks and the registered window host.
#include "core/Progress.h"

#include <cstdio>
#include <cstring>
#include <memory>

namespace {

// Runs the percentage display of a long job: APP_BeginPercent sets it up, APP_MonitorPercent is
// called repeatedly with the work done, and APP_EndPercent undoes the set-up. A live g_status
// marks a run in progress; without one, monitoring returns 0. Host and status sink are both
// optional and tested before use. The report callbacks and message are separate settings that the
// percentage calls do not touch.
CoreUiHost* g_host = nullptr;
std::unique_ptr<ProgressBarStatus> g_status;
int g_lastPercent = -1;
int g_reportEnabled = 0;
CoreBeginReport g_begin = nullptr;
CoreInReport g_in = nullptr;
CoreEndReport g_end = nullptr;
char g_reportMessage[256] = {};

void setPane0(const char* text)
{
    if (CoreStatusSink* bar = CORE_GetStatusSink())
        bar->SetPaneText(0, text);
}

} // namespace

IMPLEMENT_DYNCREATE(ProgressBarStatus, CObject)

ProgressBarStatus::ProgressBarStatus()
{
    if (g_host)
        g_host->RedrawMenuBar();
}

ProgressBarStatus::~ProgressBarStatus()
{
    if (g_host)
        g_host->RedrawMenuBar();
}

void CORE_SetUiHost(CoreUiHost* host)
{
    g_host = host;
}

CoreUiHost* CORE_GetUiHost()
{
    return g_host;
}

void CORE_SetStatusBar(CoreStatusSink* statusBar)
{
    CORE_SetStatusSink(statusBar);
}

int CORE_EnableReportCallBack(int flag)
{
    const int previous = g_reportEnabled;
    g_reportEnabled = flag;
    return previous;
}

const char* CORE_SetReportMessage(const char* text)
{
    // Keeps at most 255 characters, and null becomes empty text. The pointer returned is the
    // shared buffer, so the next call changes what it shows.
    std::snprintf(g_reportMessage, sizeof g_reportMessage, "%s", text ? text : "");
    return g_reportMessage;
}

const char* CORE_GetReportMessage()
{
    return g_reportMessage;
}

void CORE_SetBeginReportCallBack(CoreBeginReport callback)
{
    g_begin = callback;
}
void CORE_SetInReportCallBack(CoreInReport callback)
{
    g_in = callback;
}
void CORE_SetEndReportCallBack(CoreEndReport callback)
{
    g_end = callback;
}
// Disabling reports hides the callback without forgetting it; enabling them again brings it back.
CoreBeginReport CORE_GetBeginReportCallBack()
{
    return g_reportEnabled ? g_begin : nullptr;
}
CoreInReport CORE_GetInReportCallBack()
{
    return g_reportEnabled ? g_in : nullptr;
}
CoreEndReport CORE_GetEndReportCallBack()
{
    return g_reportEnabled ? g_end : nullptr;
}

int APP_BeginPercent()
{
    g_status = std::make_unique<ProgressBarStatus>();
    g_status->abort = 0;
    if (g_host)
        g_host->WaitCursor(1);
    setPane0("");
    // No real percentage equals -1, so the first update writes its text even at 0%.
    g_lastPercent = -1;
    if (g_host) {
        g_host->SetPumpTimer(true);
        g_host->EnableMainWindow(false);
    }
    return 1;
}

int APP_MonitorPercent(std::uint32_t done, std::uint32_t total, int update)
{
    if (!g_status)
        return 0;
    if (update && total != 0) {
        // Working in double keeps done * 100 from overflowing 32 bits. The cast below drops the
        // fraction, so 199 of 200 gives 99.5 and shows as 99.
        const double percent = static_cast<double>(done) * 100.0 / static_cast<double>(total);
        g_status->lastDone[0] = done;
        const int whole = static_cast<int>(percent);
        if (CORE_GetStatusSink() && whole != g_lastPercent) {
            g_lastPercent = whole;
            char text[64];
            std::snprintf(text, sizeof text, "%3d%% done.  Press ESC to abort.", whole);
            setPane0(text);
            if (whole == 100)
                return 1;
        }
    }
    if (g_status->abort == 0 && g_host) {
        if (g_host->IsEscapeDown())
            return 1;
        g_host->PumpMessage();
    }
    // Messages pumped above may run code that ends the run or sets abort, so g_status is tested
    // again here.
    return g_status ? g_status->abort : 0;
}

void APP_EndPercent()
{
    if (g_host) {
        g_host->SetPumpTimer(false);
        g_host->EnableMainWindow(true);
    }
    setPane0("Ready");
    // The destructor redraws the menu bar, by now with the main window enabled again.
    g_status.reset();
    if (g_host)
        g_host->WaitCursor(-1);
}
