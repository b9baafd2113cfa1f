// PelixAutoFocus.cpp -- the one autofocus object the tasks share.
#include <pelix/PelixAutoFocus.h>

#include <atomic>
#include <mutex>

namespace {
std::atomic<AutoFocusFactory> g_factory{&MakePelixAutoFocus};
std::mutex g_lock;
std::unique_ptr<PelixAutoFocus> g_current;
std::atomic<PelixAutoFocus*> g_pointer{nullptr};
// An object that other task threads may still be calling is never destroyed while the process
// runs: a replaced one is kept here.
std::unique_ptr<PelixAutoFocus> g_retired;
} // namespace

void SetAutoFocusFactory(AutoFocusFactory factory)
{
    g_factory = factory;
}

PelixAutoFocus* TheAutoFocus()
{
    return g_pointer.load();
}

PelixAutoFocus* MakeAutoFocus(const SclPort& scl)
{
    AutoFocusFactory factory = g_factory.load();
    std::lock_guard<std::mutex> guard(g_lock);
    std::unique_ptr<PelixAutoFocus> made = factory ? factory(scl) : nullptr;
    if (!made)
        return nullptr;
    g_retired = std::move(g_current);
    g_current = std::move(made);
    g_pointer = g_current.get();
    return g_pointer.load();
}
