// DispatchTest.cpp -- late-bound calls through a type record: names, argument checking and
// conversion, out-values, properties, failures and the type information.
#include "DispatchProbe.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// Builds a numeric argument that owns nothing. A double holds every LONG, SHORT and BYTE exactly,
// but value must fit the type vt names, because the casts do not check the range. An unlisted vt
// fails the test.
VARIANT number(VARTYPE vt, double value)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = vt;
    switch (vt) {
    case VT_I4:
        v.lVal = static_cast<LONG>(value);
        break;
    case VT_I2:
        v.iVal = static_cast<SHORT>(value);
        break;
    case VT_UI1:
        v.bVal = static_cast<BYTE>(value);
        break;
    case VT_R8:
        v.dblVal = value;
        break;
    default:
        ADD_FAILURE() << "type " << vt;
    }
    return v;
}

// The VARIANT owns the new BSTR. Passing it to call() hands it over, since m_args is cleared there
// or in the destructor.
VARIANT text(const char* t)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    v.bstrVal = com::toBstr(t);
    return v;
}

// Makes a by-reference argument. The pointers in a VARIANT share one union, so storing through
// plVal serves any target type; vt alone says what is there and must match T. The target must live
// until the call returns, and VariantClear leaves it alone.
template <class T>
VARIANT ref(VARTYPE vt, T* target)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BYREF | vt;
    v.plVal = reinterpret_cast<LONG*>(target);
    return v;
}

// Each test gets its own probe and goes through call(), which builds the DISPPARAMS. m_args owns
// the arguments of the latest call until the next call or the end of the test, and m_argErr holds
// the argument index Invoke reported.
class DispatchTest : public ::testing::Test {
protected:
    // Takes the reference that the destructor gives back.
    DispatchTest() { m_probe->AddRef(); }
    ~DispatchTest() override
    {
        for (VARIANT& v : m_args)
            VariantClear(&v);
        m_probe->Release();
    }

    /// Calls id with the named arguments first (in the order of their ids), then the positional ones
    /// in natural order.
    HRESULT call(DISPID id, std::vector<VARIANT> args, WORD flags = DISPATCH_METHOD,
                 std::vector<DISPID> named = {}, VARIANT* result = nullptr, EXCEPINFO* info = nullptr)
    {
        // Frees the previous call's arguments before they are overwritten.
        for (VARIANT& v : m_args)
            VariantClear(&v);
        // The VARIANTs are copied bit by bit, so their strings now belong to m_args. args must
        // hold at least as many entries as named.
        m_args.assign(args.begin(), args.begin() + static_cast<long>(named.size()));
        // DISPPARAMS wants positional arguments last to first, behind the named ones. For the six
        // of Mix, sum lands at index 0, s at 4 and l at 5, and these are the indexes m_argErr
        // reports.
        m_args.insert(m_args.end(), args.rbegin(), args.rend() - static_cast<long>(named.size()));
        DISPPARAMS params{m_args.data(), named.data(), static_cast<UINT>(m_args.size()),
                          static_cast<UINT>(named.size())};
        // 99 is no index used here, so a test can tell that Invoke left the value unset.
        m_argErr = 99;
        return m_probe->Invoke(id, GUID_NULL, 0, flags, &params, result, info, &m_argErr);
    }

    probe::Probe* m_probe = new probe::Probe;
    std::vector<VARIANT> m_args;
    UINT m_argErr = 0;
};

TEST_F(DispatchTest, NamesGiveMemberAndParameterIds)
{
    com::Bstr member("mIX"), second("TEXT"), first("s"), unknown("Nope");
    // The first name is the member and the others are its parameters, so the ids below come from
    // two numberings: Mix has id 1, while "text" and "s" are its parameters 4 and 1. Case does not
    // matter.
    LPOLESTR names[] = {member.get(), second.get(), first.get()};
    DISPID ids[3] = {};
    EXPECT_EQ(m_probe->GetIDsOfNames(GUID_NULL, names, 3, 0, ids), S_OK);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], 4);
    EXPECT_EQ(ids[2], 1);

    // One unknown parameter fails the lookup as a whole, yet the member's id is still filled in
    // and the unknown entry is marked.
    names[1] = unknown.get();
    EXPECT_EQ(m_probe->GetIDsOfNames(GUID_NULL, names, 3, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], 1);
    EXPECT_EQ(ids[1], DISPID_UNKNOWN);
    names[0] = unknown.get();
    EXPECT_EQ(m_probe->GetIDsOfNames(GUID_NULL, names, 1, 0, ids), DISP_E_UNKNOWNNAME);
    EXPECT_EQ(ids[0], DISPID_UNKNOWN);
}

TEST_F(DispatchTest, ConvertsNumbersAndPassesOutValues)
{
    LONG sum = 0;
    // Numbers of any width convert to the parameter's type when they fit; 255 fits a character.
    EXPECT_EQ(call(1, {number(VT_R8, 1000), number(VT_I4, 20), number(VT_I4, 255), number(VT_I2, 5),
                       text("Läufe"), ref(VT_I4, &sum)}),
              S_OK);
    // 255 reaches the probe as a signed char of -1, so the expected sum is 1024.
    EXPECT_EQ(sum, 1000 + 20 - 1 + 5);
    EXPECT_EQ(m_probe->lastText, "Läufe");

    // Named arguments in any order; by-reference inputs; a BSTR, short and VARIANT by value for
    // parameters declared by reference.
    LONG done = 0;
    SHORT n = 7;
    // The ids 3, 1, 0 and 2 stand for done, number, name and data, in the order the values are
    // listed.
    EXPECT_EQ(call(2, {ref(VT_I4, &done), ref(VT_I2, &n), text("DATA"), number(VT_I2, 1)}, DISPATCH_METHOD,
                   {3, 1, 0, 2}),
              S_OK);
    EXPECT_EQ(done, 1);
    EXPECT_EQ(m_probe->lastNumber, 7);
    EXPECT_EQ(m_probe->lastText, "DATA");
    EXPECT_EQ(m_probe->lastType, VT_I2);

    // Out-values into the caller's VARIANTs, as scripting languages pass their variables.
    VARIANT first, second, data;
    VariantInit(&first);
    VariantInit(&second);
    VariantInit(&data);
    // The VARIANTs start empty, so their type comes from the parameter: unsigned char* gives
    // VT_UI1 and SHORT* gives VT_I2.
    EXPECT_EQ(call(6, {ref(VT_VARIANT, &first), ref(VT_VARIANT, &second)}), S_OK);
    EXPECT_EQ(first.vt, VT_UI1);
    EXPECT_EQ(first.bVal, 200);
    EXPECT_EQ(second.vt, VT_I2);
    EXPECT_EQ(second.iVal, -2);
    EXPECT_EQ(call(5, {ref(VT_VARIANT, &data)}), S_OK);
    EXPECT_EQ(data.vt, VT_BSTR);
    EXPECT_EQ(com::fromBstr(data.bstrVal), "data");
    // The string came back through a reference, so clearing m_args does not free it; the test
    // must.
    VariantClear(&data);
}

TEST_F(DispatchTest, RefusesBadArgumentsBeforeTheCall)
{
    LONG sum = 0;
    // Varies the first three arguments of Mix, which sit at indexes 5, 4 and 3 after the reversal
    // in call(). Each use makes a new "x", because call() takes the string over.
    auto mix = [&](VARIANT l, VARIANT s, VARIANT c) {
        return std::vector<VARIANT>{l, s, c, number(VT_I4, 0), text("x"), ref(VT_I4, &sum)};
    };
    struct Case {
        const char* what;
        DISPID id;
        std::vector<VARIANT> args;
        WORD flags;
        std::vector<DISPID> named;
        HRESULT expected;
        UINT argErr; // 99: not set
    };
    // The index is expected only where a single argument is at fault; a wrong member or count
    // leaves 99. The rows also pin the order of checks: an argument named 7 for Fail, which has no
    // parameters, is a wrong count and not an unknown name. The limits are tried from outside:
    // 40000 is above the 32767 of a SHORT, and 256 is one more than a character accepts.
    const Case cases[] = {
        {"unknown member", 42, {}, DISPATCH_METHOD, {}, DISP_E_MEMBERNOTFOUND, 99},
        {"method called as a property put",
         1,
         mix(number(VT_I4, 1), number(VT_I4, 1), number(VT_I4, 1)),
         DISPATCH_PROPERTYPUT,
         {},
         DISP_E_MEMBERNOTFOUND,
         99},
        {"one argument short", 1, {number(VT_I4, 1)}, DISPATCH_METHOD, {}, DISP_E_BADPARAMCOUNT, 99},
        {"text for a number",
         1,
         mix(number(VT_I4, 1), text("12"), number(VT_I4, 1)),
         DISPATCH_METHOD,
         {},
         DISP_E_TYPEMISMATCH,
         4},
        {"fraction for a short",
         1,
         mix(number(VT_I4, 1), number(VT_R8, 3.7), number(VT_I4, 1)),
         DISPATCH_METHOD,
         {},
         DISP_E_TYPEMISMATCH,
         4},
        {"short out of range",
         1,
         mix(number(VT_I4, 1), number(VT_I4, 40000), number(VT_I4, 1)),
         DISPATCH_METHOD,
         {},
         DISP_E_OVERFLOW,
         4},
        {"character out of range",
         1,
         mix(number(VT_I4, 1), number(VT_I4, 1), number(VT_I4, 256)),
         DISPATCH_METHOD,
         {},
         DISP_E_OVERFLOW,
         3},
        {"number for a text",
         2,
         {text("DATA"), number(VT_I2, 1), number(VT_I2, 1), number(VT_I4, 0)},
         DISPATCH_METHOD,
         {},
         DISP_E_TYPEMISMATCH,
         0},
        {"value for an out parameter", 5, {number(VT_I4, 0)}, DISPATCH_METHOD, {}, DISP_E_TYPEMISMATCH, 0},
        {"argument for a member without parameters",
         4,
         {number(VT_I4, 0)},
         DISPATCH_METHOD,
         {7},
         DISP_E_BADPARAMCOUNT,
         99},
        {"unknown named parameter",
         3,
         {number(VT_I4, 0)},
         DISPATCH_PROPERTYPUT,
         {9},
         DISP_E_PARAMNOTFOUND,
         0},
    };
    // A row can run only once: call() frees the strings it copied from c.args, and the table keeps
    // the old pointers.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Mix and Refs both set lastText, so the marker surviving shows that neither was entered.
        m_probe->lastText = "untouched";
        EXPECT_EQ(call(c.id, c.args, c.flags, c.named), c.expected);
        EXPECT_EQ(m_argErr, c.argErr);
        EXPECT_EQ(m_probe->lastText, "untouched");
    }
}

TEST_F(DispatchTest, PropertiesAndFailures)
{
    // A property put passes its new value as a named argument with this reserved id, not with the
    // parameter's own position.
    std::vector<DISPID> put = {DISPID_PROPERTYPUT};
    EXPECT_EQ(call(3, {number(VT_I2, 12)}, DISPATCH_PROPERTYPUT, put), S_OK);
    VARIANT value;
    VariantInit(&value);
    // Late-bound callers that cannot tell a property read from a call without arguments set both
    // flags; the getter must still be found. Its LONG* becomes the result, so the 12 sent as VT_I2
    // returns as VT_I4.
    EXPECT_EQ(call(3, {}, DISPATCH_METHOD | DISPATCH_PROPERTYGET, {}, &value), S_OK);
    EXPECT_EQ(value.vt, VT_I4);
    EXPECT_EQ(value.lVal, 12);

    EXCEPINFO info;
    EXPECT_EQ(call(4, {}, DISPATCH_METHOD, {}, nullptr, &info), DISP_E_EXCEPTION);
    EXPECT_EQ(info.scode, E_FAIL);
    EXPECT_EQ(com::fromBstr(info.bstrDescription), "the probe failed");
    // Strings in a filled EXCEPINFO belong to the caller.
    SysFreeString(info.bstrSource);
    SysFreeString(info.bstrDescription);
    // Without an EXCEPINFO the method's own code comes through, and its text stays with the thread
    // until taken.
    EXPECT_EQ(call(4, {}), E_FAIL);
    EXPECT_EQ(com::takeErrorText(), "the probe failed");
}

TEST_F(DispatchTest, TypeInformationDescribesTheInterface)
{
    IDispatch* dispatch = nullptr;
    ASSERT_EQ(m_probe->QueryInterface(IID_IDispatch, reinterpret_cast<void**>(&dispatch)), S_OK);
    UINT count = 0;
    EXPECT_EQ(dispatch->GetTypeInfoCount(&count), S_OK);
    EXPECT_EQ(count, 1u);
    ITypeInfo* info = nullptr;
    EXPECT_EQ(dispatch->GetTypeInfo(1, 0, &info), DISP_E_BADINDEX);
    ASSERT_EQ(dispatch->GetTypeInfo(0, 0, &info), S_OK);
    // info holds its own reference and stays usable after this.
    dispatch->Release();

    BSTR names[8] = {};
    UINT n = 0;
    ASSERT_EQ(info->GetNames(2, names, 8, &n), S_OK);
    // The member's name comes first, then its four parameters, so "done" is at index 4.
    ASSERT_EQ(n, 5u);
    EXPECT_EQ(com::fromBstr(names[0]), "Refs");
    EXPECT_EQ(com::fromBstr(names[4]), "done");
    for (UINT i = 0; i < n; ++i)
        SysFreeString(names[i]);
    EXPECT_EQ(info->GetNames(77, names, 8, &n), TYPE_E_ELEMENTNOTFOUND);

    BSTR name = nullptr, doc = nullptr;
    ASSERT_EQ(info->GetDocumentation(MEMBERID_NIL, &name, &doc, nullptr, nullptr), S_OK);
    EXPECT_EQ(com::fromBstr(name), "IProbe");
    EXPECT_EQ(com::fromBstr(doc), "IProbe Interface");
    SysFreeString(name);
    SysFreeString(doc);
    const com::TypeRecord& record = info->record();
    EXPECT_EQ(record.library.name, "PROBELib");
    // The getter's LONG* is kept as a parameter, hence the by-reference type; a plain char is
    // recorded as VT_I1.
    EXPECT_EQ(record.find(3, com::MemberKind::PropertyGet)->params[0].type, VT_BYREF | VT_I4);
    EXPECT_EQ(record.find(1, com::MemberKind::Method)->params[2].type, VT_I1);
    info->Release();
}

} // namespace
