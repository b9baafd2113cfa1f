// SetSecurityTest.cpp -- the AppID check of a registered server, which grants nothing.
#include <comerrs/Comerrs.h>

#include <os/Registry.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

namespace {

const GUID kClsid{0x00000001, 0x0002, 0x0003, {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B}};
const char* const kClassKey = "HKLM\\SOFTWARE\\Classes\\CLSID\\{00000001-0002-0003-0405-060708090A0B}";
const char* const kAppKey = "HKLM\\SOFTWARE\\Classes\\AppID\\{11111111-2222-3333-4444-555555555555}";

TEST(SetSecurityTest, NeedsClassKeyAppIdAndAppKey)
{
    testkit::TempRoot root;
    EXPECT_EQ(SetSecurity(kClsid), 0); // no class key

    ASSERT_TRUE(os::Registry::createKey(kClassKey));
    EXPECT_EQ(SetSecurity(kClsid), 0); // no AppID value
    EXPECT_TRUE(os::Registry::valueNames(kClassKey).empty());

    ASSERT_TRUE(os::Registry::setString(kClassKey, "AppID", "{11111111-2222-3333-4444-555555555555}"));
    EXPECT_EQ(SetSecurity(kClsid), 0); // AppID key missing

    ASSERT_TRUE(os::Registry::createKey(kAppKey));
    EXPECT_EQ(SetSecurity(kClsid), 1);
    // Nothing is granted: no permissions and no run-as identity are written.
    EXPECT_TRUE(os::Registry::valueNames(kAppKey).empty());

    ASSERT_TRUE(os::Registry::setString(kClassKey, "AppID", "..\\CLSID"));
    EXPECT_EQ(SetSecurity(kClsid), 0);
    ASSERT_TRUE(os::Registry::setString(kClassKey, "AppID", std::string(100, 'A')));
    EXPECT_EQ(SetSecurity(kClsid), 0);
}

} // namespace
