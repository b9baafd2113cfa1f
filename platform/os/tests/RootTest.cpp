// RootTest.cpp -- the root folder and the mapping of Windows-style paths.
#include "os/Root.h"

#include <gtest/gtest.h>
#include <cctype>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <sys/stat.h>
#include <testkit/TempRoot.h>

namespace fs = std::filesystem;

// Checks against a temporary root that the root, its three folders and host paths derived from
// Windows paths come out as expected. Each test builds its own TempRoot first, and the os calls
// then answer with paths below it. Two tests also change process-wide state, the working folder or
// the locale, and put it back before they compare results.
TEST(Root, FoldersLieUnderCorvexRootAndAreCreated)
{
    testkit::TempRoot root;
    EXPECT_EQ(os::rootDir(), root.path());
    EXPECT_EQ(os::installDir(), root.path() / "install");
    EXPECT_EQ(os::registryDir(), root.path() / "registry");
    EXPECT_EQ(os::runtimeDir(), root.path() / "run");
    for (const char* dir : {"install", "registry", "run"})
        EXPECT_TRUE(fs::is_directory(root / dir)) << dir;
    struct stat st { };
    // ASSERT stops here on failure, since st would hold no mode to compare. The mask then drops
    // the file type bits and leaves the permissions.
    ASSERT_EQ(::stat((root / "run").c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
}

TEST(Root, RelativeRootIsMadeAbsolute)
{
    testkit::TempRoot root;
    fs::path old = fs::current_path();
    fs::current_path(root.path());
    setenv("CORVEX_ROOT", "rel", 1);
    fs::path dir = os::rootDir();
    // The result is already held in dir, so going back cannot alter what "rel" was resolved
    // against.
    fs::current_path(old);
    EXPECT_EQ(dir, root.path() / "rel");
    EXPECT_TRUE(fs::is_directory(root / "rel"));
}

TEST(Root, HostPathMapsWindowsPaths)
{
    testkit::TempRoot root;
    // Only the drive forms gain the root, with the letter in lower case. "c:\\" must give
    // "drive_c" without a trailing slash, because fs::path compares "drive_c/" as different.
    struct Case {
        const char* in;
        fs::path out;
    } cases[] = {
        {"C:\\Program Files\\Corvex\\a.ini", root.path() / "drive_c/Program Files/Corvex/a.ini"},
        {"D:/data/run1", root.path() / "drive_d/data/run1"},
        {"c:\\", root.path() / "drive_c"},
        {"Templates\\default.tpl", "Templates/default.tpl"},
        {"plain.txt", "plain.txt"},
        {"/already/host/path", "/already/host/path"},
        {"", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.in);
        EXPECT_EQ(os::hostPath(c.in), c.out);
    }
}

TEST(Root, DriveLettersAreAsciiLettersWhateverTheLocale)
{
    // In a single-byte locale such as Latin-1 the C library counts 0xE9 as a letter; a drive
    // letter is A to Z only, so the mapping must not follow the process locale.
    testkit::TempRoot root;
    // Copied into a string because a later setlocale call may overwrite the buffer it returns.
    const std::string old = std::setlocale(LC_ALL, nullptr);
    const fs::path dir = root / "locale";
    fs::create_directories(dir);
    const std::string cmd =
        "localedef -i de_DE -f ISO-8859-1 '" + (dir / "de_DE.ISO-8859-1").string() + "' >/dev/null 2>&1";
    bool active = false;
    if (std::system(cmd.c_str()) == 0) {
        setenv("LOCPATH", dir.c_str(), 1);
        active = std::setlocale(LC_ALL, "de_DE.ISO-8859-1") != nullptr;
    }
    if (active)
        EXPECT_TRUE(std::isalpha(0xE9)); // the locale is the one that shows the fault
    else
        std::fprintf(stderr, "no Latin-1 locale; checking the \"C\" results only\n");
    // Both mappings run while the locale is still active; the comparisons wait until it is
    // restored.
    const fs::path accented = os::hostPath("\xE9:\\x");
    const fs::path drive = os::hostPath("E:\\x");
    std::setlocale(LC_ALL, old.c_str());
    unsetenv("LOCPATH");
    EXPECT_EQ(accented, fs::path("\xE9:/x"));
    EXPECT_EQ(drive, root.path() / "drive_e/x");
}
