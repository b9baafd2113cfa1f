// PasswordTest.cpp -- the run-control password: its default and a hash set by an administrator.
#include <tavikcore/Password.h>

#include <os/Registry.h>
#include <os/Regstore.h>

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(Password, DefaultUntilAHashIsSet)
{
    const std::string key = std::string(kRegstoreRoot) + "\\Corvex";
    os::Registry::setString(key, "TavikPassword", "");
    EXPECT_TRUE(tavik::CheckRunControlPassword("wqk"));
    for (const char* wrong : {"WQK", "wqk ", "wq", "", "wqkx"})
        EXPECT_FALSE(tavik::CheckRunControlPassword(wrong)) << wrong;

    // A SHA-512 crypt hash made by openssl passwd -6 for "run ctl".
    os::Registry::setString(
        key, "TavikPassword",
        "$6$Corvex48$G/KmObx.eKj/p40841dRWvqdcRnmCn64rmCnUxS31z0rUliMiCAoXcQx.aAVNImsF3laF8u7sCc2I9i8IW/0u.");
    EXPECT_TRUE(tavik::CheckRunControlPassword("run ctl"));
    for (const char* wrong : {"wqk", "Run ctl", "run ctl ", ""})
        EXPECT_FALSE(tavik::CheckRunControlPassword(wrong)) << wrong;
    os::Registry::setString(key, "TavikPassword", "");
}

} // namespace
