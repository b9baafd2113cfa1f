// SpoolerProxy.cpp -- the client's stand-in for the spooler: it turns a call into bytes for the
// spooler's process.
#include <spooler/Spooler.h>
#include <spooler/SpoolerServer.h>
#include <spooler/Submission.h>

#include <com/ClassRegistry.h>
#include <com/LocalServer.h>

namespace spooler {

namespace {

// The first `count` texts of a one-dimensional BSTR array, from its lower bound.
bool textsOf(SAFEARRAY* array, LONG count, std::vector<std::string>* out)
{
    // With no jobs the array is not looked at, so a null one is accepted.
    if (count == 0)
        return true;
    VARTYPE vt = VT_EMPTY;
    LONG lower = 0, upper = -1;
    // The size is worked out in 64 bits because the bounds may span more than a LONG holds; bounds
    // 1 to 3 give 3 - 1 + 1 = 3 texts. A longer array is accepted and its tail ignored.
    if (!array || SafeArrayGetDim(array) != 1 || FAILED(SafeArrayGetVartype(array, &vt)) || vt != VT_BSTR ||
        FAILED(SafeArrayGetLBound(array, 1, &lower)) || FAILED(SafeArrayGetUBound(array, 1, &upper)) ||
        std::int64_t(upper) - lower + 1 < count)
        return false;
    for (LONG i = 0; i < count; ++i) {
        const LONG index = lower + i;
        BSTR text = nullptr;
        if (FAILED(SafeArrayGetElement(array, &index, &text)))
            return false;
        out->push_back(com::fromBstr(text));
        // SafeArrayGetElement hands out a copy of the string, which the caller has to free.
        SysFreeString(text);
    }
    return true;
}

class SpoolerProxy final : public com::Object<IZvmSpooler> {
public:
    explicit SpoolerProxy(std::shared_ptr<com::LocalChannel> channel) : m_channel(std::move(channel)) { }

    // Both arrays are read with the same count, so the files and commands pair up by position. The
    // result is the channel's, and a text that Latin-1 cannot hold gives E_INVALIDARG before
    // anything is sent.
    HRESULT SubmitJobs(LONG count, SAFEARRAY* files, SAFEARRAY* commands, LONG reserved,
                       BSTR cleanup) override
    {
        if (count < 0)
            return E_INVALIDARG;
        Submission s;
        s.reserved = reserved;
        if (!textsOf(files, count, &s.files) || !textsOf(commands, count, &s.commands))
            return E_INVALIDARG;
        // A null clean-up stays unset, which the encoding keeps apart from an empty text.
        if (cleanup)
            s.cleanup = com::fromBstr(cleanup);
        std::vector<std::uint8_t> bytes;
        if (!encodeSubmission(s, &bytes, nullptr))
            return E_INVALIDARG;
        return m_channel->call(kSubmitJobsMethod, bytes);
    }

private:
    std::shared_ptr<com::LocalChannel> m_channel;
};

HRESULT makeProxy(std::shared_ptr<com::LocalChannel> channel, void** ppv)
{
    auto* proxy = new (std::nothrow) SpoolerProxy(std::move(channel));
    if (!proxy)
        return E_OUTOFMEMORY;
    // This reference holds the proxy through QueryInterface; after the Release a successful query
    // leaves the caller's own reference, and a failed one leaves none from here.
    proxy->AddRef();
    const HRESULT hr = proxy->QueryInterface(IID_IZvmSpooler, ppv);
    proxy->Release();
    return hr;
}

} // namespace

void registerSpoolerProxy()
{
    com::registerProxy(IID_IZvmSpooler, makeProxy);
}

HRESULT createSpooler(IZvmSpooler** out)
{
    if (!out)
        return E_POINTER;
    // Has to come before CoCreateInstance, so that makeProxy is known when the interface is asked
    // for.
    registerSpoolerProxy();
    return CoCreateInstance(CLSID_ZvmSpooler, nullptr, CLSCTX_LOCAL_SERVER, IID_IZvmSpooler,
                            reinterpret_cast<void**>(out));
}

bool registerSpoolerServer(const std::string& program, std::string* error)
{
    return com::writeLocalServerKeys(CLSID_ZvmSpooler, "ZvmSpooler Class", program, error);
}

bool unregisterSpoolerServer()
{
    return com::removeLocalServerKeys(CLSID_ZvmSpooler);
}

} // namespace spooler
