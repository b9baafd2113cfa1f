// DispatchProbe.h -- a small dual interface with a parameter of every kind the records describe,
// for the late-bound call tests and the fuzz target.
#pragma once

#include <com/Dispatch.h>
#include <com/ErrorInfo.h>

#include <cstdint>
#include <string>

namespace probe {

// {5B1E36A2-7C44-4E0B-9F0D-2A61C3D4E5F6}
inline constexpr IID kIid{0x5B1E36A2, 0x7C44, 0x4E0B, {0x9F, 0x0D, 0x2A, 0x61, 0xC3, 0xD4, 0xE5, 0xF6}};

// typeRecord() lists these methods by pointer under the ids 1 to 6, the two Value accessors
// sharing 3, so a changed signature here needs its parameter names there and its override in Probe
// changed too.
struct IProbe : IDispatch {
    static constexpr const IID& iid() { return kIid; }
    static const com::TypeRecord& typeRecord();
    virtual HRESULT Mix(LONG l, SHORT s, char c, unsigned char b, BSTR text, LONG* sum) = 0;
    virtual HRESULT Refs(BSTR* name, SHORT* number, VARIANT* data, LONG* done) = 0;
    virtual HRESULT get_Value(LONG* pVal) = 0;
    virtual HRESULT put_Value(LONG value) = 0;
    virtual HRESULT Fail() = 0;
    virtual HRESULT GetData(VARIANT* data) = 0;
    virtual HRESULT Bytes(unsigned char* first, SHORT* second) = 0;
};

// Records what Mix, Refs and put_Value received in public fields, so a test can compare what
// Invoke delivered with what it sent.
class Probe final : public com::Object<com::DualInterface<IProbe>> {
public:
    HRESULT Mix(LONG l, SHORT s, char c, unsigned char b, BSTR text, LONG* sum) override
    {
        // Tested before lastText is set, so a refused call leaves no trace in the fields.
        if (!sum)
            return E_POINTER;
        lastText = com::fromBstr(text);
        // Wide, then wrapped as a 32-bit result would be: extreme arguments must not overflow.
        *sum = static_cast<LONG>(static_cast<std::int64_t>(l) + s + c + b);
        return S_OK;
    }
    // The first three pointers are read as inputs and only done is written; of data just the type
    // tag is kept.
    HRESULT Refs(BSTR* name, SHORT* number, VARIANT* data, LONG* done) override
    {
        if (!name || !number || !data || !done)
            return E_POINTER;
        lastText = com::fromBstr(*name);
        lastNumber = *number;
        lastType = data->vt;
        *done = 1;
        return S_OK;
    }
    HRESULT get_Value(LONG* pVal) override
    {
        if (!pVal)
            return E_POINTER;
        *pVal = value;
        return S_OK;
    }
    HRESULT put_Value(LONG v) override
    {
        value = v;
        return S_OK;
    }
    // Leaves the text as error information and returns E_FAIL, which Invoke reports as
    // DISP_E_EXCEPTION when the caller supplies an EXCEPINFO.
    HRESULT Fail() override { return com::reportError(GUID_NULL, kIid, E_FAIL, "the probe failed"); }
    HRESULT GetData(VARIANT* data) override
    {
        if (!data)
            return E_POINTER;
        // Overwrites without freeing, so the caller must pass a VARIANT that owns nothing; the
        // string set below becomes the caller's.
        VariantInit(data);
        data->vt = VT_BSTR;
        data->bstrVal = com::toBstr("data");
        return S_OK;
    }
    // The values expose a mixed-up signedness: 200 read as a signed byte would be -56, and -2 read
    // as unsigned 16-bit would be 65534.
    HRESULT Bytes(unsigned char* first, SHORT* second) override
    {
        if (!first || !second)
            return E_POINTER;
        *first = 200;
        *second = -2;
        return S_OK;
    }

    std::string lastText;
    SHORT lastNumber = 0;
    VARTYPE lastType = VT_EMPTY;
    LONG value = 0;
};

inline const com::TypeRecord& IProbe::typeRecord()
{
    using com::out;
    // Built once, on the first call. Parameter names follow the declaration, and their zero-based
    // position is the id a named argument uses: "text" in Mix is 4.
    static const com::TypeRecord record{
        kIid,
        "IProbe",
        "IProbe Interface",
        {GUID_NULL, "PROBELib", "Probe 1.0 Type Library", 1, 0},
        {
            com::method<&IProbe::Mix>(1, "Mix", {"l", "s", "c", "b", "text", out("sum")}),
            com::method<&IProbe::Refs>(2, "Refs", {"name", "number", "data", out("done")}),
            com::propertyGet<&IProbe::get_Value>(3, "Value"),
            com::propertyPut<&IProbe::put_Value>(3, "Value", "value"),
            com::method<&IProbe::Fail>(4, "Fail", {}),
            com::method<&IProbe::GetData>(5, "GetData", {out("data")}),
            com::method<&IProbe::Bytes>(6, "Bytes", {out("first"), out("second")}),
        }};
    return record;
}

} // namespace probe
