// SplashHook.cpp -- the installed start-up picture hider.
#include <platewise/SplashHook.h>

#include <atomic>

namespace platewise {
namespace {
std::atomic<void (*)()> g_hider{nullptr};
}

void setSplashHider(void (*hide)())
{
    g_hider = hide;
}

void hideSplashScreen()
{
    if (auto hide = g_hider.load())
        hide();
}

} // namespace platewise
