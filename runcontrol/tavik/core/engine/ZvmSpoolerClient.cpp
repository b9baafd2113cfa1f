// ZvmSpoolerClient.cpp -- the run's base-calling spooler as the out-of-process server: the texts go
// over as BSTR arrays and the server's reference is released with the adapter.
#include <tavikcore/BaseCallSpooler.h>

#include <spooler/Spooler.h>

namespace {

// Owns a one-dimensional BSTR array built from UTF-8 texts.
class TextArray {
public:
    explicit TextArray(const std::vector<std::string>& texts)
        : m_array(SafeArrayCreateVector(VT_BSTR, 0, static_cast<ULONG>(texts.size())))
    {
        for (LONG i = 0; m_array && i < static_cast<LONG>(texts.size()); ++i) {
            com::Bstr text(texts[static_cast<std::size_t>(i)]);
            if (FAILED(SafeArrayPutElement(m_array, &i, text.get())))
                m_failed = true;
        }
    }
    ~TextArray()
    {
        if (m_array)
            SafeArrayDestroy(m_array);
    }
    TextArray(const TextArray&) = delete;
    TextArray& operator=(const TextArray&) = delete;
    SAFEARRAY* get() const { return m_array; }
    bool ok() const { return m_array && !m_failed; }

private:
    SAFEARRAY* m_array;
    bool m_failed = false;
};

class ZvmSpoolerAdapter : public IBaseCallSpooler {
public:
    explicit ZvmSpoolerAdapter(IZvmSpooler* server) : m_server(server) { }
    ~ZvmSpoolerAdapter() override { m_server->Release(); }
    ZvmSpoolerAdapter(const ZvmSpoolerAdapter&) = delete;
    ZvmSpoolerAdapter& operator=(const ZvmSpoolerAdapter&) = delete;

    HRESULT Submit(long count, const std::vector<std::string>& files,
                   const std::vector<std::string>& commands, long reserved, const char* cleanup) override
    {
        TextArray fileArray(files), commandArray(commands);
        if (!fileArray.ok() || !commandArray.ok())
            return E_OUTOFMEMORY;
        // No clean-up line is a null BSTR, as the server reads it.
        com::Bstr cleanupText;
        if (cleanup)
            cleanupText = com::Bstr(cleanup);
        return m_server->SubmitJobs(static_cast<LONG>(count), fileArray.get(), commandArray.get(),
                                    static_cast<LONG>(reserved), cleanupText.get());
    }

private:
    IZvmSpooler* m_server;
};

} // namespace

namespace tavik {

HRESULT CreateZvmSpooler(std::unique_ptr<IBaseCallSpooler>& out)
{
    out.reset();
    IZvmSpooler* server = nullptr;
    const HRESULT hr = spooler::createSpooler(&server);
    if (FAILED(hr))
        return hr;
    if (!server)
        return E_FAIL;
    out = std::make_unique<ZvmSpoolerAdapter>(server);
    return S_OK;
}

} // namespace tavik
