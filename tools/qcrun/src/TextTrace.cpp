// TextTrace.cpp -- the plain-text trace and the reference sequence. Fields are read with widths
// and data lines in pieces of fixed length, so no line or word of a hostile file overruns a buffer.
#include <qcrun/Readers.h>

#include "Messages.h"

#include <os/RegularFile.h>
#include <qkcore/LaneOrder.h>

#include <cctype>
#include <cstdio>
#include <cstring>
#include <optional>
#include <string>

namespace qcrun {
namespace {

using detail::say;

/// Text reading in the manner of a C stream: pieces of at most `limit` characters that end after
/// a line end.
class PieceReader {
public:
    explicit PieceReader(std::span<const std::uint8_t> bytes) : m_bytes(bytes) { }

    bool next(std::size_t limit, std::string& piece)
    {
        if (m_at >= m_bytes.size())
            return false;
        piece.clear();
        while (m_at < m_bytes.size() && piece.size() < limit) {
            const char c = static_cast<char>(m_bytes[m_at++]);
            piece.push_back(c);
            if (c == '\n')
                break;
        }
        return true;
    }

    void skipSpace()
    {
        while (m_at < m_bytes.size() && std::isspace(m_bytes[m_at]))
            ++m_at;
    }

    std::size_t& position() { return m_at; }

private:
    std::span<const std::uint8_t> m_bytes;
    std::size_t m_at = 0;
};

constexpr std::size_t kDataLineChars = 127;
constexpr std::size_t kReferencePieceChars = 63;
constexpr std::size_t kReferenceCapacity = 4096;
// The header's words fit in buffers of this size; longer words are cut, never overrun.
constexpr std::size_t kHeaderLineChars = 511;
// A trace is a few megabytes; the bound keeps a file that grows while it is read out of memory.
constexpr std::size_t kLargestTraceFile = std::size_t{256} << 20;

} // namespace

bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    bytes.clear();
    const std::optional<std::string> text = os::readRegularFile(path, kLargestTraceFile);
    if (!text)
        return false;
    bytes.assign(text->begin(), text->end());
    return true;
}

int readTextTrace(std::span<const std::uint8_t> bytes, const ReadContext& ctx, std::string& laneOrder,
                  std::vector<DataRow>& rows)
{
    rows.clear();
    PieceReader reader(bytes);
    // The header's six fields may span lines, as a scanf format would take them; a header longer
    // than one buffer is malformed in any case.
    const std::size_t headLength = std::min(bytes.size(), kHeaderLineChars * 4);
    std::string head(reinterpret_cast<const char*>(bytes.data()), headLength);
    char word[64] = {0};
    char lanes[64] = {0};
    int fluors = 0;
    int scanLines = 0;
    float unusedFloat = 0;
    int unusedInt = 0;
    int consumed = 0;
    const int fields = std::sscanf(head.c_str(), "%63s %63s %d %d %f %d%n", word, lanes, &fluors, &scanLines,
                                   &unusedFloat, &unusedInt, &consumed);
    if (fields != 6 || fluors != 4 || scanLines < 3) {
        say(ctx, "%s: header error: #flds=%d (==6?) #fluor=%d (==4?) #scnl=%d (>=3?)\n", ctx.program.c_str(),
            fields, fluors, scanLines);
        return 1;
    }
    reader.position() = static_cast<std::size_t>(consumed);
    reader.skipSpace();

    if (qkcore::isOneOfEachDye(lanes)) {
        laneOrder.assign(lanes, std::min<std::size_t>(4, std::strlen(lanes)));
        laneOrder += '-';
    } else {
        say(ctx, "%s Warning: bogus header lane order [%s], using [%s]\n", ctx.program.c_str(), lanes,
            kDefaultLaneOrder);
        laneOrder = kDefaultLaneOrder;
    }

    // Rows grow as lines are read: the header's count is a claim, not a size to allocate.
    std::string line;
    for (int i = 0; i < scanLines - 1; ++i) {
        if (!reader.next(kDataLineChars, line))
            break;
        DataRow row;
        if (std::sscanf(line.c_str(), "%f %f %f %f", &row.v[0], &row.v[1], &row.v[2], &row.v[3]) != 4) {
            say(ctx, "%s: error: insufficient data on line %d.\n", ctx.program.c_str(), i + 1);
            rows.clear();
            return 1;
        }
        rows.push_back(row);
    }
    return 0;
}

std::string readReference(std::span<const std::uint8_t> bytes, const ReadContext& ctx)
{
    std::string sequence;
    PieceReader reader(bytes);
    std::string piece;
    std::size_t charsRead = 0;
    while (reader.next(kReferencePieceChars, piece)) {
        // As a C string the piece ends at its first zero byte.
        piece.resize(std::strlen(piece.c_str()));
        charsRead += piece.size();
        if (charsRead > kReferenceCapacity - 1) {
            say(ctx, "%s: [%s] exceeds %d characters. Taking 1st %d.\n", ctx.program.c_str(),
                ctx.path.c_str(), static_cast<int>(kReferenceCapacity), static_cast<int>(kReferenceCapacity));
            break;
        }
        for (const char c : piece)
            if (!std::isspace(static_cast<unsigned char>(c)))
                sequence.push_back(c);
    }
    return sequence;
}

std::optional<std::size_t> referenceFault(std::span<const std::uint8_t> bytes)
{
    bool base = false;
    for (std::size_t at = 0; at < bytes.size(); ++at) {
        const unsigned char c = bytes[at];
        if (std::isspace(c))
            continue;
        if (c < 0x20 || c > 0x7E)
            return at;
        base = base || std::strchr("ACGTNRYKMSWBDHVU", std::toupper(c)) != nullptr;
    }
    if (!base)
        return bytes.size();
    return std::nullopt;
}

} // namespace qcrun
