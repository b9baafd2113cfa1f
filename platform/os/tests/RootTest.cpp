// RootTest.cpp -- the root folder and the mapping of Windows-style paths.
#include "os/Root.h"

#include <gtest/gtest.h>
#include <cstdlib>
#include <sys/stat.h>
#include <testkit/TempRoot.h>

namespace fs = std::filesystem;

TEST(Root, FoldersLieUnderCorvexRootAndAreCreated)
{
    testkit::TempRoot root;
    EXPECT_EQ(os::rootDir(), root.path());
    EXPECT_EQ(os::installDir(), root.path() / "install");
    EXPECT_EQ(os::registryDir(), root.path() / "registry");
    EXPECT_EQ(os::runtimeDir(), root.path() / "run");
    for (const char* dir : {"install", "registry", "run"})
        EXPECT_TRUE(fs::is_directory(root / dir)) << dir;
    struct stat st {};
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
    fs::current_path(old);
    EXPECT_EQ(dir, root.path() / "rel");
    EXPECT_TRUE(fs::is_directory(root / "rel"));
}

TEST(Root, HostPathMapsWindowsPaths)
{
    testkit::TempRoot root;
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
