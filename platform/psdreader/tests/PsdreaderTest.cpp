// PsdreaderTest.cpp -- the sheet import server created by class ID: pairs in file order with their
// bytes, a missing sheet's error and its text.
#include <psdreader/Psdreader.h>

#include <com/ClassRegistry.h>
#include <com/SystemMessages.h>
#include <com/TaskMem.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// Uses the sheet server as a client would: registers it, creates it by class ID, asks for the
// reader interface and reads sheets from a temporary drive. Pairs owns what ReadSheet hands out
// and frees the strings before the array that holds them, so its data must not be used after its
// scope. After a failed read its count is zero and there are no strings to free. A separate test
// checks the texts of result codes.
struct Pairs {
    long count = 0;
    BSTR* data = nullptr;
    ~Pairs()
    {
        for (long i = 0; i < 2 * count; ++i)
            SysFreeString(data[i]);
        CoTaskMemFree(data);
    }
    std::vector<std::wstring> units() const
    {
        std::vector<std::wstring> out;
        for (long i = 0; i < 2 * count; ++i)
            out.emplace_back(data[i], SysStringLen(data[i]));
        return out;
    }
};

} // namespace

TEST(Psdreader, ReadsSheetsByClassIDWithTheirBytesInFileOrder)
{
    testkit::TempRoot root;
    std::filesystem::create_directories(root / "drive_c/Sheets");
    // The lines cover a CRLF ending, a line without a tab, a doubled tab with a third field, and a
    // repeated key that must not replace the first.
    testkit::writeFile(root / "drive_c/Sheets/p1.PSD", "PLATE ID\tP1\r\n"
                                                       "no value\n"
                                                       "A01.NAME\t\tcaf\xE9\tignored\n"
                                                       "PLATE ID\tP2\n");
    ASSERT_EQ(psdreader::registerServer(), S_OK);
    IUnknown* unknown = nullptr;
    ASSERT_EQ(CoCreateInstance(CLSID_Psdreader, nullptr, CLSCTX_ALL, IID_IUnknown,
                               reinterpret_cast<void**>(&unknown)),
              S_OK);
    EXPECT_EQ(OleRun(unknown), S_OK);
    IPsdReader* reader = nullptr;
    ASSERT_EQ(unknown->QueryInterface(IID_IPsdReader, reinterpret_cast<void**>(&reader)), S_OK);
    // The reader pointer holds its own reference, so the object outlives this one.
    unknown->Release();

    {
        Pairs pairs;
        // The case differs from the file written as p1.PSD, so on a case-sensitive host the read
        // relies on the lookup that ignores case.
        com::Bstr path("C:\\Sheets\\P1.psd");
        ASSERT_EQ(reader->ReadSheet(path.get(), &pairs.count, &pairs.data), S_OK);
        EXPECT_EQ(pairs.units(), (std::vector<std::wstring>{L"PLATE ID", L"P1", L"A01.NAME", L"caf\u00E9",
                                                            L"PLATE ID", L"P2"}));
        std::string bytes;
        std::string error;
        // Index 3 is the value of the second pair, 2 * 1 + 1.
        ASSERT_TRUE(com::oneByteFromBstr(pairs.data[3], &bytes, &error));
        EXPECT_EQ(bytes, "caf\xE9");
    }
    {
        Pairs pairs;
        com::Bstr path("C:\\Sheets\\none.psd");
        EXPECT_EQ(reader->ReadSheet(path.get(), &pairs.count, &pairs.data), HRESULT(0x80070002u));
        EXPECT_EQ(pairs.count, 0);
        EXPECT_EQ(pairs.data, nullptr);
    }
    reader->Release();
}

TEST(Psdreader, ErrorTextsOfResultCodes)
{
    EXPECT_EQ(com::errorMessageText(HRESULT(0x80070002u)), "The system cannot find the file specified.");
    // Codes of this range are numbered from 0x80040200, hence #1; a code with no known text falls
    // back to its hex form.
    EXPECT_EQ(com::errorMessageText(HRESULT(0x80040201u)), "IDispatch error #1");
    EXPECT_EQ(com::errorMessageText(HRESULT(0x8123ABCDu)), "Unknown error 0x8123ABCD");
}
