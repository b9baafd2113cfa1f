// RemoteWire.cpp -- encoding and decoding of the remote-control messages, and their transport.
#include <remotelink/RemoteWire.h>

#include <os/SocketIo.h>

namespace remotelink {

namespace {

// Turns requests and replies into flat byte strings and back, and moves them over a stream socket
// with a length in front. Everything is built from 32-bit words with the lowest byte first, texts
// as a length and their bytes, and lists as a count and their items. Nothing on the wire names a
// field, so each decoder must read in exactly the order its encoder writes. Decoders fill a local
// object and hand it over only when the whole body has been used up, so a refused message leaves
// the caller's object as it was.
class Writer {
public:
    void word(std::uint32_t value)
    {
        // Shifting gives the same bytes on any machine: 258 (0x102) is written as 02 01 00 00.
        for (int i = 0; i < 4; ++i)
            m_bytes.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
    }
    void text(const std::string& value)
    {
        word(static_cast<std::uint32_t>(value.size()));
        m_bytes.insert(m_bytes.end(), value.begin(), value.end());
    }
    void texts(const std::vector<std::string>& values)
    {
        word(static_cast<std::uint32_t>(values.size()));
        for (const std::string& value : values)
            text(value);
    }
    // Moves the bytes out, so it is the last call on a writer.
    std::vector<std::uint8_t> take() { return std::move(m_bytes); }

private:
    std::vector<std::uint8_t> m_bytes;
};

// Reads from a view, so the body must outlive the reader. m_at never passes the end of the body,
// which keeps the subtractions of m_at below from wrapping. A failed read may leave the position
// moved or the value half filled, so callers give up at the first false.
class Reader {
public:
    explicit Reader(std::span<const std::uint8_t> body) : m_body(body) { }
    bool word(std::uint32_t* value)
    {
        if (m_body.size() - m_at < 4)
            return false;
        *value = 0;
        for (int i = 0; i < 4; ++i)
            *value |= static_cast<std::uint32_t>(m_body[m_at + i]) << (8 * i);
        m_at += 4;
        return true;
    }
    bool signedWord(std::int32_t* value)
    {
        std::uint32_t raw = 0;
        if (!word(&raw))
            return false;
        *value = static_cast<std::int32_t>(raw);
        return true;
    }
    bool text(std::string* value)
    {
        std::uint32_t length = 0;
        // The length is compared with what is left rather than added to m_at first, so a huge
        // length cannot overflow the sum.
        if (!word(&length) || length > m_body.size() - m_at)
            return false;
        value->assign(m_body.begin() + static_cast<std::ptrdiff_t>(m_at),
                      m_body.begin() + static_cast<std::ptrdiff_t>(m_at + length));
        m_at += length;
        return true;
    }
    bool texts(std::vector<std::string>* values)
    {
        std::uint32_t count = 0;
        // Each text takes at least its length word: a count beyond that cannot be honest.
        if (!word(&count) || count > kMaxStrings || count > (m_body.size() - m_at) / 4)
            return false;
        // Allocated only after the count was checked against the bytes left: 12 bytes allow at
        // most 3 texts.
        values->assign(count, std::string());
        for (std::string& value : *values)
            if (!text(&value))
                return false;
        return true;
    }
    bool atEnd() const { return m_at == m_body.size(); }

private:
    std::span<const std::uint8_t> m_body;
    std::size_t m_at = 0;
};

bool refuse(std::string* error, const char* what)
{
    if (error)
        *error = what;
    return false;
}

} // namespace

// Four words come first, so the text count starts at byte 16 and the first text's length at byte
// 20.
std::vector<std::uint8_t> encodeRequest(const RemoteRequest& request)
{
    Writer w;
    w.word(static_cast<std::uint32_t>(request.kind));
    w.word(static_cast<std::uint32_t>(request.code));
    w.word(static_cast<std::uint32_t>(request.nameCount));
    w.word(static_cast<std::uint32_t>(request.capacity));
    w.texts(request.strings);
    return w.take();
}

// The order is result, returned texts, error text, notice count, then a kind and a text for each
// notice.
std::vector<std::uint8_t> encodeReply(const RemoteReply& reply)
{
    Writer w;
    w.word(static_cast<std::uint32_t>(reply.result));
    w.texts(reply.strings);
    w.text(reply.errorText);
    w.word(static_cast<std::uint32_t>(reply.notices.size()));
    for (const RemoteNotice& notice : reply.notices) {
        w.word(static_cast<std::uint32_t>(notice.kind));
        w.text(notice.text);
    }
    return w.take();
}

bool decodeRequest(std::span<const std::uint8_t> body, RemoteRequest* request, std::string* error)
{
    if (body.size() > kMaxMessage)
        return refuse(error, "request too large");
    Reader r(body);
    RemoteRequest out;
    if (!r.signedWord(&out.kind) || !r.signedWord(&out.code) || !r.signedWord(&out.nameCount) ||
        !r.signedWord(&out.capacity) || !r.texts(&out.strings))
        return refuse(error, "truncated request");
    // CTavikRemoteBase::Serve sizes its slot array by this number, so it is held between 0 and
    // kMaxStrings before the handler sees it. Kind, code and name count pass through unjudged.
    if (out.capacity < 0 || static_cast<std::uint32_t>(out.capacity) > kMaxStrings)
        return refuse(error, "request offers an impossible number of result slots");
    if (!r.atEnd())
        return refuse(error, "bytes after the request");
    *request = std::move(out);
    return true;
}

bool decodeReply(std::span<const std::uint8_t> body, RemoteReply* reply, std::string* error)
{
    if (body.size() > kMaxMessage)
        return refuse(error, "answer too large");
    Reader r(body);
    RemoteReply out;
    std::uint32_t result = 0;
    std::uint32_t notices = 0;
    if (!r.word(&result) || !r.texts(&out.strings) || !r.text(&out.errorText) || !r.word(&notices) ||
        notices > kMaxStrings)
        return refuse(error, "truncated answer");
    out.result = static_cast<HRESULT>(result);
    // The list grows one decoded notice at a time, so a count larger than the body holds ends as a
    // truncated answer.
    for (std::uint32_t i = 0; i < notices; ++i) {
        std::uint32_t kind = 0;
        RemoteNotice notice;
        if (!r.word(&kind) || !r.text(&notice.text))
            return refuse(error, "truncated answer");
        // The cast below would accept any number, so the range is checked first.
        if (kind < 1 || kind > 4)
            return refuse(error, "unknown notice in the answer");
        notice.kind = static_cast<NoticeKind>(kind);
        out.notices.push_back(std::move(notice));
    }
    if (!r.atEnd())
        return refuse(error, "bytes after the answer");
    *reply = std::move(out);
    return true;
}

// Only two-byte sequences can hold the Latin-1 characters from 0x80 up; what has no Latin-1 form
// becomes '?' instead of failing the conversion.
std::string latin1FromUtf8(std::string_view utf8)
{
    std::string out;
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<unsigned char>(utf8[i]);
        if (c < 0x80) {
            out += static_cast<char>(c);
            ++i;
        } else if ((c & 0xE0) == 0xC0 && i + 1 < utf8.size() &&
                   (static_cast<unsigned char>(utf8[i + 1]) & 0xC0) == 0x80) {
            // Five bits come from the lead byte and six from the next: C3 A9 gives 0xC0 | 0x29 =
            // 0xE9, while C4 80 gives 0x100 and so '?'.
            const unsigned value = ((c & 0x1Fu) << 6) | (static_cast<unsigned char>(utf8[i + 1]) & 0x3Fu);
            out += value <= 0xFF ? static_cast<char>(value) : '?';
            i += 2;
        } else {
            // A longer sequence (beyond Latin-1) or a stray byte: one '?' per lead byte.
            out += '?';
            ++i;
            // Skips the continuation bytes, so E2 82 AC ends as one '?' and not three.
            while (i < utf8.size() && (static_cast<unsigned char>(utf8[i]) & 0xC0) == 0x80)
                ++i;
        }
    }
    return out;
}

std::string utf8FromLatin1(std::string_view latin1)
{
    std::string out;
    for (const char ch : latin1) {
        const auto c = static_cast<unsigned char>(ch);
        if (c < 0x80) {
            out += static_cast<char>(c);
        } else {
            // The top two bits go into the lead byte and the low six into the second: E9 becomes
            // C3 A9. Two bytes are enough for any value up to 0xFF.
            out += static_cast<char>(0xC0 | (c >> 6));
            out += static_cast<char>(0x80 | (c & 0x3F));
        }
    }
    return out;
}

// The length sent ahead does not count its own four bytes. An oversized body is refused before
// anything is sent.
bool writeMessage(int fd, std::span<const std::uint8_t> body, std::string* error)
{
    if (body.size() > kMaxMessage)
        return refuse(error, "message too large");
    std::uint8_t length[4];
    for (int i = 0; i < 4; ++i)
        length[i] = static_cast<std::uint8_t>(body.size() >> (8 * i));
    if (!os::sendAll(fd, std::as_bytes(std::span(length))) || !os::sendAll(fd, std::as_bytes(body)))
        return refuse(error, "the connection broke while sending");
    return true;
}

bool readMessage(int fd, std::vector<std::uint8_t>* body, std::string* error)
{
    std::uint8_t length[4];
    if (!os::receiveAll(fd, std::as_writable_bytes(std::span(length))))
        return refuse(error, "the connection broke before a message");
    std::uint32_t size = 0;
    for (int i = 0; i < 4; ++i)
        size |= static_cast<std::uint32_t>(length[i]) << (8 * i);
    // Checked before the buffer is sized, so the peer's number cannot ask for more than
    // kMaxMessage bytes of memory.
    if (size > kMaxMessage)
        return refuse(error, "message too large");
    body->assign(size, 0);
    if (!os::receiveAll(fd, std::as_writable_bytes(std::span(*body))))
        return refuse(error, "the connection broke in the middle of a message");
    return true;
}

} // namespace remotelink
