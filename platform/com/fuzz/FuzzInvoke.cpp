// FuzzInvoke.cpp -- late-bound calls with dispatch ids, flags and argument arrays from the fuzzer's
// bytes: Invoke must refuse what does not fit the member and never hand a member a wrong value.
#include "../tests/DispatchProbe.h"

#include <os/ByteOrder.h>

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace {

// Turns the fuzzer's bytes into one Invoke call on a fresh probe object and traps when a type or
// overflow refusal gives an argument index outside the array. A reader hands out bytes in order
// and yields zeros once they run out, so even an empty input makes a complete call. The id, flags
// and counts are read first, then the named ids, then the arguments. Each argument has its own
// storage for references, which must outlive the call and is released after it.
class Bytes {
public:
    Bytes(const std::uint8_t* data, std::size_t size) : m_data(data), m_size(size) { }
    std::uint8_t next() { return m_pos < m_size ? m_data[m_pos++] : 0; }
    std::int32_t next32()
    {
        std::array<std::byte, 4> b;
        for (std::byte& x : b)
            x = std::byte{next()};
        return static_cast<std::int32_t>(os::loadBE32(b));
    }

private:
    const std::uint8_t* m_data;
    std::size_t m_size;
    std::size_t m_pos = 0;
};

constexpr int kMaxArgs = 8;

// Storage that by-reference arguments point at; kept apart per argument.
struct Storage {
    LONG l = 0;
    SHORT s = 0;
    BYTE b = 0;
    BSTR text = nullptr;
    VARIANT v{};
};

void makeArgument(Bytes& in, VARIANT* arg, Storage* store)
{
    VariantInit(arg);
    const std::uint8_t kind = in.next() % 14;
    // Read for every kind, even those that ignore it, so each argument takes five bytes of input.
    const std::int32_t value = in.next32();
    switch (kind) {
    case 0:
        break;
    case 1:
        arg->vt = VT_I1;
        arg->cVal = static_cast<char>(value);
        break;
    case 2:
        arg->vt = VT_UI1;
        arg->bVal = static_cast<BYTE>(value);
        break;
    case 3:
        arg->vt = VT_I2;
        arg->iVal = static_cast<SHORT>(value);
        break;
    case 4:
        arg->vt = VT_I4;
        arg->lVal = value;
        break;
    case 5:
        arg->vt = VT_R8;
        std::memcpy(&arg->dblVal, &value, sizeof value);
        // The division yields whole numbers and fractions: 14 adds 2, while 10 adds about 1.43.
        arg->dblVal += value / 7.0;
        break;
    case 6:
        arg->vt = VT_BSTR;
        // The low three bits give a length of 0 to 7 and the next byte the character: 0x4103 makes
        // "AAA".
        arg->bstrVal =
            com::toBstr(std::string(static_cast<std::size_t>(value & 7), static_cast<char>(value >> 8)));
        break;
    case 7:
        arg->vt = VT_BYREF | VT_I4;
        store->l = value;
        // Even values pass a null reference, odd ones a usable one.
        arg->plVal = (value & 1) ? &store->l : nullptr;
        break;
    case 8:
        arg->vt = VT_BYREF | VT_I2;
        store->s = static_cast<SHORT>(value);
        arg->piVal = &store->s;
        break;
    case 9:
        arg->vt = VT_BYREF | VT_UI1;
        arg->pbVal = &store->b;
        break;
    case 10:
        arg->vt = VT_BYREF | VT_BSTR;
        store->text = com::toBstr("ref");
        arg->pbstrVal = &store->text;
        break;
    case 11:
        arg->vt = VT_BYREF | VT_VARIANT;
        VariantInit(&store->v);
        store->v.vt = static_cast<VARTYPE>(value & 0x1F);
        if (store->v.vt == VT_BSTR || store->v.vt == VT_ARRAY || store->v.vt == VT_VARIANT)
            store->v.vt = VT_I4;
        arg->pvarVal = &store->v;
        break;
    case 12:
        arg->vt = VT_BOOL;
        // Takes any 16-bit pattern, not just the usual 0 and -1.
        arg->boolVal = static_cast<VARIANT_BOOL>(value);
        break;
    default:
        arg->vt = static_cast<VARTYPE>(value & 0x7FFF & ~VT_ARRAY & ~VT_BYREF);
        // No payload is set for these types, and VariantClear would later free a VT_BSTR's
        // pointer.
        if (arg->vt == VT_BSTR || arg->vt == VT_VARIANT)
            arg->vt = VT_ERROR;
        break;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    Bytes in(data, size);
    auto* probe = new probe::Probe;
    // This reference keeps the probe alive until the Release at the end.
    probe->AddRef();

    // Gives -1 to 7, so DISPID_UNKNOWN is tried too.
    const DISPID id = static_cast<DISPID>(in.next() % 9) - 1;
    const WORD flags = static_cast<WORD>(in.next() & 0x0F);
    const UINT count = in.next() % (kMaxArgs + 1);
    // Never more named arguments than arguments; with none, no byte is read.
    const UINT named = count ? in.next() % (count + 1) : 0;
    DISPID names[kMaxArgs];
    for (UINT i = 0; i < named; ++i)
        names[i] = static_cast<DISPID>(static_cast<std::int8_t>(in.next()) % 10);
    VARIANT args[kMaxArgs];
    Storage store[kMaxArgs];
    for (UINT i = 0; i < count; ++i)
        makeArgument(in, &args[i], &store[i]);

    DISPPARAMS params{count ? args : nullptr, named ? names : nullptr, count, named};
    VARIANT result;
    // Must be initialised, since VariantClear reads its type even if Invoke failed without setting
    // it.
    VariantInit(&result);
    EXCEPINFO info;
    UINT argErr = 0;
    const HRESULT hr = probe->Invoke(id, GUID_NULL, 0, flags, &params, &result, &info, &argErr);
    if (hr == DISP_E_EXCEPTION) {
        SysFreeString(info.bstrSource);
        SysFreeString(info.bstrDescription);
    }
    // With three arguments, indexes 0 to 2 pass and 3 traps; with none, either code traps, as even
    // index 0 is out of range.
    if (FAILED(hr) && hr != DISP_E_EXCEPTION && (hr == DISP_E_TYPEMISMATCH || hr == DISP_E_OVERFLOW) &&
        argErr >= count)
        __builtin_trap(); // a refused argument must be named
    VariantClear(&result);
    for (UINT i = 0; i < count; ++i) {
        // Must come before the argument is cleared, which resets the type tested here.
        if (args[i].vt == (VT_BYREF | VT_VARIANT))
            VariantClear(&store[i].v);
        VariantClear(&args[i]);
        // Clearing a by-reference argument leaves its target alone, so the string is freed here;
        // it is null for other kinds.
        SysFreeString(store[i].text);
    }
    probe->Release();
    return 0;
}
