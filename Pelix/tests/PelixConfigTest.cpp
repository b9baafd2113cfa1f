// PelixConfigTest.cpp -- settings with their defaults, the installed arrays line, the median.
#include <pelix/PelixConfig.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
const std::string kCorvexKey = std::string(kRegstoreRoot) + "\\Corvex";
}

TEST(PelixConfig, MissingRegistryValuesGiveTheirDefaultsWithTheirMessages)
{
    testkit::TempRoot root;
    testing::internal::CaptureStdout();
    EXPECT_EQ(GetScsiTimeOut(), 23);
    EXPECT_EQ(GetCapLocCalWnd(), 7);
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "ZQESConfig()::  Fail getting ScsiTimeOut info.  Use default.\n"
              "ZQESConfig()::  Fail getting CapLocCalWnd info.  Use default.\n");
    ASSERT_TRUE(os::Registry::setDword(kCorvexKey, "ScsiTimeOut", 40));
    EXPECT_EQ(GetScsiTimeOut(), 40);
}

TEST(PelixConfig, IdentityValuesCompareOverTheExpectedLength)
{
    InitInstrumentIds();
    EXPECT_TRUE(IsScannerVendor("QVTX    "));
    EXPECT_FALSE(IsScannerVendor("QVT"));
    EXPECT_FALSE(IsScannerVendor(nullptr));
    EXPECT_TRUE(IsFirmwareVersion("v4.2v0.0 extra"));
    EXPECT_FALSE(IsFirmwareVersion("v4.2v1.3"));
}

TEST(PelixConfig, InstalledArraysLine)
{
    struct Case {
        const char* name;
        std::string section;
        int expected;
    };
    const Case cases[] = {
        {"key, tab and 6", "[Arrays]\nINSTALLED ARRAYS\t6\n", 96},
        {"leading blanks and 2", "[Arrays]\n  INSTALLED ARRAYS\t2\n", 32},
        {"lower case and 7 is over 96", "[Arrays]\ninstalled arrays 7\n", 5},
        {"with an equals sign", "[Arrays]\nINSTALLED ARRAYS=6\n", 5},
        {"a huge count does not wrap", "[Arrays]\nINSTALLED ARRAYS\t268435457\n", 5},
        {"no section", "[Other]\nINSTALLED ARRAYS\t6\n", 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testkit::TempRoot root;
        std::filesystem::path folder = root / "data";
        std::filesystem::create_directories(folder);
        testkit::writeFile(folder / "Corvex.ini", c.section);
        ASSERT_TRUE(os::Registry::setString(kCorvexKey, "DataSystemPath", folder.string()));
        int count = 5;
        EXPECT_EQ(GetInstalledCapillaries(&count), 1);
        EXPECT_EQ(count, c.expected);
    }
}

TEST(PelixConfig, ASectionTooLargeIsRefused)
{
    testkit::TempRoot root;
    std::filesystem::path folder = root / "data";
    std::filesystem::create_directories(folder);
    std::string section = "[Arrays]\n";
    for (int i = 0; i < 100; ++i)
        section += "KEY" + std::to_string(i) + "=value value\n";
    section += "INSTALLED ARRAYS\t6\n";
    testkit::writeFile(folder / "Corvex.ini", section);
    ASSERT_TRUE(os::Registry::setString(kCorvexKey, "DataSystemPath", folder.string()));
    int count = 5;
    EXPECT_EQ(GetInstalledCapillaries(&count), 0);
    EXPECT_EQ(count, 5);
}

TEST(PelixConfig, Median)
{
    const std::int32_t odd[] = {5, 1, 3};
    const std::int32_t even[] = {4, 1, 3, 2};
    EXPECT_DOUBLE_EQ(MedianOfInts(odd, 3), 3.0);
    EXPECT_DOUBLE_EQ(MedianOfInts(even, 4), 2.5);
    EXPECT_DOUBLE_EQ(MedianOfInts(even, 0), 0.0);
}
