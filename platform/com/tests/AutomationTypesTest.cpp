// AutomationTypesTest.cpp -- BSTR, SAFEARRAY and VARIANT ownership, bounds and copies.
#include <com/Variant.h>

#include <gtest/gtest.h>

namespace {

// Exercises text conversion, array bounds and locking, and the copying of VARIANTs through the
// public functions. The array and VARIANT cases build a value, read it back by another route and
// check that bad indexes and unsupported types are refused. Strings and elements taken out by copy
// are released by hand, which follows the ownership rules that the functions set.
TEST(BstrTest, UnicodeText)
{
    // UTF-8 in, UTF-16 units in the BSTR, the same UTF-8 out; NUL is a character like any other.
    BSTR s = com::toBstr(std::string("a\0\xC3\xA9\xCE\x94\xF0\x9F\x98\x80", 10));
    // Ten bytes become six units: one each for the letter, the NUL and the two two-byte
    // characters, and two for the four-byte one.
    ASSERT_EQ(SysStringLen(s), 6u);
    EXPECT_EQ(s[1], 0);
    EXPECT_EQ(s[2], 0xE9);
    EXPECT_EQ(s[3], 0x394);
    // 0x1F600 - 0x10000 is 0xF600; its upper ten bits, 0x3D, are added to 0xD800 and its lower
    // ten, 0x200, to 0xDC00.
    EXPECT_EQ(s[4], 0xD83D); // U+1F600 as a surrogate pair
    EXPECT_EQ(s[5], 0xDE00);
    EXPECT_EQ(com::fromBstr(s), std::string("a\0\xC3\xA9\xCE\x94\xF0\x9F\x98\x80", 10));
    SysFreeString(s);

    // Real characters in a wide literal, a lone surrogate, and bytes that are not UTF-8.
    BSTR wide = SysAllocString(L"L\u00e4ufe/\u0394");
    EXPECT_EQ(com::fromBstr(wide), "L\xC3\xA4ufe/\xCE\x94");
    SysFreeString(wide);
    const OLECHAR loneUnits[] = {0xD800, L'x', 0};
    BSTR lone = SysAllocString(loneUnits);
    // A surrogate without its partner turns into U+FFFD, which is EF BF BD in UTF-8.
    EXPECT_EQ(com::fromBstr(lone), "\xEF\xBF\xBDx");
    SysFreeString(lone);
    BSTR bad = com::toBstr("\xE9t\xC3");
    // 0xE9 announces a longer sequence that the t breaks off, and 0xC3 is cut short by the end.
    // Each becomes one U+FFFD and the t survives between them.
    ASSERT_EQ(SysStringLen(bad), 3u);
    EXPECT_EQ(bad[0], 0xFFFD);
    EXPECT_EQ(bad[2], 0xFFFD);
    SysFreeString(bad);

    BSTR empty = com::toBstr("");
    // An empty text still gives an allocated, terminated BSTR, while the null BSTR below reads as
    // empty too.
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], 0);
    SysFreeString(empty);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(com::fromBstr(nullptr), "");
}

TEST(BstrTest, OneByteTextRefusesWhatItCannotHold)
{
    std::string out = "kept", error;
    com::Bstr latin("Caf\xC3\xA9 \xC3\xBF");
    ASSERT_TRUE(com::oneByteFromBstr(latin.get(), &out, &error));
    EXPECT_EQ(out, "Caf\xE9 \xFF");
    com::Bstr greek("ab\xCE\x94");
    // Resetting out shows that a refused conversion does not leave a partial "ab" in it.
    out = "kept";
    EXPECT_FALSE(com::oneByteFromBstr(greek.get(), &out, &error));
    EXPECT_EQ(out, "kept");
    // The position counts from zero, so the character after "ab" is at 2.
    EXPECT_EQ(error,
              "The character \xCE\x94 (U+0394) at position 2 has no one-byte code (only U+0000 to U+00FF "
              "can be stored)");
    // A null BSTR succeeds and does overwrite out, unlike the refusal above.
    EXPECT_TRUE(com::oneByteFromBstr(nullptr, &out, &error));
    EXPECT_EQ(out, "");
}

TEST(SafeArrayTest, BoundsAndElementTypes)
{
    // Lower bound 1 with three elements makes 1 to 3 the valid indexes.
    SAFEARRAY* a = SafeArrayCreateVector(VT_I2, 1, 3);
    ASSERT_NE(a, nullptr);
    LONG lb = 0, ub = 0;
    SafeArrayGetLBound(a, 1, &lb);
    SafeArrayGetUBound(a, 1, &ub);
    EXPECT_EQ(lb, 1);
    EXPECT_EQ(ub, 3);
    SHORT v = -5;
    for (LONG i : {1, 3})
        EXPECT_EQ(SafeArrayPutElement(a, &i, &v), S_OK);
    for (LONG bad : {0, 4, -1})
        EXPECT_EQ(SafeArrayPutElement(a, &bad, &v), DISP_E_BADINDEX) << bad;
    // Index 2 is the one the loop above skipped, and 99 would show if the read did not write.
    LONG i = 2;
    SHORT got = 99;
    SafeArrayGetElement(a, &i, &got);
    EXPECT_EQ(got, 0); // zero-filled
    i = 3;
    SafeArrayGetElement(a, &i, &got);
    EXPECT_EQ(got, -5);
    void* data = nullptr;
    SafeArrayAccessData(a, &data);
    // The refused destroy must leave the array intact, because the next two calls still use it.
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
    SafeArrayUnaccessData(a);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);

    SAFEARRAYBOUND two[2] = {{1, 0}, {1, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_I2, 2, two), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
    // Eight bytes for each element would pass the size limit, so this is refused before any memory
    // is requested.
    EXPECT_EQ(SafeArrayCreateVector(VT_R8, 0, 0x7FFFFFFF), nullptr);
}

TEST(VariantTest, ArraysOfVariantsCopyDeeply)
{
    com::Variant v;
    // The element type is left out of vt on purpose of the check: copying and reading go by the
    // type stored in the array itself.
    v.vt = VT_ARRAY;
    v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    com::Variant text("hello");
    com::Variant num(SHORT(7));
    LONG i = 0;
    SafeArrayPutElement(v.parray, &i, &text);
    i = 1;
    SafeArrayPutElement(v.parray, &i, &num);

    com::Variant copy = v;
    // A different array pointer shows that the copy does not share the original's storage.
    ASSERT_NE(copy.parray, v.parray);
    EXPECT_EQ(com::arrayLength(copy), 2);
    VARIANT e0, e1, e2;
    ASSERT_TRUE(com::arrayElement(copy, 0, &e0));
    ASSERT_TRUE(com::arrayElement(copy, 1, &e1));
    // The refused read leaves e2 unwritten, which is why it is not cleared below.
    EXPECT_FALSE(com::arrayElement(copy, 2, &e2));
    EXPECT_EQ(e0.vt, VT_BSTR);
    EXPECT_EQ(com::fromBstr(e0.bstrVal), "hello");
    EXPECT_EQ(e1.vt, VT_I2);
    EXPECT_EQ(e1.iVal, 7);
    // e0 owns its own copy of the string, apart from the one in the array.
    VariantClear(&e0);
    VariantClear(&e1);
}

TEST(VariantTest, ElementsOfPlainArrays)
{
    com::Variant v;
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, 2);
    // Only the last slot is set; 200 would turn negative if it were read as a signed byte.
    LONG i = 1;
    BYTE b = 200;
    SafeArrayPutElement(v.parray, &i, &b);
    VARIANT e;
    ASSERT_TRUE(com::arrayElement(v, 1, &e));
    EXPECT_EQ(e.vt, VT_UI1);
    EXPECT_EQ(e.bVal, 200);
    com::Variant scalar(SHORT(1));
    EXPECT_EQ(com::arrayLength(scalar), 0);
    // A scalar counts as an array of length zero, so even index 0 is refused.
    EXPECT_FALSE(com::arrayElement(scalar, 0, &e));
}

TEST(VariantTest, TextOfPlainValues)
{
    // The type is set before the callback fills in the matching value member.
    const auto text = [](VARTYPE vt, auto set) {
        VARIANT v;
        VariantInit(&v);
        v.vt = vt;
        set(v);
        return com::variantText(v);
    };
    EXPECT_EQ(text(VT_EMPTY, [](VARIANT&) {}), "");
    EXPECT_EQ(text(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_TRUE; }), "True");
    EXPECT_EQ(text(VT_BOOL, [](VARIANT& v) { v.boolVal = VARIANT_FALSE; }), "False");
    EXPECT_EQ(text(VT_UI1, [](VARIANT& v) { v.bVal = 255; }), "255");
    EXPECT_EQ(text(VT_I2, [](VARIANT& v) { v.iVal = -32768; }), "-32768");
    EXPECT_EQ(text(VT_I4, [](VARIANT& v) { v.lVal = 826561349; }), "826561349");
    EXPECT_EQ(text(VT_R4, [](VARIANT& v) { v.fltVal = 0.1f; }), "0.1");
    // Seven digits is the most that a float prints here without switching to an exponent.
    EXPECT_EQ(text(VT_R4, [](VARIANT& v) { v.fltVal = 1234567.0f; }), "1234567");
    EXPECT_EQ(text(VT_R8, [](VARIANT& v) { v.dblVal = 1.0 / 3; }), "0.333333333333333");
    EXPECT_EQ(text(VT_R8, [](VARIANT& v) { v.dblVal = 2.5e-300; }), "2.5e-300");
    EXPECT_EQ(com::variantText(com::Variant(std::string_view("Z\xC3\xA9"))), "Z\xC3\xA9");
    // An error code has no text form, which is told apart from the empty text of VT_EMPTY.
    EXPECT_EQ(text(VT_ERROR, [](VARIANT& v) { v.scode = 1; }), std::nullopt);
    EXPECT_EQ(text(static_cast<VARTYPE>(VT_ARRAY | VT_I4), [](VARIANT& v) { v.parray = nullptr; }),
              std::nullopt);
}

} // namespace
