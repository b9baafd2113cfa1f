// MorvelSclClient.cpp -- a program of its own that drives the scan controller through the
// monitor's shared library, as an outside program does: it loads the library at run time, finds
// the exports by name, and queues each line once the scan controller takes commands.
//
//     morvel-scl-client LIBRARY LINE...
//
// Ends with 0 when every line was queued, 1 when one was not within two minutes of real time,
// 2 on bad use or a library that cannot be loaded or lacks an export.
#include <chrono>
#include <cstdio>
#include <dlfcn.h>
#include <thread>

int main(int argc, char** argv)
{
    if (argc < 3) {
        std::fprintf(stderr, "usage: morvel-scl-client LIBRARY LINE...\n");
        return 2;
    }
    void* library = ::dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
    if (!library) {
        std::fprintf(stderr, "morvel-scl-client: %s\n", ::dlerror());
        return 2;
    }
    auto init = reinterpret_cast<int (*)()>(::dlsym(library, "CoInitPelix"));
    auto uninit = reinterpret_cast<int (*)()>(::dlsym(library, "CoUnInitPelix"));
    auto scl = reinterpret_cast<int (*)(const char*)>(::dlsym(library, "CoDoSclCmd"));
    if (!init || !uninit || !scl) {
        std::fprintf(stderr, "morvel-scl-client: the library lacks an export\n");
        return 2;
    }
    init();
    int result = 0;
    for (int i = 2; i < argc && result == 0; ++i) {
        // 2 until the link has the scan controller's first record, 1 while it takes no commands.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(2);
        int queued = -1;
        while ((queued = scl(argv[i])) != 0 && std::chrono::steady_clock::now() < deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::printf("%s: %d\n", argv[i], queued);
        if (queued != 0)
            result = 1;
    }
    // The stop goes through the pipe thread's queue behind the lines, so they reach the scan
    // controller before the link ends.
    uninit();
    return result;
}
