// ScfDispatchTest.cpp -- ISCFFile reached by name through IDispatch: properties and methods give the
// same file as the direct calls, out-values reach the caller, and the type library is registered.
#include "ScfTestSupport.h"

#include <os/Registry.h>
#include <testkit/LateBound.h>
#include <testkit/TempRoot.h>

namespace {

using scftest::ScfObject;
using testkit::byRef;
using testkit::longValue;

// Checks that the late-bound route through IDispatch is equivalent to the direct one. One object
// is filled and saved by direct calls, a second by names and VARIANT arguments, and the two files
// must match byte for byte. The second object then serves for reading values back and for calls
// that must be refused. A separate test registers and unregisters the server and looks at the type
// library's keys.
VARIANT text(const std::string& s)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = com::toBstr(s);
    return v;
}

// One row per channel in the order A, C, G, T, one column per trace point. The last column holds a
// negative value and the largest 16-bit one, to show that sign and range survive.
constexpr SHORT kTrace[4][5] = {
    {0, 10, 300, 10, 0}, {5, 5, 5, 900, -3}, {1, 2, 3, 4, 5}, {7, 0, 0, 0, 32767}};

TEST(ScfDispatchTest, ByNameWritesTheSameFileAsDirectCalls)
{
    testkit::TempRoot root;
    {
        ScfObject scf;
        scf->put_Size(16);
        scf->put_NumSamples(5);
        for (LONG i = 0; i < 5; ++i)
            ASSERT_EQ(scf->InsertSample2(kTrace[0][i], kTrace[1][i], kTrace[2][i], kTrace[3][i], i), S_OK);
        scf->put_NumBases(2);
        scf->InsertBase(2, 10, 0, 0, 1, 'A');
        scf->InsertBase(3, 0, 40, 0, 0, 'C');
        scf->PutComments(com::Bstr("NAME=probe\n").get());
        ASSERT_EQ(scf->SaveAsFile(com::Bstr((root / "direct.scf").string()).get()), S_OK);
    }
    // A fresh object, so nothing set by the direct calls can hide a named call that had no effect.
    ScfObject scf;
    testkit::LateBound client(scf.get());
    ASSERT_EQ(client.call("Size", {longValue(16)}, DISPATCH_PROPERTYPUT), S_OK);
    ASSERT_EQ(client.call("NumSamples", {longValue(5)}, DISPATCH_PROPERTYPUT), S_OK);
    for (LONG i = 0; i < 5; ++i)
        ASSERT_EQ(
            client.call("InsertSample2", {longValue(kTrace[0][i]), longValue(kTrace[1][i]),
                                          longValue(kTrace[2][i]), longValue(kTrace[3][i]), longValue(i)}),
            S_OK);
    ASSERT_EQ(client.call("NumBases", {longValue(2)}, DISPATCH_PROPERTYPUT), S_OK);
    ASSERT_EQ(client.call("InsertBase", {longValue(2), longValue(10), longValue(0), longValue(0),
                                         longValue(1), longValue('A')}),
              S_OK);
    ASSERT_EQ(client.call("InsertBase", {longValue(3), longValue(0), longValue(40), longValue(0),
                                         longValue(0), longValue('C')}),
              S_OK);
    ASSERT_EQ(client.call("PutComments", {text("NAME=probe\n")}), S_OK);
    ASSERT_EQ(client.call("SaveAsFile", {text((root / "named.scf").string())}), S_OK);
    EXPECT_EQ(testkit::readFile(root / "named.scf"), testkit::readFile(root / "direct.scf"));

    VARIANT samples;
    VariantInit(&samples);
    // Written in lower case on purpose: member names are looked up without regard to case.
    ASSERT_EQ(client.call("numsamples", {}, DISPATCH_PROPERTYGET, &samples), S_OK);
    EXPECT_EQ(samples.vt, VT_I4);
    EXPECT_EQ(samples.lVal, 5);
    SHORT a = 0, c = 0, g = 0, t = 0;
    // Index 4 is the last of the five points, so the expected values are the last column of
    // kTrace.
    ASSERT_EQ(client.call("ExtractSample2", {byRef(VT_I2, &a), byRef(VT_I2, &c), byRef(VT_I2, &g),
                                             byRef(VT_I2, &t), longValue(4)}),
              S_OK);
    EXPECT_EQ(a, 0);
    EXPECT_EQ(c, -3);
    EXPECT_EQ(t, 32767);
    // The member's own failures keep their code and text.
    EXPECT_EQ(client.call("ExtractSample2", {byRef(VT_I2, &a), byRef(VT_I2, &c), byRef(VT_I2, &g),
                                             byRef(VT_I2, &t), longValue(5)}),
              E_FAIL);
    // Index 5 is one past the end; the text set by the member must still be there after the trip
    // through IDispatch.
    EXPECT_EQ(com::takeErrorText(), "Index value is invalid");
    // Arguments are refused before the call: a sample beyond 16 bits, a text for the index.
    EXPECT_EQ(client.call("InsertSample2",
                          {longValue(40000), longValue(0), longValue(0), longValue(0), longValue(0)}),
              DISP_E_OVERFLOW);
    // IDispatch holds arguments in reverse, so argErr counts from the last one: the first of five
    // is 4, and the index, given last, is 0.
    EXPECT_EQ(client.argErr, 4u);
    EXPECT_EQ(
        client.call("InsertSample2", {longValue(1), longValue(0), longValue(0), longValue(0), text("0")}),
        DISP_E_TYPEMISMATCH);
    EXPECT_EQ(client.argErr, 0u);
    EXPECT_EQ(client.call("SaveAsFile", {}), DISP_E_BADPARAMCOUNT);
    EXPECT_EQ(client.id("Save"), DISPID_UNKNOWN);
    EXPECT_EQ(client.id("PutComments"), 15);
}

TEST(ScfDispatchTest, TypeLibraryIsRegisteredWithTheServer)
{
    testkit::TempRoot root;
    ASSERT_EQ(scfserver::DllRegisterServer(), S_OK);
    // The key is made of the library id and the version from the type record, major 1 and minor 0.
    const std::string key = "HKLM\\SOFTWARE\\Classes\\TypeLib\\{6A0C5E1B-3F2D-4C8A-9B71-2E4D8F0A1C35}\\1.0";
    EXPECT_EQ(os::Registry::getString(key, ""), "Scfserver 1.0 Type Library");
    EXPECT_EQ(os::Registry::getString(key, "Name"), "SCFSERVERLib");
    ASSERT_EQ(scfserver::DllUnregisterServer(), S_OK);
    // Looks at the id's own key, not the "1.0" below it, so unregistering must leave no empty
    // parent behind.
    EXPECT_FALSE(
        os::Registry::keyExists("HKLM\\SOFTWARE\\Classes\\TypeLib\\{6A0C5E1B-3F2D-4C8A-9B71-2E4D8F0A1C35}"));
}

} // namespace
