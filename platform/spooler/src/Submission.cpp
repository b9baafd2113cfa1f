// Submission.cpp -- a submission to and from its bytes.
#include <spooler/Submission.h>

namespace spooler {

namespace {

// Converts a submission to bytes and back. The layout is the job count, all file texts, all
// command texts, the reserved word, a clean-up flag byte and, if that is 1, the clean-up text.
// Words are four bytes, lowest first, and a text is its length in bytes followed by Latin-1, while
// the strings in memory are UTF-8. Encoding and decoding must keep the same order, and both fill
// *out only on success, so a failed call leaves it as it was.
void putWord(std::vector<std::uint8_t>& out, std::uint32_t value)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(value >> (8 * i)));
}

// Latin-1 is what the client's one-byte texts become; a character it cannot hold is refused rather
// than replaced, since a changed file name or argument would run the wrong job.
bool putText(std::vector<std::uint8_t>& out, const std::string& utf8, const char* field, std::string* error)
{
    std::vector<std::uint8_t> bytes;
    bytes.reserve(utf8.size());
    for (std::size_t i = 0; i < utf8.size();) {
        const auto c = static_cast<std::uint8_t>(utf8[i]);
        if (c < 0x80) {
            bytes.push_back(c);
            ++i;
            continue;
        }
        // The bound on i + 1 comes first, so a lead byte at the very end of the text is refused
        // without reading past it.
        const bool twoBytes = (c & 0xE0) == 0xC0 && i + 1 < utf8.size() &&
                              (static_cast<std::uint8_t>(utf8[i + 1]) & 0xC0) == 0x80;
        // For C3 A9 this gives 0x03 << 6 | 0x29 = 0xE9, one Latin-1 byte.
        const std::uint32_t cp =
            twoBytes ? (c & 0x1Fu) << 6 | (static_cast<std::uint8_t>(utf8[i + 1]) & 0x3Fu) : 0;
        // Below 0x80 is an overlong form, such as C1 81 for 0x41; above 0xFF starts with C4 80,
        // which is 0x100. Longer sequences and stray continuation bytes fail as not twoBytes.
        if (!twoBytes || cp < 0x80 || cp > 0xFF) {
            if (error)
                *error = std::string(field) + " \"" + utf8 + "\": byte " + std::to_string(i) +
                         " starts a character that Latin-1 cannot hold";
            return false;
        }
        bytes.push_back(static_cast<std::uint8_t>(cp));
        i += 2;
    }
    // Written only after the whole text has converted, because the length counts Latin-1 bytes,
    // not UTF-8 ones.
    putWord(out, static_cast<std::uint32_t>(bytes.size()));
    out.insert(out.end(), bytes.begin(), bytes.end());
    return true;
}

// Reads forward through the bytes with m_pos never beyond their end, which keeps left() from
// wrapping below zero. A read that fails records its reason through fail() and returns false, so
// callers can simply stop. The bytes are not copied and must outlive the reader.
class Reader {
public:
    Reader(std::span<const std::uint8_t> bytes, std::string* error) : m_bytes(bytes), m_error(error) { }

    bool word(std::uint32_t* value, const char* field)
    {
        if (!need(4, field))
            return false;
        const std::uint8_t* p = m_bytes.data() + m_pos;
        *value = std::uint32_t(p[0]) | std::uint32_t(p[1]) << 8 | std::uint32_t(p[2]) << 16 |
                 std::uint32_t(p[3]) << 24;
        m_pos += 4;
        return true;
    }
    bool byte(std::uint8_t* value, const char* field)
    {
        if (!need(1, field))
            return false;
        *value = m_bytes[m_pos++];
        return true;
    }
    bool text(std::string* out, const std::string& field)
    {
        std::uint32_t length = 0;
        // The length is checked against the bytes left before anything is reserved or read for it.
        if (!word(&length, field.c_str()) || !need(length, field.c_str()))
            return false;
        out->clear();
        out->reserve(length);
        for (std::uint32_t i = 0; i < length; ++i) {
            const std::uint8_t c = m_bytes[m_pos++];
            if (c < 0x80) {
                out->push_back(static_cast<char>(c));
            } else {
                // A byte from 0x80 up becomes two: E9 gives C0 | 3 = C3 and 80 | 29 = A9. The
                // string may therefore outgrow the reserved length.
                out->push_back(static_cast<char>(0xC0 | c >> 6));
                out->push_back(static_cast<char>(0x80 | (c & 0x3F)));
            }
        }
        return true;
    }
    std::size_t position() const { return m_pos; }
    std::size_t left() const { return m_bytes.size() - m_pos; }
    bool fail(const std::string& what)
    {
        if (m_error)
            *m_error = what;
        return false;
    }

private:
    bool need(std::size_t size, const char* field)
    {
        // Compares with what is left rather than adding size to m_pos, so a huge length cannot
        // overflow the test.
        if (left() >= size)
            return true;
        return fail(std::string(field) + " at byte " + std::to_string(m_pos) + ": needs " +
                    std::to_string(size) + " bytes, " + std::to_string(left()) + " left");
    }

    std::span<const std::uint8_t> m_bytes;
    std::string* m_error;
    std::size_t m_pos = 0;
};

} // namespace

bool encodeSubmission(const Submission& s, std::vector<std::uint8_t>* out, std::string* error)
{
    if (s.files.size() != s.commands.size() || s.files.size() > 0x7FFFFFFF) {
        if (error)
            *error = "the files and the commands differ in number";
        return false;
    }
    std::vector<std::uint8_t> bytes;
    putWord(bytes, static_cast<std::uint32_t>(s.files.size()));
    for (const std::string& f : s.files)
        if (!putText(bytes, f, "file", error))
            return false;
    for (const std::string& c : s.commands)
        if (!putText(bytes, c, "command", error))
            return false;
    putWord(bytes, static_cast<std::uint32_t>(s.reserved));
    // The flag tells no clean-up (0) from an empty one (1, then a length of 0).
    bytes.push_back(s.cleanup ? 1 : 0);
    if (s.cleanup && !putText(bytes, *s.cleanup, "clean-up command", error))
        return false;
    *out = std::move(bytes);
    return true;
}

bool decodeSubmission(std::span<const std::uint8_t> bytes, Submission* out, std::string* error)
{
    Reader r(bytes, error);
    Submission s;
    std::uint32_t count = 0;
    if (!r.word(&count, "job count"))
        return false;
    // Every job carries two texts of at least their 4-byte lengths: a larger count is a lie, and
    // believing it would reserve memory the bytes cannot back.
    if (count > 0x7FFFFFFF || count > r.left() / 8)
        return r.fail("job count " + std::to_string(count) + " at byte 0 cannot fit the " +
                      std::to_string(r.left()) + " bytes after it");
    // The count is bounded by now: with 20 bytes left, for example, at most 20 / 8 = 2 jobs get
    // this far.
    s.files.resize(count);
    s.commands.resize(count);
    for (std::uint32_t i = 0; i < count; ++i)
        if (!r.text(&s.files[i], "file " + std::to_string(i + 1)))
            return false;
    for (std::uint32_t i = 0; i < count; ++i)
        if (!r.text(&s.commands[i], "command " + std::to_string(i + 1)))
            return false;
    std::uint32_t reserved = 0;
    std::uint8_t hasCleanup = 0;
    if (!r.word(&reserved, "reserved") || !r.byte(&hasCleanup, "clean-up flag"))
        return false;
    s.reserved = static_cast<std::int32_t>(reserved);
    // The flag has already been read, so its own place is one byte before position().
    if (hasCleanup > 1)
        return r.fail("clean-up flag at byte " + std::to_string(r.position() - 1) + " is " +
                      std::to_string(hasCleanup) + ", not 0 or 1");
    if (hasCleanup) {
        s.cleanup.emplace();
        if (!r.text(&*s.cleanup, "clean-up command"))
            return false;
    }
    // Leftover bytes refuse the whole submission, so what is accepted has been read to its last
    // byte.
    if (r.left() != 0)
        return r.fail(std::to_string(r.left()) + " bytes after the end at byte " +
                      std::to_string(r.position()));
    *out = std::move(s);
    return true;
}

} // namespace spooler
