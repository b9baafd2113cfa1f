// RuvexDispatchTest.cpp -- IRuvexFiles reached by name through IDispatch: the same file as through
// the direct calls, arguments refused before the call, and the type library's registration.
#include "RuvexTestSupport.h"

#include <os/Registry.h>
#include <testkit/LateBound.h>
#include <testkit/TempRoot.h>

namespace {

using namespace ruvextest;
using testkit::byRef;

// Writes one set of tags twice, through direct IRuvexFiles calls and through IDispatch by method
// name, and requires the two files to match byte for byte. A second test sends calls that must
// fail during dispatch and checks the error code, the reported argument index and that no file
// appears. The last test registers the server, reads its type library entries from the registry
// and from a live object, then expects unregistration to restore the registry file exactly. Both
// writers draw on the same tag table, and their objects are released before the files are
// compared.
class RuvexDispatchTest : public ::testing::Test {
protected:
    testkit::TempRoot root;
    std::string path(const char* name) { return (root / name).string(); }
};

// The tags of a small export, as (tag, number, value) in the order written.
struct Tag {
    const char* name;
    // Tells apart tags that share a name: DATA appears twice below, as 9 and as 10.
    SHORT number;
    // A function rather than a stored VARIANT, because RuvexObject::write frees the value it is
    // given; each pass over the table needs a fresh one.
    VARIANT (*value)();
};
// Eleven entries, which matters for the read-back: a file with fewer than 10 directory entries is
// refused on opening.
const Tag kTags[] = {
    {"SMPL", 1, [] { return text("A01 probe"); }},
    {"DATA", 9,
     [] {
         return shorts({0, 120, 880, 2000, 870, 100, 5});
     }},
    {"DATA", 10,
     [] {
         return shorts({3, 4, 9, 1500, 9, 2, 1});
     }},
    {"PBAS", 2, [] { return chars("ACG"); }},
    {"PLOC", 2,
     [] {
         return shorts({1, 3, 5});
     }},
    {"RUND", 1,
     [] {
         // An ABIF date packed into two shorts: the first holds the month in its low byte and the
         // day in its high byte, so 3 + 256 * 14 = 3587 is 14 March; the second is the year.
         return shorts({3 + 256 * 14, 2002});
     }},
    {"LANE", 1, [] { return shortValue(7); }},
    {"NAVG", 1, [] { return shortValue(3); }},
    {"NChn", 1, [] { return shortValue(4); }},
    {"FWO_", 1, [] { return chars("GATC"); }},
    {"S/N%", 1,
     [] {
         return shorts({10, 20, 30, 40});
     }},
};

TEST_F(RuvexDispatchTest, ByNameWritesTheSameFileAsDirectCalls)
{
    {
        // The inner block releases this object before the second writer starts, so the two share
        // no open file.
        RuvexObject abif;
        ASSERT_EQ(abif.open(path("direct.ab1")), 1);
        for (const Tag& t : kTags)
            ASSERT_EQ(abif.write(t.name, t.number, t.value()), S_OK);
        ASSERT_EQ(abif.close(), 1);
    }
    {
        RuvexObject abif;
        testkit::LateBound client(abif.operator->());
        LONG ok = 0;
        ASSERT_EQ(client.call("OpenFile", {text(path("named.ab1")), shortValue(0), byRef(VT_I4, &ok)}), S_OK);
        EXPECT_EQ(ok, 1);
        for (const Tag& t : kTags) {
            // Scripting clients pass the data VARIANT by reference to their own variable.
            VARIANT data = t.value();
            ASSERT_EQ(
                client.call("WriteData", {text(t.name), shortValue(t.number), byRef(VT_VARIANT, &data)}),
                S_OK)
                << t.name;
            VariantClear(&data);
        }
        ok = 0;
        // The lower-case spelling checks that method names are looked up without regard to case,
        // as Automation clients expect.
        ASSERT_EQ(client.call("closewritefile", {byRef(VT_I4, &ok)}), S_OK);
        EXPECT_EQ(ok, 1);

        // Reading back by name: the out VARIANT lands in the caller's variable.
        ok = 0;
        ASSERT_EQ(client.call("RuvexOpenReadFile", {text(path("named.ab1")), byRef(VT_I4, &ok)}), S_OK);
        ASSERT_EQ(ok, 1) << com::takeErrorText();
        VARIANT data;
        VariantInit(&data);
        ASSERT_EQ(client.call("GetTagData", {text("PLOC"), shortValue(2), byRef(VT_VARIANT, &data)}), S_OK);
        EXPECT_EQ(values(data), (std::vector<int>{1, 3, 5}));
        VariantClear(&data);
    }
    // Comparing whole files also covers the header, directory order and data offsets, which
    // reading single tags would miss.
    EXPECT_EQ(testkit::readFile(path("named.ab1")), testkit::readFile(path("direct.ab1")));
}

TEST_F(RuvexDispatchTest, BadCallsAreRefusedBeforeTheMethod)
{
    RuvexObject abif;
    testkit::LateBound client(abif.operator->());
    EXPECT_EQ(client.id("WriteTag"), DISPID_UNKNOWN);
    // Listed in DISPID order, so the counter expects RuvexOpenWriteFile to be 1, OpenFile 8 and
    // OpenReplFile 12. Moving a name here or renumbering the interface breaks the match, and
    // late-bound clients that keep the numbers would call the wrong method.
    for (const char* name : {"RuvexOpenWriteFile", "WriteDummy", "ReplaceData", "CloseRuvexFile",
                             "RuvexDumpFile", "RuvexOpenReadFile", "GetTagData", "OpenFile", "WriteData",
                             "CloseWriteFile", "RuvexOpenReplaceFile", "OpenReplFile"}) {
        static DISPID expected = 0;
        EXPECT_EQ(client.id(name), ++expected) << name;
    }
    // A value no open or close reports, so finding 5 at the end shows that the refused OpenFile
    // never reached its result flag.
    LONG ok = 5;
    EXPECT_EQ(client.call("OpenFile", {text(path("x.ab1")), byRef(VT_I4, &ok)}), DISP_E_BADPARAMCOUNT);
    // The tag number given as text: the second argument, index 1 counted from the last.
    VARIANT data = shorts({1});
    EXPECT_EQ(client.call("WriteData", {text("DATA"), text("9"), byRef(VT_VARIANT, &data)}),
              DISP_E_TYPEMISMATCH);
    EXPECT_EQ(client.argErr, 1u);
    VariantClear(&data);
    // A result flag passed by value cannot receive the result.
    EXPECT_EQ(client.call("CloseWriteFile", {testkit::longValue(0)}), DISP_E_TYPEMISMATCH);
    EXPECT_EQ(client.argErr, 0u);
    EXPECT_EQ(ok, 5);
    EXPECT_FALSE(std::filesystem::exists(path("x.ab1")));
}

TEST(RuvexTypeLibraryTest, RegisteredWithTheServerAndRemovedWithIt)
{
    testkit::TempRoot root;
    // A registry as the server finds it: other classes, interfaces and libraries already there.
    for (const char* other : {"CLSID", "Interface", "TypeLib"})
        ASSERT_TRUE(os::Registry::setString(std::string("HKLM\\SOFTWARE\\Classes\\") + other +
                                                "\\{00000000-0000-0000-0000-000000000001}",
                                            "", "other"));
    // The registry under test is a file inside the TempRoot, so its whole text can be saved here
    // and compared after unregistration. The entries added above must survive as well.
    const std::string before = testkit::readFile(root / "registry/HKLM.reg");
    ASSERT_EQ(ruvex::DllRegisterServer(), S_OK);
    const std::string key = "HKLM\\SOFTWARE\\Classes\\TypeLib\\{9D27B4C6-1E85-4F3A-A6C0-5B3E7D912F48}\\1.0";
    EXPECT_EQ(os::Registry::getString(key, ""), "RUVEX 1.0 Type Library");
    EXPECT_EQ(os::Registry::getString(key, "Name"), "RUVEXLib");
    EXPECT_EQ(os::Registry::getString(key + "\\0\\win32", ""), "Ruvex.dll");
    EXPECT_EQ(os::Registry::getString(
                  "HKLM\\SOFTWARE\\Classes\\Interface\\{CAB56F45-2145-4542-A400-CB22CFA48108}\\TypeLib", ""),
              "{9D27B4C6-1E85-4F3A-A6C0-5B3E7D912F48}");

    RuvexObject abif;
    IDispatch* dispatch = nullptr;
    // The type information must also be reachable from a running object; its 12 members match the
    // 12 names that resolve to DISPIDs.
    ASSERT_EQ(abif->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    ITypeInfo* info = nullptr;
    ASSERT_EQ(dispatch->GetTypeInfo(0, 0, &info), S_OK);
    EXPECT_EQ(info->record().library.name, "RUVEXLib");
    EXPECT_EQ(info->record().members.size(), 12u);
    info->Release();
    dispatch->Release();

    ASSERT_EQ(ruvex::DllUnregisterServer(), S_OK);
    EXPECT_EQ(testkit::readFile(root / "registry/HKLM.reg"), before);
}

} // namespace
