// Dispatch.cpp -- late-bound calls over a type record: names to ids, argument checking and
// conversion, the call, out-values and failures handed back; the type information object.
#include <com/Dispatch.h>

#include <com/ErrorInfo.h>

#include <cmath>
#include <cwctype>
#include <new>

namespace com {

namespace {

// Serves late-bound calls from a TypeRecord, a table of members with ids, kinds, parameters and a
// call function. A caller first turns names into ids with dispatchGetIDsOfNames, then passes an id
// to dispatchInvoke, which picks the member, matches arguments to parameters, converts them into
// an Arguments object and runs the member's call. Temporaries live in that object until results
// are handed to the caller, and whatever is left is released with it. TypeInfo answers questions
// about names from the same record, so both views agree.
bool sameName(const std::string& name, const OLECHAR* given)
{
    if (!given)
        return false;
    std::size_t i = 0;
    // Compares without regard to case, one character at a time. The cast through unsigned char
    // keeps bytes from 0x80 up from reaching towlower as negative values.
    for (; i < name.size() && given[i]; ++i)
        if (std::towlower(static_cast<wint_t>(static_cast<unsigned char>(name[i]))) !=
            std::towlower(static_cast<wint_t>(given[i])))
            return false;
    // Both names must end together: "Foo" against "FooBar" leaves the loop at i = 3 with given[3]
    // still set, so a mere prefix does not match.
    return i == name.size() && given[i] == 0;
}

// The arguments of one call, in parameter order, as the member expects them; owns what it converted.
class Arguments {
public:
    // All three vectors have one entry per parameter and are never resized, so pointers from an
    // argument into its temporary stay valid during the call.
    explicit Arguments(std::size_t count) : m_args(count), m_temps(count), m_writeBack(count, nullptr) { }
    ~Arguments()
    {
        // Frees converted strings and results nobody took over. Entries already handed over were
        // reset to empty, so they are not freed twice.
        for (VARIANT& v : m_temps)
            VariantClear(&v);
    }
    // A copy would clear the same temporaries a second time, and its arguments would still point
    // into the original's storage.
    Arguments(const Arguments&) = delete;
    Arguments& operator=(const Arguments&) = delete;

    VARIANT* data() { return m_args.data(); }
    VARIANT& arg(std::size_t i) { return m_args[i]; }
    VARIANT& temp(std::size_t i) { return m_temps[i]; }
    /// After the call, the temporary of parameter i goes back into the caller's VARIANT.
    void writeBackTo(std::size_t i, VARIANT* target) { m_writeBack[i] = target; }
    void writeBack()
    {
        for (std::size_t i = 0; i < m_args.size(); ++i)
            if (m_writeBack[i]) {
                // Releases the caller's old value first, since the assignment below overwrites it
                // without freeing anything.
                VariantClear(m_writeBack[i]);
                *m_writeBack[i] = m_temps[i]; // hands the value over
                // Init rather than Clear: the caller's VARIANT now owns the value, and clearing
                // here would free it under the caller.
                VariantInit(&m_temps[i]);
            }
    }

private:
    // Holds borrowed values and pointers, so it is never cleared; ownership sits in m_temps.
    std::vector<VARIANT> m_args;
    std::vector<VARIANT> m_temps;
    std::vector<VARIANT*> m_writeBack;
};

// An integer-valued argument: false (type mismatch) for types that are not numbers and for fractions.
bool integerValue(const VARIANT& v, long long* out)
{
    switch (v.vt) {
    case VT_I1:
        *out = v.cVal;
        return true;
    case VT_UI1:
        *out = v.bVal;
        return true;
    case VT_I2:
        *out = v.iVal;
        return true;
    case VT_UI2:
        *out = v.uiVal;
        return true;
    case VT_I4:
        *out = v.lVal;
        return true;
    case VT_UI4:
        *out = v.ulVal;
        return true;
    case VT_BOOL:
        *out = v.boolVal;
        return true;
    case VT_R4:
    case VT_R8: {
        // Floating values count only when whole: 2.0 gives 2, while 2.5, infinities and NaN are a
        // type mismatch. The magnitude test comes first so that the later cast to long long cannot
        // overflow.
        const double d = v.vt == VT_R4 ? v.fltVal : v.dblVal;
        // Far beyond every parameter's range, so the range check refuses it as an overflow.
        if (std::isfinite(d) && std::fabs(d) > 1e12) {
            *out = d < 0 ? -(1LL << 40) : (1LL << 40);
            return true;
        }
        if (!std::isfinite(d) || d != std::trunc(d))
            return false;
        *out = static_cast<long long>(d);
        return true;
    }
    default:
        return false;
    }
}

// The value of a by-reference scalar, so that it converts as the value would.
bool dereferenced(const VARIANT& v, VARIANT* out)
{
    VariantInit(out);
    if (!(v.vt & VT_BYREF))
        return false;
    const VARTYPE base = v.vt & ~VT_BYREF;
    // One test serves every type, as all the pointer members share the union's storage.
    if (!v.plVal)
        return false;
    switch (base) {
    case VT_I1:
        out->cVal = *v.pcVal;
        break;
    case VT_UI1:
        out->bVal = *v.pbVal;
        break;
    case VT_I2:
        out->iVal = *v.piVal;
        break;
    case VT_I4:
        out->lVal = *v.plVal;
        break;
    case VT_BSTR:
        out->bstrVal = *v.pbstrVal; // borrowed
        break;
    case VT_VARIANT:
        *out = *v.pvarVal; // borrowed
        // Only one level is followed: a VARIANT that itself holds a reference is refused.
        return !(out->vt & VT_BYREF);
    default:
        return false;
    }
    // Set last, so a refused scalar leaves out empty.
    out->vt = base;
    return true;
}

// Converts a value to a by-value parameter type into slot; the slot borrows a BSTR.
HRESULT convert(const VARIANT& given, VARTYPE type, VARIANT* slot)
{
    // A shallow copy that is never cleared, so any string in it still belongs to the caller.
    VARIANT value = given;
    if (given.vt & VT_BYREF)
        if (!dereferenced(given, &value))
            return DISP_E_TYPEMISMATCH;
    VariantInit(slot);
    // The type is set before the value is checked, so a failed conversion leaves a slot with a
    // type but no valid value; convertReference resets its temporary for that reason.
    slot->vt = type;
    if (type == VT_BSTR) {
        // Strings and numbers are never converted into each other; a string parameter takes only a
        // BSTR.
        if (value.vt != VT_BSTR)
            return DISP_E_TYPEMISMATCH;
        slot->bstrVal = value.bstrVal;
        return S_OK;
    }
    long long n = 0;
    if (!integerValue(value, &n))
        return DISP_E_TYPEMISMATCH;
    switch (type) {
    // The accepted range joins the signed and unsigned readings: 200 and -56 both pass and store
    // the same byte.
    case VT_I1:
        // Character parameters carry sample and probability bytes: either reading of a byte is taken.
        if (n < -128 || n > 255)
            return DISP_E_OVERFLOW;
        slot->cVal = static_cast<char>(n);
        return S_OK;
    case VT_UI1:
        if (n < 0 || n > 255)
            return DISP_E_OVERFLOW;
        slot->bVal = static_cast<BYTE>(n);
        return S_OK;
    case VT_I2:
        if (n < -32768 || n > 32767)
            return DISP_E_OVERFLOW;
        slot->iVal = static_cast<SHORT>(n);
        return S_OK;
    case VT_I4:
        if (n < -2147483648LL || n > 2147483647LL)
            return DISP_E_OVERFLOW;
        slot->lVal = static_cast<LONG>(n);
        return S_OK;
    default:
        // Parameter types without a case above end here even when the argument is a whole number;
        // VT_BOOL and VT_R8 are accepted as arguments but not as by-value parameter types.
        return DISP_E_BADVARTYPE;
    }
}

// Points slot (VT_BYREF | base) at storage for a by-reference parameter.
HRESULT convertReference(Arguments& a, std::size_t i, const ParamRecord& p, VARIANT& given)
{
    const VARTYPE base = p.type & ~VT_BYREF;
    VARIANT& slot = a.arg(i);
    VariantInit(&slot);
    slot.vt = p.type;
    // A VARIANT parameter needs no conversion: the member gets the caller's own VARIANT, either
    // the one referred to or, for input only, the argument itself.
    if (base == VT_VARIANT) {
        if (given.vt == (VT_BYREF | VT_VARIANT)) {
            if (!given.pvarVal)
                return DISP_E_TYPEMISMATCH;
            slot.pvarVal = given.pvarVal;
        } else if (p.out) {
            return DISP_E_TYPEMISMATCH; // a value cannot receive a result
        } else {
            slot.pvarVal = &given;
        }
        return S_OK;
    }
    // With an exact type match the member works directly on the caller's storage, so no temporary
    // or write-back is needed.
    if (given.vt == p.type) { // the caller's own storage of the exact type
        if (!given.plVal)
            return DISP_E_TYPEMISMATCH;
        slot.plVal = given.plVal; // every pointer member shares this storage
        return S_OK;
    }
    // What remains needs a temporary. For a VT_BYREF | VT_I4 out parameter given a reference to a
    // VARIANT holding VT_I2 7, the temporary becomes VT_I4 7, the member changes that, and
    // writeBack then replaces the caller's VARIANT, which ends up as VT_I4.
    VARIANT* target = nullptr;
    VARIANT source = given;
    if (given.vt == (VT_BYREF | VT_VARIANT)) {
        if (!given.pvarVal || (given.pvarVal->vt & VT_BYREF))
            return DISP_E_TYPEMISMATCH;
        target = given.pvarVal;
        source = *given.pvarVal;
    } else if (p.out) {
        // A plain value has nowhere to put a result, so it is accepted only for input.
        return DISP_E_TYPEMISMATCH;
    }
    VARIANT& temp = a.temp(i);
    // An empty VARIANT is a normal way to receive a result. It has nothing to convert, so the
    // temporary just takes the expected type.
    if (p.out && source.vt == VT_EMPTY) {
        VariantInit(&temp);
        temp.vt = base;
    } else {
        if (HRESULT hr = convert(source, base, &temp); FAILED(hr)) {
            // Makes the half-filled temporary empty again, so the Arguments destructor does not
            // try to free a string it does not own.
            VariantInit(&temp);
            return hr;
        }
        if (base == VT_BSTR) { // the temporary owns its copy, as the member may replace it
            temp.bstrVal = SysAllocStringLen(temp.bstrVal, SysStringLen(temp.bstrVal));
            if (source.bstrVal && !temp.bstrVal)
                return E_OUTOFMEMORY;
        }
    }
    slot.plVal = &temp.lVal; // the union's storage, whatever the member
    // Input-only references skip this, so the caller's VARIANT keeps its original type and value.
    if (target && p.out)
        a.writeBackTo(i, target);
    return S_OK;
}

// Builds the exception record from the failure code and the thread's error object. GetErrorInfo
// empties the slot, so the text can be fetched only once; without an error object just scode is
// filled in.
void fillException(HRESULT hr, EXCEPINFO* info)
{
    *info = EXCEPINFO();
    info->scode = hr;
    IErrorInfo* error = nullptr;
    if (GetErrorInfo(0, &error) == S_OK && error) {
        error->GetSource(&info->bstrSource);
        error->GetDescription(&info->bstrDescription);
        error->Release();
    }
}

// Describes a type from its record alone. Name lookup is shared with dispatchGetIDsOfNames, so ids
// obtained here are the ones dispatchInvoke accepts.
class TypeInfo final : public Object<ITypeInfo> {
public:
    explicit TypeInfo(const TypeRecord& record) : m_record(record) { }
    HRESULT GetIDsOfNames(LPOLESTR* names, UINT count, MEMBERID* ids) override
    {
        return dispatchGetIDsOfNames(m_record, GUID_NULL, names, count, ids);
    }
    HRESULT GetNames(MEMBERID id, BSTR* names, UINT maxNames, UINT* count) override
    {
        if (!names || !count)
            return E_POINTER;
        *count = 0;
        const MemberRecord* m = nullptr;
        for (const MemberRecord& candidate : m_record.members)
            if (candidate.id == id) {
                m = &candidate;
                break;
            }
        if (!m)
            return TYPE_E_ELEMENTNOTFOUND;
        // The member's own name comes first, then its parameters until maxNames is reached. The
        // returned value and a property setter's parameters are left out, and count tells how many
        // strings the caller must free.
        if (maxNames > 0)
            names[(*count)++] = toBstr(m->name);
        for (const ParamRecord& p : m->params)
            if (*count < maxNames && !p.retval && m->kind != MemberKind::PropertyPut)
                names[(*count)++] = toBstr(p.name);
        return S_OK;
    }
    HRESULT GetDocumentation(MEMBERID id, BSTR* name, BSTR* doc, DWORD* helpContext, BSTR* helpFile) override
    {
        std::string n = m_record.name, d = m_record.description;
        // MEMBERID_NIL asks about the type itself. A member has a name but no description here, so
        // its doc comes back null.
        if (id != MEMBERID_NIL) {
            const MemberRecord* m = nullptr;
            for (const MemberRecord& candidate : m_record.members)
                if (candidate.id == id)
                    m = &candidate;
            if (!m)
                return TYPE_E_ELEMENTNOTFOUND;
            n = m->name;
            d.clear();
        }
        if (name)
            *name = toBstr(n);
        if (doc)
            *doc = d.empty() ? nullptr : toBstr(d);
        if (helpContext)
            *helpContext = 0;
        if (helpFile)
            *helpFile = nullptr;
        return S_OK;
    }
    const TypeRecord& record() override { return m_record; }

private:
    // Only a reference: the record must outlive every TypeInfo made from it.
    const TypeRecord& m_record;
};

} // namespace

// The kind is part of the key because a property's getter and setter can share one id. The result
// points into members and is null when nothing matches.
const MemberRecord* TypeRecord::find(DISPID id, MemberKind kind) const
{
    for (const MemberRecord& m : members)
        if (m.id == id && m.kind == kind)
            return &m;
    return nullptr;
}

namespace detail {

// Builds a member from its parameter types, with names as an optional extra: a third parameter
// without a given name becomes "arg2".
MemberRecord makeMember(DISPID id, const char* name, MemberKind kind, std::initializer_list<ParamName> names,
                        const VARTYPE* types, std::size_t count, DispatchCall call)
{
    MemberRecord m;
    m.id = id;
    m.name = name;
    m.kind = kind;
    m.call = call;
    const std::vector<ParamName> given(names);
    for (std::size_t i = 0; i < count; ++i) {
        ParamRecord p;
        p.name = i < given.size() ? given[i].name : "arg" + std::to_string(i);
        p.type = types[i];
        // A getter's parameters are all marked out, but only its last one is the returned value,
        // which callers do not pass and dispatchInvoke supplies itself.
        p.out = (i < given.size() && given[i].out) || kind == MemberKind::PropertyGet;
        p.retval = kind == MemberKind::PropertyGet && i + 1 == count;
        m.params.push_back(std::move(p));
    }
    return m;
}

} // namespace detail

// Only index 0 exists. The caller receives one reference and must release it.
HRESULT dispatchGetTypeInfo(const TypeRecord& record, UINT index, ITypeInfo** info)
{
    if (!info)
        return E_POINTER;
    *info = nullptr;
    if (index != 0)
        return DISP_E_BADINDEX;
    auto* object = new (std::nothrow) TypeInfo(record);
    if (!object)
        return E_OUTOFMEMORY;
    object->AddRef();
    *info = object;
    return S_OK;
}

// The first name is looked up as a member and the others as that member's parameters, whose ids
// are their positions: naming the third parameter yields 2, the form dispatchInvoke expects in
// rgdispidNamedArgs.
HRESULT dispatchGetIDsOfNames(const TypeRecord& record, REFIID riid, LPOLESTR* names, UINT count, DISPID* ids)
{
    if (!(riid == GUID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (count == 0)
        return S_OK;
    if (!names || !ids)
        return E_POINTER;
    // Filled in beforehand, so after a partial failure the caller can tell which names were not
    // found.
    for (UINT i = 0; i < count; ++i)
        ids[i] = DISPID_UNKNOWN;
    const MemberRecord* member = nullptr;
    for (const MemberRecord& m : record.members)
        if (sameName(m.name, names[0])) {
            member = &m;
            break;
        }
    if (!member)
        return DISP_E_UNKNOWNNAME;
    ids[0] = member->id;
    bool allFound = true;
    for (UINT i = 1; i < count; ++i) {
        for (std::size_t k = 0; k < member->params.size(); ++k)
            if (!member->params[k].retval && sameName(member->params[k].name, names[i]))
                ids[i] = static_cast<DISPID>(k);
        allFound = allFound && ids[i] != DISPID_UNKNOWN;
    }
    return allFound ? S_OK : DISP_E_UNKNOWNNAME;
}

// Runs in fixed stages: choose the member, map arguments to parameters, convert, call, hand back.
// Any failure before the call returns without running the member.
HRESULT dispatchInvoke(const TypeRecord& record, IDispatch* self, DISPID id, REFIID riid, WORD flags,
                       DISPPARAMS* params, VARIANT* result, EXCEPINFO* excepInfo, UINT* argErr)
{
    if (!(riid == GUID_NULL))
        return DISP_E_UNKNOWNINTERFACE;
    if (!params || (params->cArgs && !params->rgvarg) || params->cNamedArgs > params->cArgs ||
        (params->cNamedArgs && !params->rgdispidNamedArgs))
        return E_INVALIDARG;
    const MemberRecord* member = nullptr;
    // Flags may be combined; a method is tried first, then a getter, then a setter.
    if (flags & DISPATCH_METHOD)
        member = record.find(id, MemberKind::Method);
    if (!member && (flags & DISPATCH_PROPERTYGET))
        member = record.find(id, MemberKind::PropertyGet);
    if (!member && (flags & (DISPATCH_PROPERTYPUT | DISPATCH_PROPERTYPUTREF)))
        member = record.find(id, MemberKind::PropertyPut);
    if (!member)
        return DISP_E_MEMBERNOTFOUND;

    const std::size_t n = member->params.size();
    std::size_t given = 0; // parameters the caller supplies (all but a returned value)
    for (const ParamRecord& p : member->params)
        given += p.retval ? 0 : 1;
    // No parameter is optional. With the duplicate check below, this exact count ensures every
    // supplied parameter gets a source.
    if (params->cArgs != given)
        return DISP_E_BADPARAMCOUNT;

    // Which argument (index in rgvarg) feeds each parameter.
    std::vector<long> source(n, -1);
    const UINT named = params->cNamedArgs;
    for (UINT k = 0; k < named; ++k) {
        DISPID p = params->rgdispidNamedArgs[k];
        // DISPID_PROPERTYPUT stands for the new value, which is the setter's last parameter.
        if (p == DISPID_PROPERTYPUT && member->kind == MemberKind::PropertyPut)
            p = static_cast<DISPID>(n - 1);
        // Refuses ids out of range, the returned value and a parameter named twice.
        if (p < 0 || static_cast<std::size_t>(p) >= n || member->params[static_cast<std::size_t>(p)].retval ||
            source[static_cast<std::size_t>(p)] >= 0) {
            if (argErr)
                *argErr = k;
            return DISP_E_PARAMNOTFOUND;
        }
        source[static_cast<std::size_t>(p)] = static_cast<long>(k);
    }
    std::size_t next = 0; // positional arguments fill the parameters not named, in order
    // rgvarg holds named arguments first and positional ones in reverse. With three arguments, one
    // of them naming parameter 1, rgvarg[0] feeds parameter 1, rgvarg[2] parameter 0 and rgvarg[1]
    // parameter 2.
    for (UINT k = params->cArgs; k-- > named;) {
        while (next < n && (source[next] >= 0 || member->params[next].retval))
            ++next;
        if (next == n)
            return DISP_E_BADPARAMCOUNT;
        source[next++] = static_cast<long>(k);
    }

    Arguments args(n);
    for (std::size_t i = 0; i < n; ++i) {
        const ParamRecord& p = member->params[i];
        HRESULT hr = S_OK;
        if (p.retval) {
            // The returned value gets a temporary of the base type, and the member receives a
            // pointer to it.
            VariantInit(&args.temp(i));
            args.temp(i).vt = p.type & ~VT_BYREF;
            args.arg(i).vt = p.type;
            args.arg(i).plVal = &args.temp(i).lVal;
        } else {
            VARIANT& value = params->rgvarg[source[i]];
            hr = (p.type & VT_BYREF) ? convertReference(args, i, p, value)
                                     : convert(value, p.type, &args.arg(i));
        }
        if (FAILED(hr)) {
            // Reports the position in rgvarg, not the parameter number, since the two orders
            // differ.
            if (argErr)
                *argErr = static_cast<UINT>(source[i]);
            return hr;
        }
    }

    const HRESULT hr = member->call(self, args.data());
    // On failure nothing is written back or returned; the temporaries are freed with args.
    if (FAILED(hr)) {
        if (!excepInfo)
            return hr;
        fillException(hr, excepInfo);
        return DISP_E_EXCEPTION;
    }
    args.writeBack();
    // Without a result pointer the returned value stays in its temporary and is freed there.
    if (result) {
        VariantInit(result);
        for (std::size_t i = 0; i < n; ++i)
            if (member->params[i].retval) {
                *result = args.temp(i); // hands the value over
                VariantInit(&args.temp(i));
            }
    }
    return hr;
}

} // namespace com
