// blotara_notify.cpp -- the test sender of the image program's notifications, standing in for the
// scanning and separation programs outside the suite.
//
//   blotara_notify scan <path> [hold-ms]   puts the path into the shared memory "SCAN_LastScanFile"
//                                          and sets the event "SCAN_ScanNotify"
//   blotara_notify separation              sets the event "FluorochromeSeperation"
//
// The shared memory exists only while a process holds it, so the sender keeps it until the
// program took the event and then `hold-ms` (2000 by default) longer. Exit status: 0 when the
// program took the event, 1 when no program took it within 10 s or no program made the event
// (the program is not running), 2 for a usage error.
#include <os/RegularFile.h>
#include <os/NamedObjects.h>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <thread>

namespace {

constexpr const char* kScanEvent = "SCAN_ScanNotify";
// The image program waits on this exact name, spelling included.
constexpr const char* kSeparationEvent = "FluorochromeSeperation";
constexpr const char* kMapping = "SCAN_LastScanFile";

constexpr const char* kUsage = "usage: blotara_notify scan <path> [hold-ms] | blotara_notify separation\n";

int usage()
{
    std::fputs(kUsage, stderr);
    return 2;
}

// Sets the event and waits until a program took it: a wait that finds it still set takes it
// back and sets it again.
bool signalAndWait(const char* name)
{
    os::NamedEvent event;
    if (!event.open(name)) {
        std::fprintf(stderr, "blotara_notify: no program made the event %s\n", name);
        return false;
    }
    event.set();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        if (event.wait(0) != os::WaitStatus::Signaled)
            return true;
        event.set();
    }
    event.reset();
    std::fprintf(stderr, "blotara_notify: nobody took the event %s\n", name);
    return false;
}

// The program itself; main checks what it wrote on standard output.
int runProgram(int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string_view command = argv[1];
    if (command == "--help" && argc == 2) {
        std::fputs(kUsage, stdout);
        std::fputs("Exit status 0 when the image program took the event, 1 when none took it, 2 for a usage "
                   "error.\n",
                   stdout);
        return 0;
    }
    if (command == "separation" && argc == 2)
        return signalAndWait(kSeparationEvent) ? 0 : 1;
    if (command != "scan" || argc < 3 || argc > 4)
        return usage();
    const std::string path = argv[2];
    long hold = 2000;
    if (argc == 4) {
        char* end = nullptr;
        hold = std::strtol(argv[3], &end, 10);
        if (end == argv[3] || *end != '\0' || hold < 0)
            return usage();
    }
    os::NamedMapping mapping;
    std::string error;
    if (!mapping.create(kMapping, path.size() + 1, &error)) {
        std::fprintf(stderr, "blotara_notify: %s\n", error.c_str());
        return 1;
    }
    if (mapping.size() < path.size() + 1) {
        std::fprintf(stderr, "blotara_notify: the shared memory %s is held by another sender\n", kMapping);
        return 1;
    }
    std::memcpy(mapping.data(), path.c_str(), path.size() + 1);
    const bool taken = signalAndWait(kScanEvent);
    if (taken)
        std::this_thread::sleep_for(std::chrono::milliseconds(hold));
    return taken ? 0 : 1;
}

} // namespace

int main(int argc, char** argv)
{
    return os::endProgram("blotara_notify", runProgram(argc, argv));
}
