// ClassicHeader.cpp -- the classic netCDF header read field by field, big-endian, each count held
// against the bytes that remain before anything is taken from it.
#include "ClassicHeader.h"

#include <optional>

namespace plotkit::cdf {

namespace {

// Checks the structure of a classic netCDF header without keeping any of its contents. A walker
// moves one cursor forward through the bytes. Small readers take words and names, and the list
// walker calls back into a reader for each element. Dimensions have to be walked before variables,
// because a variable's dimension ids are held against the dimension count found earlier. The first
// failure stores its message, and the false it returns passes up through the callers until the
// message is handed back. An empty string means the walk reached its end.
constexpr std::uint32_t kDimensionTag = 0x0A;
constexpr std::uint32_t kVariableTag = 0x0B;
constexpr std::uint32_t kAttributeTag = 0x0C;

// Bytes per value of the classic types: byte, char, short, int, float, double.
std::optional<std::uint64_t> typeSize(std::uint32_t type)
{
    switch (type) {
    case 1:
    case 2:
        return 1;
    case 3:
        return 2;
    case 4:
    case 5:
        return 4;
    case 6:
        return 8;
    default:
        return std::nullopt;
    }
}

// Rounds up to a multiple of four, as names and attribute values fill whole words: 5 gives 8 / 4 *
// 4 = 8, while 8 stays 8. The argument is 64-bit, so a 32-bit length close to its maximum cannot
// wrap to a small number here.
std::uint64_t padded(std::uint64_t n)
{
    return (n + 3) / 4 * 4;
}

class Walker {
public:
    explicit Walker(std::span<const std::uint8_t> bytes) : m_bytes(bytes) { }

    std::string run()
    {
        if (m_bytes.size() < 4 || m_bytes[0] != 'C' || m_bytes[1] != 'D' || m_bytes[2] != 'F')
            return "not a classic netCDF file";
        if (m_bytes[3] != 1 && m_bytes[3] != 2)
            return "netCDF format version " + std::to_string(m_bytes[3]) + " at byte 3 is not read";
        // Has to be set before the lists are walked, since it decides whether a variable's start
        // takes four or eight bytes.
        m_wideOffsets = m_bytes[3] == 2;
        m_at = 4;
        std::uint32_t records = 0;
        // The record count only has to be present; its value is not used further.
        if (!word(records, "record count"))
            return m_error;
        if (!list(kDimensionTag, "dimension", [this] { return dimension(); }) ||
            !list(kAttributeTag, "attribute", [this] { return attribute(); }) ||
            !list(kVariableTag, "variable", [this] { return variable(); }))
            return m_error;
        return {};
    }

private:
    std::span<const std::uint8_t> m_bytes;
    std::uint64_t m_at = 0;
    bool m_wideOffsets = false;
    std::uint64_t m_dimensions = 0;
    std::string m_error;

    // Returns false so that a reader can record the error and leave in one statement.
    bool fail(const std::string& what, std::uint64_t at)
    {
        m_error = what + " at byte " + std::to_string(at);
        return false;
    }

    // Compares with the bytes left rather than adding to the cursor, so a huge n cannot overflow
    // the test. The subtraction relies on the cursor never passing the end, which holds because
    // each advance is checked first.
    bool have(std::uint64_t n, const char* what)
    {
        if (n > m_bytes.size() - m_at)
            return fail(std::string(what) + " runs past the end of the file", m_at);
        return true;
    }

    bool word(std::uint32_t& v, const char* what)
    {
        if (!have(4, what))
            return false;
        // Big-endian: the bytes 00 00 01 02 build up to 1 * 256 + 2 = 258.
        v = 0;
        for (int i = 0; i < 4; ++i)
            v = v << 8 | m_bytes[m_at + static_cast<std::uint64_t>(i)];
        m_at += 4;
        return true;
    }

    // Format version 1 stores a start as one word, version 2 as two with the high word first. High
    // 1 and low 0 give 4294967296; with narrow offsets high stays 0.
    bool offset(std::uint64_t& v, const char* what)
    {
        std::uint32_t high = 0;
        std::uint32_t low = 0;
        if (m_wideOffsets && !word(high, what))
            return false;
        if (!word(low, what))
            return false;
        v = static_cast<std::uint64_t>(high) << 32 | low;
        return true;
    }

    bool name(const char* what)
    {
        std::uint32_t length = 0;
        if (!word(length, what))
            return false;
        if (!have(padded(length), what))
            return false;
        m_at += padded(length);
        return true;
    }

    // A list: zero and zero when absent, else its tag and a count of elements, each of which holds
    // at least one word, so a count beyond the remaining words is refused before it is walked.
    template <class Element>
    bool list(std::uint32_t tag, const char* what, Element element)
    {
        const std::uint64_t start = m_at;
        std::uint32_t found = 0;
        std::uint32_t count = 0;
        if (!word(found, what) || !word(count, what))
            return false;
        if (found == 0 && count == 0)
            return true;
        // A tag of zero with a count above zero also ends here. The right tag with a count of zero
        // passes and walks nothing.
        if (found != tag)
            return fail(std::string(what) + " list has tag " + std::to_string(found), start);
        if (count > (m_bytes.size() - m_at) / 4)
            return fail(std::string(what) + " count " + std::to_string(count) + " exceeds the file",
                        start + 4);
        // Only the dimension list sets this. The attribute lists nested in variables come through
        // here too and must leave the count alone.
        if (tag == kDimensionTag)
            m_dimensions = count;
        for (std::uint32_t i = 0; i < count; ++i)
            if (!element())
                return false;
        return true;
    }

    bool dimension()
    {
        std::uint32_t length = 0;
        return name("dimension") && word(length, "dimension length");
    }

    bool attribute()
    {
        if (!name("attribute"))
            return false;
        const std::uint64_t start = m_at;
        std::uint32_t type = 0;
        std::uint32_t count = 0;
        if (!word(type, "attribute type") || !word(count, "attribute length"))
            return false;
        const std::optional<std::uint64_t> size = typeSize(type);
        if (!size)
            return fail("attribute type " + std::to_string(type), start);
        // The product is formed in 64 bits: at most about 2^32 values of 8 bytes, so it cannot
        // wrap. Three shorts take 6 bytes and are padded to 8.
        const std::uint64_t bytes = padded(count * *size);
        if (bytes > m_bytes.size() - m_at)
            return fail("attribute of " + std::to_string(count) + " values exceeds the file", start + 4);
        m_at += bytes;
        return true;
    }

    bool variable()
    {
        if (!name("variable"))
            return false;
        const std::uint64_t start = m_at;
        std::uint32_t rank = 0;
        if (!word(rank, "variable rank"))
            return false;
        // Each dimension id takes one word, so a rank above the remaining words is refused before
        // the loop starts.
        if (rank > (m_bytes.size() - m_at) / 4)
            return fail("variable rank " + std::to_string(rank) + " exceeds the file", start);
        for (std::uint32_t i = 0; i < rank; ++i) {
            std::uint32_t id = 0;
            if (!word(id, "dimension id"))
                return false;
            // Ids count from zero, so with three dimensions 0 to 2 are valid. The word has already
            // been passed, hence the step back of four to report where it began.
            if (id >= m_dimensions)
                return fail("dimension id " + std::to_string(id) + " is not defined", m_at - 4);
        }
        if (!list(kAttributeTag, "attribute", [this] { return attribute(); }))
            return false;
        const std::uint64_t typeAt = m_at;
        std::uint32_t type = 0;
        std::uint32_t size = 0;
        std::uint64_t begin = 0;
        if (!word(type, "variable type") || !word(size, "variable size") || !offset(begin, "variable start"))
            return false;
        if (!typeSize(type))
            return fail("variable type " + std::to_string(type), typeAt);
        return true;
    }
};

} // namespace

std::string checkClassicHeader(std::span<const std::uint8_t> bytes)
{
    return Walker(bytes).run();
}

} // namespace plotkit::cdf
