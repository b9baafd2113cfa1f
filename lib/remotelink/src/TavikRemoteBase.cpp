// TavikRemoteBase.cpp -- the remote-control object's notices and the turning of a request into a
// call of its command operation.
#include <remotelink/TavikRemoteBase.h>

#include "RemoteServer.h"

namespace {

// Connects a derived class's command operation to the remote-control socket. IsAttached starts a
// RemoteServer whose handler is Serve, which copies a request's texts into BSTR slots, calls
// ExecuteCommand and gathers result, texts and waiting notices into the reply. Notices may be
// added from other threads, so m_notices is touched only under m_noticeLock.
constexpr HRESULT kInvalidArgument = static_cast<HRESULT>(0x80070057u);

// Latin-1 codes equal the Unicode ones, so each byte widens to one unit. Going through unsigned
// char keeps 0xE9 from turning negative where char is signed.
BSTR bstrFromLatin1(const std::string& text)
{
    std::wstring wide;
    for (const char ch : text)
        wide += static_cast<wchar_t>(static_cast<unsigned char>(ch));
    return SysAllocStringLen(wide.data(), static_cast<std::uint32_t>(wide.size()));
}

// A null slot has length 0 and gives an empty text.
std::string latin1FromBstr(BSTR text)
{
    std::string out;
    const std::uint32_t length = SysStringLen(text);
    for (std::uint32_t i = 0; i < length; ++i) {
        const auto unit = static_cast<std::uint32_t>(text[i]);
        out += unit <= 0xFF ? static_cast<char>(unit) : '?';
    }
    return out;
}

/// The slots handed to the command operation; whatever they hold at the end is freed.
class BstrSlots {
public:
    explicit BstrSlots(std::size_t size) : m_slots(size, nullptr) { }
    ~BstrSlots()
    {
        for (BSTR text : m_slots)
            SysFreeString(text);
    }
    // A copy would free the same strings a second time.
    BstrSlots(const BstrSlots&) = delete;
    BstrSlots& operator=(const BstrSlots&) = delete;
    BSTR* data() { return m_slots.data(); }
    BSTR& operator[](std::size_t i) { return m_slots[i]; }

private:
    std::vector<BSTR> m_slots;
};

} // namespace

CTavikRemoteBase::CTavikRemoteBase() = default;

CTavikRemoteBase::~CTavikRemoteBase()
{
    Detach();
}

int CTavikRemoteBase::IsAttached(std::string& text)
{
    text.clear();
    if (m_server)
        return 1;
    auto server = std::make_unique<remotelink::RemoteServer>(
        [this](const remotelink::RemoteRequest& request) { return Serve(request); });
    if (!server->start(remotelink::tavikSocketPath(), &text))
        return 0;
    // Kept only once start() succeeded, so IsServing stays false after a failure and a later call
    // can try again.
    m_server = std::move(server);
    return 1;
}

void CTavikRemoteBase::Detach()
{
    // Waits for the server's thread to end, so it must not be called from ExecuteCommand on that
    // thread.
    m_server.reset();
}

void CTavikRemoteBase::AddNotice(remotelink::NoticeKind kind, const std::string& text)
{
    const std::lock_guard lock(m_noticeLock);
    m_notices.push_back({kind, text});
}

void CTavikRemoteBase::DropNotices()
{
    const std::lock_guard lock(m_noticeLock);
    m_notices.clear();
}

void CTavikRemoteBase::CommandSuccessful()
{
    AddNotice(remotelink::NoticeKind::CommandSuccessful, {});
}

void CTavikRemoteBase::FatalError(const std::string& text)
{
    AddNotice(remotelink::NoticeKind::FatalError, text);
}

void CTavikRemoteBase::Warning(const std::string& text)
{
    AddNotice(remotelink::NoticeKind::Warning, text);
}

void CTavikRemoteBase::UserInterventionError(const std::string& text)
{
    AddNotice(remotelink::NoticeKind::UserInterventionError, text);
}

remotelink::RemoteReply CTavikRemoteBase::Serve(const remotelink::RemoteRequest& request)
{
    remotelink::RemoteReply reply;
    const std::size_t passed = request.strings.size();
    // Two texts with capacity 1 give two slots; a negative capacity counts as 0.
    const std::size_t slotCount = std::max(passed, static_cast<std::size_t>(std::max(request.capacity, 0)));
    BstrSlots slots(slotCount);
    for (std::size_t i = 0; i < passed; ++i) {
        slots[i] = bstrFromLatin1(request.strings[i]);
        if (!slots[i]) {
            reply.result = kInvalidArgument;
            reply.errorText = "Out of memory";
            return reply;
        }
    }
    int kind = request.kind;
    int command[2] = {request.code, request.nameCount};
    int count = static_cast<int>(passed);
    // Cleared so that a refusal without a text does not show an earlier command's.
    m_csErrorText.clear();
    reply.result = ExecuteCommand(nullptr, &kind, command, static_cast<int>(slotCount), &count, slots.data());
    // The operation's count is clamped to the slots: 5 with two slots returns 2, and -1 returns
    // none.
    const std::size_t returned = std::min(slotCount, static_cast<std::size_t>(std::max(count, 0)));
    for (std::size_t i = 0; i < returned; ++i)
        reply.strings.push_back(latin1FromBstr(slots[i]));
    if (reply.result < 0)
        reply.errorText = remotelink::latin1FromUtf8(m_csErrorText);
    // Locked only after ExecuteCommand has returned, because the operation may itself add or drop
    // notices and the mutex is not recursive. Copying and clearing under one lock means no notice
    // is lost in between.
    const std::lock_guard lock(m_noticeLock);
    for (remotelink::RemoteNotice& notice : m_notices)
        reply.notices.push_back({notice.kind, remotelink::latin1FromUtf8(notice.text)});
    m_notices.clear();
    return reply;
}
