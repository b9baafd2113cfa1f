// RuvexTestSupport.h -- the server object created by class identifier, VARIANT builders in the
// forms the batch caller passes, and big-endian readers for the tests.
#pragma once

#include <ruvex/Ruvex.h>

#include <com/ClassRegistry.h>
#include <com/ErrorInfo.h>
#include <os/ByteOrder.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace ruvextest {

// Wraps one server object so that tests can pass C++ strings and numbers where the interface wants
// pointers to BSTR, SHORT and VARIANT. The constructor registers the class and obtains the object
// through COM, and the destructor releases it. Free functions build the VARIANTs to write and turn
// those read back into integer vectors for comparison. A value given to write or replace is freed
// there, whereas one filled by get belongs to the caller.
class RuvexObject {
public:
    RuvexObject()
    {
        // Must come before CoCreateInstance, which finds the class through this registration
        // rather than through registry entries.
        ruvex::registerClassObject();
        IUnknown* unknown = nullptr;
        EXPECT_EQ(CoCreateInstance(CLSID_RuvexFiles, nullptr, CLSCTX_ALL, IID_IUnknown,
                                   reinterpret_cast<void**>(&unknown)),
                  S_OK);
        EXPECT_EQ(OleRun(unknown), S_OK);
        EXPECT_EQ(unknown->QueryInterface(IID_IRuvexFiles, reinterpret_cast<void**>(&m_object)), S_OK);
        unknown->Release();
    }
    ~RuvexObject()
    {
        // The pointer stays null if the interface query failed.
        if (m_object)
            m_object->Release();
    }
    // The object holds one reference, so a copy would release it twice.
    RuvexObject(const RuvexObject&) = delete;
    RuvexObject& operator=(const RuvexObject&) = delete;
    IRuvexFiles* operator->() const { return m_object; }

    /// OpenFile with a preset result flag of 1, as the batch caller calls it.
    LONG open(const std::string& path)
    {
        com::Bstr name(path);
        // The interface takes a BSTR by address, so a local copy of the pointer is passed; the
        // com::Bstr still owns the string and must outlive the call.
        BSTR raw = name.get();
        LONG ok = 1;
        EXPECT_EQ(m_object->OpenFile(&raw, 0, &ok), S_OK);
        return ok;
    }
    HRESULT write(const char* tag, SHORT number, VARIANT value)
    {
        return putTag(&IRuvexFiles::WriteData, tag, number, value);
    }
    LONG close()
    {
        LONG ok = 1;
        m_object->CloseWriteFile(&ok);
        return ok;
    }
    LONG openRead(const std::string& path, bool replace = false)
    {
        com::Bstr name(path);
        BSTR raw = name.get();
        // Preset to success, so a returned 0 proves that the method itself cleared the flag. S_OK
        // is expected even for a refused file.
        LONG ok = 1;
        EXPECT_EQ(replace ? m_object->RuvexOpenReplaceFile(&raw, &ok)
                          : m_object->RuvexOpenReadFile(&raw, &ok),
                  S_OK);
        return ok;
    }
    HRESULT get(const char* tag, SHORT number, VARIANT* out)
    {
        com::Bstr name(tag);
        BSTR raw = name.get();
        return m_object->GetTagData(&raw, &number, out);
    }
    HRESULT replace(const char* tag, SHORT number, VARIANT value)
    {
        return putTag(&IRuvexFiles::ReplaceData, tag, number, value);
    }

private:
    using PutMethod = HRESULT (IRuvexFiles::*)(BSTR*, SHORT*, VARIANT*);

    /// Passes a tag to WriteData or ReplaceData and frees the value, which the test hands over.
    HRESULT putTag(PutMethod method, const char* tag, SHORT number, VARIANT& value)
    {
        com::Bstr name(tag);
        BSTR raw = name.get();
        // The pointer to member lets both calls share this path. The value is cleared whether or
        // not the call succeeds, so tests can pass a temporary such as text("x") even when they
        // expect an error.
        HRESULT hr = (m_object->*method)(&raw, &number, &value);
        VariantClear(&value);
        return hr;
    }

    IRuvexFiles* m_object = nullptr;
};

inline VARIANT text(const std::string& s)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_BSTR;
    // The VARIANT now owns the string, and VariantClear frees it.
    v.bstrVal = com::toBstr(s);
    return v;
}

inline VARIANT shortValue(SHORT s)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_I2;
    v.iVal = s;
    return v;
}

/// A VT_ARRAY VARIANT of VARIANT elements of type vt, as MakeShortArray and MakeByteArray build.
inline VARIANT array(VARTYPE vt, const std::vector<int>& values)
{
    VARIANT v;
    VariantInit(&v);
    v.vt = VT_ARRAY;
    // The lower bound of 0 lets the vector index serve as the array index.
    v.parray = SafeArrayCreateVector(VT_VARIANT, 0, static_cast<ULONG>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) {
        VARIANT e;
        VariantInit(&e);
        e.vt = vt;
        // Values are cut to the element's width: 32767 and -32768 are the limits for VT_I2.
        // Anything other than VT_I2 is filled as a byte, so vt should be VT_I2 or VT_UI1.
        if (vt == VT_I2)
            e.iVal = static_cast<SHORT>(values[i]);
        else
            e.bVal = static_cast<BYTE>(values[i]);
        LONG index = static_cast<LONG>(i);
        // Stores a copy of the element, so the local one can be rebuilt on each pass.
        SafeArrayPutElement(v.parray, &index, &e);
    }
    return v;
}
inline VARIANT shorts(const std::vector<int>& values)
{
    return array(VT_I2, values);
}
inline VARIANT bytes(const std::vector<int>& values)
{
    return array(VT_UI1, values);
}
// One byte element per character, with no length byte or terminator: "ACG" gives 65, 67, 71. Use
// text() for a value passed as a BSTR.
inline VARIANT chars(const std::string& chars)
{
    return array(VT_UI1, std::vector<int>(chars.begin(), chars.end()));
}

/// The elements of a VARIANT array (or a plain VT_I2) as integers.
inline std::vector<int> values(const VARIANT& v)
{
    std::vector<int> out;
    // A lone short becomes a vector of one, so tests compare single values and arrays the same
    // way.
    if (v.vt == VT_I2) {
        out.push_back(v.iVal);
        return out;
    }
    for (long i = 0; i < com::arrayLength(v); ++i) {
        VARIANT e;
        com::arrayElement(v, i, &e);
        // An element of any other type becomes -99999, which no short or byte can equal, so the
        // comparison fails visibly instead of the element being dropped.
        out.push_back(e.vt == VT_I2 ? e.iVal : e.vt == VT_UI1 ? e.bVal : e.vt == VT_I4 ? e.lVal : -99999);
        VariantClear(&e);
    }
    return out;
}

// ABIF stores its numbers big-endian, so tests read header fields through this whatever the host's
// byte order.
inline std::uint32_t be32(const std::string& b, std::size_t at)
{
    return os::loadBE32(os::bytesOf(b), at);
}
inline std::uint16_t be16(const std::string& b, std::size_t at)
{
    return os::loadBE16(os::bytesOf(b), at);
}

} // namespace ruvextest
