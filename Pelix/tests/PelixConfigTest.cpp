// PelixConfigTest.cpp -- settings with their defaults, the installed arrays line, the median.
#include <pelix/PelixConfig.h>
#include <pelix/PelixCtrl.h>
#include <pelix/PelixService.h>

#include <com/ClassRegistry.h>

#include <os/Registry.h>
#include <os/Regstore.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

namespace {
// Checks the settings read from the registry and from Corvex.ini, then the median and the
// automation link. The file is reached in two steps: DataSystemPath under this key names the
// folder, and the [Arrays] section of the Corvex.ini in it gives the number of arrays, so a test
// must write both. The automation test works on process-wide state instead, namely the two modes
// and the class registration, and puts it back at its end.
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
    // The default returned earlier is not remembered: the value is read again on this call.
    EXPECT_EQ(GetScsiTimeOut(), 40);
}

TEST(PelixConfig, IdentityValuesCompareOverTheExpectedLength)
{
    InitInstrumentIds();
    // Only the expected length counts. Trailing blanks or text are ignored, while a shorter
    // string, a null pointer or a difference inside that length is refused.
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
    // An array has 16 capillaries, so 6 gives 96 and 2 gives 32, while 7 would give 112 and is
    // refused. 268435457 times 16 is 4294967312, which would wrap to a plausible 16 in 32 bits.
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
        // 5 is no multiple of 16, so finding it afterwards shows that the count was left alone.
        // The call returns 1 in those cases too, so its result does not tell whether a count was
        // found.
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
    // The valid line comes after 1790 characters of other entries. It would give 96 by itself, but
    // the whole section is refused with 0 and the count stays as it was.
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
    // The inputs are unsorted and const, so the order has to be found without rearranging them.
    // The even case averages the middle two, 2 and 3, and a count of 0 gives 0.0.
    EXPECT_DOUBLE_EQ(MedianOfInts(odd, 3), 3.0);
    EXPECT_DOUBLE_EQ(MedianOfInts(even, 4), 2.5);
    EXPECT_DOUBLE_EQ(MedianOfInts(even, 0), 0.0);
}

namespace {
// The counters are global because the factory creates the FakeCtrl and the test never holds a
// pointer to it.
int g_started = 0;
int g_stopping = 0;

class FakeCtrl : public com::Object<IZQPelixCtrl> {
public:
    HRESULT Reserved4() override { return E_NOTIMPL; }
    HRESULT Reserved5() override { return E_NOTIMPL; }
    HRESULT Reserved6() override { return E_NOTIMPL; }
    HRESULT Reserved7() override { return E_NOTIMPL; }
    HRESULT Reserved8() override { return E_NOTIMPL; }
    HRESULT Reserved9() override { return E_NOTIMPL; }
    HRESULT Reserved10() override { return E_NOTIMPL; }
    HRESULT Reserved11() override { return E_NOTIMPL; }
    HRESULT Reserved12() override { return E_NOTIMPL; }
    HRESULT PelixStarted() override { return ++g_started, S_OK; }
    HRESULT PelixStopping() override { return ++g_stopping, S_OK; }
};
} // namespace

TEST(Automation, WithoutAServerStartUpStopsAndARegisteredOneIsCalledAtBothEnds)
{
    SetConsoleMode(true);
    SetAutomationMode(false);
    EXPECT_EQ(AutomationInit(), 1) << "without -auto there is nothing to link";
    SetAutomationMode(true);
    testing::internal::CaptureStderr();
    // Automation is now on but no class is registered, so creating the server fails and the
    // start-up is told to stop.
    EXPECT_EQ(AutomationInit(), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "CoCreateInstance failed.\n");

    auto* factory = new com::DefaultFactory<FakeCtrl>(nullptr);
    // This reference keeps the factory alive across the registration. After the Release below, the
    // registration alone keeps it for AutomationInit.
    factory->AddRef();
    ASSERT_EQ(com::registerClassObject(CLSID_ZQPelixCtrl, factory), S_OK);
    factory->Release();
    EXPECT_EQ(AutomationInit(), 1);
    EXPECT_EQ(g_started, 1);
    AutomationRelease();
    EXPECT_EQ(g_stopping, 1);
    // Later tests in the same process must find neither the fake server nor the changed modes.
    com::revokeClassObject(CLSID_ZQPelixCtrl);
    SetAutomationMode(false);
    SetConsoleMode(false);
}
