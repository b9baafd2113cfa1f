// ModuleTest.cpp -- a library file cut short, damaged or not a file at all is refused before the
// loader can crash or wait on it.
#include "os/Module.h"

#include <gnu/libc-version.h>
#include <dlfcn.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <testkit/TempRoot.h>

namespace fs = std::filesystem;

// The C library (through a function no sanitizer intercepts), a stripped shared library whose loaded segments fill all but its last few
// kilobytes (section names and headers, which the loader does not map).
static fs::path cLibrary()
{
    Dl_info info{};
    if (::dladdr(reinterpret_cast<void*>(&::gnu_get_libc_version), &info) == 0 || !info.dli_fname)
        return {};
    return info.dli_fname;
}

TEST(Module, AFileEndingBeforeItsSegmentsIsCutShort)
{
    testkit::TempRoot root;
    const fs::path library = cLibrary();
    ASSERT_FALSE(library.empty());
    const std::string whole = testkit::readFile(library);
    ASSERT_GT(whole.size(), 65536u);
    struct Case {
        const char* name;
        std::size_t size;
        const char* expected;
    };
    const Case cases[] = {
        {"whole", whole.size(), ""},
        {"three quarters", whole.size() / 4 * 3, os::kModuleCutShort},
        {"half", whole.size() / 2, os::kModuleCutShort},
        {"header and program headers", 4096, os::kModuleCutShort},
        {"header only", 64, os::kModuleCutShort},
        {"part of the header", 20, os::kModuleCutShort},
        {"the magic alone", 4, os::kModuleCutShort},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        const fs::path copy = root / "plugin.so";
        testkit::writeFile(copy, whole.substr(0, k.size));
        EXPECT_EQ(os::checkModuleFile(copy), k.expected);
    }
    // The loader is never reached with a file cut short.
    std::string error;
    EXPECT_EQ(os::loadModule(root / "plugin.so", &error), nullptr);
    EXPECT_EQ(error, os::kModuleCutShort);
    EXPECT_NE(os::loadModule(library, &error), nullptr) << error;
}

TEST(Module, FilesThatAreNotElfAreLeftToTheLoader)
{
    testkit::TempRoot root;
    // Not ELF, empty, or missing: the check has nothing to say, the loader refuses with its text.
    testkit::writeFile(root / "text.so", "not a library at all");
    testkit::writeFile(root / "empty.so", "");
    for (const char* name : {"text.so", "empty.so", "missing.so"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(os::checkModuleFile(root / name), "");
        std::string error;
        EXPECT_EQ(os::loadModule(root / name, &error), nullptr);
        EXPECT_FALSE(error.empty());
        EXPECT_NE(error, os::kModuleCutShort);
    }
}

// A copy of full length whose second half is zeroed passes the layout check, but its relocations
// fault inside the loader: the trial in a child process dies in its place.
TEST(Module, ALibraryTheLoaderCrashesOnIsRefusedAndThisProcessLivesOn)
{
    testkit::TempRoot root;
    const std::string whole = testkit::readFile(cLibrary());
    ASSERT_GT(whole.size(), 65536u);
    const std::size_t half = whole.size() / 2;
    const fs::path damaged = root / "zeroed.so";
    testkit::writeFile(damaged, whole.substr(0, half) + std::string(whole.size() - half, '\0'));
    EXPECT_EQ(os::checkModuleFile(damaged), "");
    EXPECT_EQ(os::trialLoadModule(damaged), os::kModuleCrashesLoader);
    std::string error;
    EXPECT_EQ(os::loadModule(damaged, &error), nullptr);
    EXPECT_EQ(error, os::kModuleCrashesLoader);
    // A file the loader merely refuses is not called a crash: its own message stands.
    testkit::writeFile(root / "text.so", "not a library at all");
    EXPECT_EQ(os::trialLoadModule(root / "text.so"), "");
}

TEST(Module, AnythingButARegularFileIsRefusedWithoutBeingOpened)
{
    testkit::TempRoot root;
    // Opening a FIFO with no writer would wait for ever.
    const fs::path fifo = root / "fifo.so";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    fs::create_directories(root / "folder.so");
    for (const fs::path& path : {fifo, root / "folder.so", fs::path("/dev/zero")}) {
        SCOPED_TRACE(path.string());
        EXPECT_EQ(os::checkModuleFile(path), os::kModuleNotRegular);
        std::string error;
        EXPECT_EQ(os::loadModule(path, &error), nullptr);
        EXPECT_EQ(error, os::kModuleNotRegular);
    }
}

// A trial that passed is not repeated for the same file, but a file put in its place is tried
// again: a plug-in replaced by a damaged one between two loads is still refused.
TEST(Module, AFileChangedSinceItsTrialIsTriedAgain)
{
    testkit::TempRoot root;
    const fs::path path = root / "plugin.so";
    testkit::writeFile(path, "not a library at all");
    std::string error;
    EXPECT_EQ(os::loadModule(path, &error), nullptr);
    EXPECT_NE(error, os::kModuleCrashesLoader);
    const std::string whole = testkit::readFile(cLibrary());
    ASSERT_GT(whole.size(), 65536u);
    const std::size_t half = whole.size() / 2;
    testkit::writeFile(path, whole.substr(0, half) + std::string(whole.size() - half, '\0'));
    EXPECT_EQ(os::loadModule(path, &error), nullptr);
    EXPECT_EQ(error, os::kModuleCrashesLoader);
}
