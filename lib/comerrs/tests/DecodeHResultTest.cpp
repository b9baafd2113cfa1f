// DecodeHResultTest.cpp -- names and texts of result codes by the lookup rules.
#include <comerrs/Comerrs.h>

#include "ErrorTables.h"

#include <gtest/gtest.h>

#include <string>

namespace {

constexpr const char* kItf =
    "This is a FACILITY_ITF error that is specific to the interface that returned this error. See the "
    "documentation of the interface that returned this error for information about this HRESULT.";
constexpr const char* kControl =
    "This is a FACILITY_CONTROL error that is specific to the control's interface that returned this "
    "error. See the documentation of the interface that returned this error for information about "
    "this HRESULT.";

struct Case {
    long code;
    const char* name;
    const char* text; // null: any text
};

TEST(DecodeHResultTest, NamesAndTexts)
{
    const Case cases[] = {
        {0x80070005L, "E_ACCESSDENIED", "Access is denied.\r\n"},
        // Not in the result-code table: named through the wrapped Windows error.
        {0x80070002L, "ERROR_FILE_NOT_FOUND", "The system cannot find the file specified.\r\n"},
        {0x00070002L, "ERROR_FILE_NOT_FOUND", nullptr},
        {0x80070FFFL, "Unknown or new error", ""},
        {0x80040200L, "", kItf},
        {0x800401FFL, "CO_E_RELEASED", nullptr},
        {0x800401C7L, "Unknown or new error", ""},
        {0x800A0258L, "", kControl},
        {0x800A0257L, "Unknown or new error", ""},
        // A plain Windows error code is not a result code: only 0 and 1 have names.
        {2, "Unknown or new error", "The system cannot find the file specified.\r\n"},
        {0, "S_OK", "The operation completed successfully.\r\n"},
        {1, "S_FALSE", nullptr},
        {0x80004005L, "E_FAIL", "Unspecified error\r\n"},
        {0x8000401BL, "CO_E_LAUNCH_PERMSSION_DENIED", nullptr},
        {0x800B010AL, "CERT_E_CHAINING", ""},
        {0x80040154L, "REGDB_E_CLASSNOTREG", "Class not registered\r\n"},
        {0x12345678L, "Unknown or new error", ""},
        {0x80070000L + 6118, "ERROR_NO_BROWSER_SERVERS_FOUND", nullptr},
        {0x80070000L + 6119, "Unknown or new error", nullptr},
        {0x800B010BL, "Unknown or new error", nullptr},
        {0x80070006L, "E_HANDLE", nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.code);
        const char* name = nullptr;
        const char* text = nullptr;
        DecodeHResult(c.code, &name, &text);
        ASSERT_NE(name, nullptr);
        ASSERT_NE(text, nullptr);
        EXPECT_STREQ(name, c.name);
        if (c.text) {
            EXPECT_STREQ(text, c.text);
        }
    }
}

TEST(DecodeHResultTest, NullOutputsAndNegativeLongs)
{
    DecodeHResult(0x80070057L, nullptr, nullptr);
    const char* name = nullptr;
    // A caller holding the code in a signed 32-bit value passes it sign-extended.
    DecodeHResult(static_cast<long>(static_cast<std::int32_t>(0x80070057u)), &name, nullptr);
    EXPECT_STREQ(name, "E_INVALIDARG");
    // Each call overwrites the buffers, so the text of an interface code is cleared again.
    const char* text = nullptr;
    DecodeHResult(0x80040200L, nullptr, &text);
    DecodeHResult(0x800401C7L, nullptr, &text);
    EXPECT_STREQ(text, "");
}

// The tables are generated from the Windows error header of the cross compilers, in the scope the
// decoder names: result codes of its facilities from S_OK to CERT_E_CHAINING, ERROR_ names from 0 to
// 6118. That header is of a later generation than the one these scopes were first drawn from, so it
// holds more codes in them (865 and 938 against 392 and 676): every one of the older names is among
// them, and the counts pin the filter.
TEST(DecodeHResultTest, GeneratedTablesCoverTheScope)
{
    using namespace comerrs;
    EXPECT_EQ(kHResultNameCount, 865u);
    EXPECT_EQ(kWinErrorNameCount, 938u);
    EXPECT_STREQ(kHResultNames[0].name, "S_OK");
    EXPECT_STREQ(kWinErrorNames[0].name, "ERROR_SUCCESS");
    EXPECT_STREQ(kWinErrorNames[kWinErrorNameCount - 1].name, "ERROR_NO_BROWSER_SERVERS_FOUND");
    for (std::size_t i = 1; i < kHResultNameCount; ++i)
        ASSERT_LT(kHResultNames[i - 1].code, kHResultNames[i].code) << kHResultNames[i].name;
    for (std::size_t i = 1; i < kWinErrorNameCount; ++i)
        ASSERT_LT(kWinErrorNames[i - 1].code, kWinErrorNames[i].code) << kWinErrorNames[i].name;
    for (std::size_t i = 0; i < kHResultNameCount; ++i) {
        const std::uint32_t code = kHResultNames[i].code;
        const std::uint32_t facility = (code >> 16) & 0x1FFF;
        SCOPED_TRACE(kHResultNames[i].name);
        EXPECT_TRUE(facility <= 4 || (facility >= 7 && facility <= 11));
        if (facility == 11) {
            EXPECT_LE(code, 0x800B010Au);
        }
    }
}

TEST(ClsidKeyTextTest, WritesTheClassKey)
{
    const GUID clsid{0x00000001, 0x0002, 0x0003, {0x04, 0x05, 0x06, 0x07, 0x08, 0x09, 0x0A, 0x0B}};
    EXPECT_EQ(ClsidKeyText(clsid), "CLSID\\{00000001-0002-0003-0405-060708090A0B}");
}

} // namespace
