// AutomationTypesTest.cpp -- BSTR, SAFEARRAY and VARIANT ownership, bounds and copies.
#include <com/Variant.h>

#include <gtest/gtest.h>

namespace {

TEST(BstrTest, LengthAndEightBitText)
{
    BSTR s = com::toBstr(std::string("a\0b\xE9", 4));
    EXPECT_EQ(SysStringLen(s), 4u);
    EXPECT_EQ(s[3], L'\xE9');
    EXPECT_EQ(com::fromBstr(s), std::string("a\0b\xE9", 4));
    SysFreeString(s);

    BSTR wide = SysAllocString(L"x\x263A");
    EXPECT_EQ(com::fromBstr(wide), "x?");
    SysFreeString(wide);

    BSTR empty = com::toBstr("");
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(SysStringLen(empty), 0u);
    EXPECT_EQ(empty[0], 0);
    SysFreeString(empty);
    EXPECT_EQ(SysStringLen(nullptr), 0u);
    EXPECT_EQ(com::fromBstr(nullptr), "");
}

TEST(SafeArrayTest, BoundsAndElementTypes)
{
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
    LONG i = 2;
    SHORT got = 99;
    SafeArrayGetElement(a, &i, &got);
    EXPECT_EQ(got, 0); // zero-filled
    i = 3;
    SafeArrayGetElement(a, &i, &got);
    EXPECT_EQ(got, -5);
    void* data = nullptr;
    SafeArrayAccessData(a, &data);
    EXPECT_EQ(SafeArrayDestroy(a), DISP_E_ARRAYISLOCKED);
    SafeArrayUnaccessData(a);
    EXPECT_EQ(SafeArrayDestroy(a), S_OK);

    SAFEARRAYBOUND two[2] = {{1, 0}, {1, 0}};
    EXPECT_EQ(SafeArrayCreate(VT_I2, 2, two), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_NULL, 0, 1), nullptr);
    EXPECT_EQ(SafeArrayCreateVector(VT_R8, 0, 0x7FFFFFFF), nullptr);
}

TEST(VariantTest, ArraysOfVariantsCopyDeeply)
{
    com::Variant v;
    v.vt = VT_ARRAY;
    v.parray = SafeArrayCreateVector(VT_VARIANT, 0, 2);
    com::Variant text("hello");
    com::Variant num(SHORT(7));
    LONG i = 0;
    SafeArrayPutElement(v.parray, &i, &text);
    i = 1;
    SafeArrayPutElement(v.parray, &i, &num);

    com::Variant copy = v;
    ASSERT_NE(copy.parray, v.parray);
    EXPECT_EQ(com::arrayLength(copy), 2);
    VARIANT e0, e1, e2;
    ASSERT_TRUE(com::arrayElement(copy, 0, &e0));
    ASSERT_TRUE(com::arrayElement(copy, 1, &e1));
    EXPECT_FALSE(com::arrayElement(copy, 2, &e2));
    EXPECT_EQ(e0.vt, VT_BSTR);
    EXPECT_EQ(com::fromBstr(e0.bstrVal), "hello");
    EXPECT_EQ(e1.vt, VT_I2);
    EXPECT_EQ(e1.iVal, 7);
    VariantClear(&e0);
    VariantClear(&e1);
}

TEST(VariantTest, ElementsOfPlainArrays)
{
    com::Variant v;
    v.vt = VT_ARRAY | VT_UI1;
    v.parray = SafeArrayCreateVector(VT_UI1, 0, 2);
    LONG i = 1;
    BYTE b = 200;
    SafeArrayPutElement(v.parray, &i, &b);
    VARIANT e;
    ASSERT_TRUE(com::arrayElement(v, 1, &e));
    EXPECT_EQ(e.vt, VT_UI1);
    EXPECT_EQ(e.bVal, 200);
    com::Variant scalar(SHORT(1));
    EXPECT_EQ(com::arrayLength(scalar), 0);
    EXPECT_FALSE(com::arrayElement(scalar, 0, &e));
}

} // namespace
