// MorvelLinkLibraryTest.cpp -- the shared library as another program uses it: loaded at run time,
// its four exports found by name, driving its own link against the fake scan controller.
#include <hoststate/ZQStatus.h>
#include <os/Clock.h>
#include <testkit/TempRoot.h>

#include "FakePelix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <dlfcn.h>

namespace {

std::uint32_t word(const HOST_STATUS& r, std::size_t at)
{
    std::uint32_t v;
    std::memcpy(&v, r.bytes + at, sizeof v);
    return v;
}

} // namespace

TEST(MorvelLinkLibrary, ExportsDriveTheLinkFromALoadedLibrary)
{
    testkit::TempRoot root;
    void* library = ::dlopen(MORVEL_LINK_PATH, RTLD_NOW | RTLD_LOCAL);
    ASSERT_NE(library, nullptr) << ::dlerror();
    auto init = reinterpret_cast<int (*)()>(::dlsym(library, "CoInitPelix"));
    auto uninit = reinterpret_cast<int (*)()>(::dlsym(library, "CoUnInitPelix"));
    auto scl = reinterpret_cast<int (*)(const char*)>(::dlsym(library, "CoDoSclCmd"));
    auto status = reinterpret_cast<int (*)(HOST_STATUS*)>(::dlsym(library, "GetHostStatus"));
    ASSERT_TRUE(init && uninit && scl && status);

    HOST_STATUS r;
    EXPECT_EQ(status(&r), 2);
    EXPECT_EQ(word(r, 612), 4u);
    EXPECT_EQ(word(r, 616), 59u);
    EXPECT_EQ(scl("stopscan"), 2); // no link yet

    morveltest::FakePelix pelix;
    ASSERT_EQ(init(), 1);
    SCAN_MSG hello;
    ASSERT_TRUE(pelix.waitFor(1, &hello));
    EXPECT_EQ(hello.id, 52u);
    HOST_STATUS up;
    std::uint32_t state = 1, scan = 61;
    std::memcpy(up.bytes + 612, &state, 4);
    std::memcpy(up.bytes + 616, &scan, 4);
    pelix.status().UpdateHost(&up);
    pelix.status().InformNewHostStatus();
    auto deadline = std::chrono::steady_clock::now() + morveltest::kDeadline;
    while (status(&r) != 1 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    ASSERT_EQ(status(nullptr), 1);
    EXPECT_EQ(scl("startscript demo"), 0);
    SCAN_MSG line;
    ASSERT_TRUE(pelix.waitFor(2, &line));
    EXPECT_EQ(line.id, 25u);
    EXPECT_EQ(ScanMsgText(line), "startscript demo");
    EXPECT_EQ(uninit(), 1);
    EXPECT_EQ(scl("stopscan"), 2);
    // Kept loaded, as a program keeps it: the link's state lives as long as the process.
}
