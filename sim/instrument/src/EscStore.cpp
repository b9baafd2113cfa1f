// EscStore.cpp -- file transfer on the scan controller's side.
#include "EscStore.h"

#include <algorithm>
#include <cctype>
#include <cerrno>

#include <os/ByteOrder.h>
#include <os/TextCase.h>

namespace siminstrument::esc {

namespace {

constexpr std::uint8_t kOpenWrite = 1, kOpenRead = 2, kWrite = 3, kRead = 4, kClose = 5, kCommand = 7;
// The closing zero is not counted: 79 characters pass, 80 are refused.
constexpr std::size_t kMaxName = 79;

} // namespace

void Store::put(std::string_view name, std::string_view text)
{
    auto& f = m_files[os::lowerAscii(name)];
    f.resize(text.size());
    std::transform(text.begin(), text.end(), f.begin(), [](char c) { return static_cast<std::byte>(c); });
}

// Hands out a copy, so later writes do not reach the caller. An empty file gives an empty vector,
// an unknown name nullopt.
std::optional<std::vector<std::byte>> Store::file(std::string_view name) const
{
    const auto it = m_files.find(os::lowerAscii(name));
    if (it == m_files.end())
        return std::nullopt;
    return it->second;
}

// The answer starts as a zeroed header and takes over the subcommand and handle; each case then
// adds its result or leaves through fail.
Store::Reply Store::handle(std::span<const std::byte> body)
{
    Reply reply;
    reply.body.assign(kBodyHeader, std::byte{0});
    // Returns a copy of the reply as filled so far, so anything the answer needs must be set
    // before the call.
    auto fail = [&](int error) {
        reply.body[1] = std::byte{1};
        os::storeLE16(reply.body, 6, static_cast<std::uint16_t>(static_cast<std::int16_t>(error)));
        return reply;
    };
    // This must precede every field read. The answer to such a short body keeps subcommand and
    // handle at zero.
    if (body.size() < kBodyHeader)
        return fail(EINVAL);
    const auto op = std::to_integer<std::uint8_t>(body[0]);
    reply.body[0] = body[0];
    const std::uint16_t handle = os::loadLE16(body, 2);
    os::storeLE16(reply.body, 2, handle);
    const std::size_t sent = os::loadLE16(body, 8);
    const std::size_t asked = os::loadLE16(body, 10);
    // The subtraction cannot wrap, as the body holds at least the header here. A 20-byte body may
    // claim at most 8 bytes sent.
    if (sent > body.size() - kBodyHeader || sent > kBlock)
        return fail(EINVAL);
    const std::span<const std::byte> data = body.subspan(kBodyHeader, sent);

    // A name or command line must end within the bytes sent.
    auto text = [&]() -> std::optional<std::string> {
        // The zero counts as sent: "init.scl" needs a count of at least 9.
        const auto end = std::find(data.begin(), data.end(), std::byte{0});
        if (end == data.end())
            return std::nullopt;
        std::string t;
        for (auto it = data.begin(); it != end; ++it)
            t.push_back(std::to_integer<char>(*it));
        return t;
    };

    switch (op) {
    case kOpenWrite:
    case kOpenRead: {
        const auto name = text();
        if (!name || name->empty() || name->size() > kMaxName)
            return fail(EINVAL);
        const std::string key = os::lowerAscii(*name);
        if (op == kOpenRead && !m_files.count(key))
            return fail(ENOENT);
        // Creates the file or empties the old one. Writes only append, so the content is built up
        // from the blocks that follow.
        if (op == kOpenWrite)
            m_files[key].clear();
        if (m_open.size() >= 16)
            return fail(EMFILE);
        // Handle 0 is never given out, and the 16-bit counter may wrap onto handles still open.
        // With at most 15 in use here, the search ends.
        while (m_open.count(m_nextHandle) || m_nextHandle == 0)
            ++m_nextHandle;
        // The handle keeps the file's key, and each read or write looks the file up again.
        m_open[m_nextHandle] = Open{key, op == kOpenWrite, 0};
        os::storeLE16(reply.body, 2, m_nextHandle++);
        return reply;
    }
    case kWrite: {
        const auto it = m_open.find(handle);
        if (it == m_open.end() || !it->second.writing)
            return fail(EBADF);
        auto& f = m_files[it->second.name];
        // A block that would pass the limit is refused whole; nothing of it is appended.
        if (f.size() + sent > kMaxFile)
            return fail(ENOSPC);
        f.insert(f.end(), data.begin(), data.end());
        return reply;
    }
    case kRead: {
        const auto it = m_open.find(handle);
        if (it == m_open.end() || it->second.writing)
            return fail(EBADF);
        const auto& f = m_files[it->second.name];
        // With 512 asked each time, a 1300-byte file comes back as 512, 512, 276 and then 0 bytes.
        // The zero count, without an error, marks the end.
        const std::size_t n = std::min({asked, kBlock, f.size() - std::min(f.size(), it->second.position)});
        reply.body.insert(reply.body.end(), f.begin() + static_cast<std::ptrdiff_t>(it->second.position),
                          f.begin() + static_cast<std::ptrdiff_t>(it->second.position + n));
        it->second.position += n;
        os::storeLE16(reply.body, 10, static_cast<std::uint16_t>(n));
        return reply;
    }
    case kClose:
        // Closing drops only the handle, not the file; a second close of the same handle fails.
        if (!m_open.erase(handle))
            return fail(EBADF);
        return reply;
    case kCommand: {
        const auto line = text();
        std::string out;
        if (line && os::lowerAscii(*line) == "dir") {
            // The map's order sorts the rows by lower-case name.
            for (const auto& [name, bytes] : m_files)
                out += name + "\t" + std::to_string(bytes.size()) + "\r\n";
        } else {
            reply.systemError = true;
            return fail(ENOENT);
        }
        for (char c : out)
            reply.body.push_back(static_cast<std::byte>(c));
        // The count includes this zero: the single row "init.scl", tab, "9" and line end is 12
        // characters and is returned as 13.
        reply.body.push_back(std::byte{0});
        os::storeLE16(reply.body, 10, static_cast<std::uint16_t>(reply.body.size() - kBodyHeader));
        return reply;
    }
    default:
        return fail(EINVAL);
    }
}

} // namespace siminstrument::esc
