// PelixAutomation.cpp -- the -auto link to the outside automation object.
#include <pelix/PelixConfig.h>

#include <pelix/PelixCtrl.h>
#include <pelix/PelixService.h>

#include <com/ClassRegistry.h>

#include <mutex>

namespace {
std::mutex g_linkLock;
// Both pointers are references to the same object, each released on its own, and both are null
// while no link exists.
IUnknown* g_unknown = nullptr;
IZQPelixCtrl* g_ctrl = nullptr;
} // namespace

// Returns 1 when automation is off or the link is up, and 0 when creation fails or PelixStarted
// gives a positive value. In that last case the link stays held for AutomationRelease.
int AutomationInit()
{
    if (!AutomationMode())
        return 1;
    std::lock_guard<std::mutex> guard(g_linkLock);
    if (FAILED(CoInitialize(nullptr)))
        DebuggerOut("CoInit failed.\n");
    void* unknown = nullptr;
    if (FAILED(CoCreateInstance(CLSID_ZQPelixCtrl, nullptr, CLSCTX_SERVER, IID_IUnknown, &unknown)) ||
        !unknown) {
        DebuggerOut("CoCreateInstance failed.\n");
        CoUninitialize();
        return 0;
    }
    g_unknown = static_cast<IUnknown*>(unknown);
    void* ctrl = nullptr;
    if (FAILED(g_unknown->QueryInterface(IID_IZQPelixCtrl, &ctrl)) || !ctrl) {
        DebuggerOut("IID_IZQPelixCtrl not supported.\n");
        g_unknown->Release();
        g_unknown = nullptr;
        CoUninitialize();
        return 0;
    }
    g_ctrl = static_cast<IZQPelixCtrl*>(ctrl);
    return g_ctrl->PelixStarted() > 0 ? 0 : 1;
}

void AutomationRelease()
{
    if (!AutomationMode())
        return;
    std::lock_guard<std::mutex> guard(g_linkLock);
    // Noted before the releases, because a failed AutomationInit has already uninitialized COM and
    // left both pointers null.
    bool both = g_unknown && g_ctrl;
    if (g_unknown)
        g_unknown->Release();
    if (g_ctrl) {
        // The object is told of the stop while a reference still keeps it alive.
        g_ctrl->PelixStopping();
        g_ctrl->Release();
    }
    if (both)
        CoUninitialize();
    g_unknown = nullptr;
    g_ctrl = nullptr;
}
