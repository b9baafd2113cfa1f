// GetErrorStringTest.cpp -- the message-box text of a failed call.
#include <remotelink/Remotelink.h>

#include <gtest/gtest.h>

TEST(GetErrorStringTest, PrefixThenTheCodesText)
{
    struct Case {
        const char* prefix;
        std::uint32_t code;
        const char* expected;
    };
    const Case cases[] = {
        {"Failed connecting to ZvmSpooler.\n", 0x80040154u,
         "Failed connecting to ZvmSpooler.\nClass not registered\r\n"},
        {"Failed calling ZvmSpooler.\n", 0x80070057u,
         "Failed calling ZvmSpooler.\nThe parameter is incorrect.\r\n"},
        // No message text: the name says at least what kind of failure it was.
        {"Failed calling ZvmSpooler.\n", 0x12345678u, "Failed calling ZvmSpooler.\nUnknown or new error"},
        {"", 0x80004005u, "Unspecified error\r\n"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        EXPECT_EQ(CRemotelink::GetErrorString(c.prefix, static_cast<HRESULT>(c.code)), c.expected);
    }
}
