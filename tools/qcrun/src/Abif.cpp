// Abif.cpp -- the checker's ABIF reader. Every count, offset and size comes from the file, so each
// is checked against the bytes held before it is used.
#include <qcrun/Abif.h>

#include "Messages.h"

#include <algorithm>

namespace qcrun {
namespace {

using detail::say;

// Does no bounds check, so callers must already know that four bytes are held from `at`. Each byte
// is widened to 32 unsigned bits before its shift, so a top byte of 0x80 or more never reaches a
// sign bit. Bytes 00 00 01 2C give 300.
std::uint32_t be32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t{b[at]} << 24 | std::uint32_t{b[at + 1]} << 16 | std::uint32_t{b[at + 2]} << 8 |
           b[at + 3];
}

std::uint16_t be16(std::span<const std::uint8_t> b, std::size_t at)
{
    return static_cast<std::uint16_t>(b[at] << 8 | b[at + 1]);
}

constexpr std::size_t kEntrySize = 28;

/// The bytes of an item's data: inside the entry when they fit in four, else at its offset. Empty
/// optional-like result (false) when the wanted bytes do not lie within the file.
bool itemBytes(std::span<const std::uint8_t> file, const AbifEntry& e, std::size_t skip, std::size_t want,
               std::span<const std::uint8_t>& out)
{
    if (e.dataSize <= 4) {
        // dataSize picks the place, but the caller's `want` picks the amount, and the two can
        // disagree: three samples want 6 bytes, so a dataSize of 4 fails here instead of reading
        // past the four inline bytes.
        if (skip + want > 4)
            return false;
        out = std::span<const std::uint8_t>(e.inlineData).subspan(skip, want);
        return true;
    }
    // The sum is 64 bits wide so that an offset near 4 GiB plus `skip` cannot wrap. Testing `at`
    // first keeps the subtraction that follows from going below zero.
    const std::uint64_t at = std::uint64_t{e.dataWord} + skip;
    if (at > file.size() || want > file.size() - at)
        return false;
    out = file.subspan(static_cast<std::size_t>(at), want);
    return true;
}

// Counts how many of the wanted bytes the file does hold, for the failure message only: 20 bytes
// wanted at offset 90 of a 100-byte file give 10.
std::size_t available(std::span<const std::uint8_t> file, const AbifEntry& e, std::size_t skip,
                      std::size_t want)
{
    const std::uint64_t at = std::uint64_t{e.dataWord} + skip;
    return at >= file.size() ? 0 : static_cast<std::size_t>(std::min<std::uint64_t>(want, file.size() - at));
}

// Takes the length from elementCount, not dataSize, and sizes `out` only after itemBytes has found
// the bytes, so a huge count in a small file allocates nothing. On failure `out` keeps what it
// held.
bool readSamples(std::span<const std::uint8_t> file, const ReadContext& ctx, const AbifEntry& e,
                 std::vector<std::int16_t>& out)
{
    if (e.elementCount <= 0)
        return false;
    const std::size_t want = static_cast<std::size_t>(e.elementCount) * 2;
    std::span<const std::uint8_t> raw;
    if (!itemBytes(file, e, 0, want, raw)) {
        say(ctx, "failed to read all %d bytes @ line(%ld)\n", static_cast<int>(want), 74L);
        return false;
    }
    out.resize(static_cast<std::size_t>(e.elementCount));
    for (std::size_t i = 0; i < out.size(); ++i)
        out[i] = static_cast<std::int16_t>(be16(raw, 2 * i));
    return true;
}

} // namespace

// Loads the whole directory first, then passes over it once per group of items: strings, matrices,
// samples with CAGT, and stored bases. Only a directory fault returns false; a bad item leaves its
// field as it was, so callers must check the fields they need.
bool parseAbif(std::span<const std::uint8_t> bytes, const ReadContext& ctx, AbifFile& file)
{
    file = AbifFile{};
    if (bytes.size() < 22) {
        say(ctx, "can't read the #headers in %s\n", ctx.path.c_str());
        return false;
    }
    const std::size_t count = be16(bytes, 20);
    if (bytes.size() < 30) {
        say(ctx, "can't read 1st header offset in %s\n", ctx.path.c_str());
        return false;
    }
    const std::uint32_t dirOffset = be32(bytes, 26);
    if (dirOffset > bytes.size()) {
        say(ctx, "can't lseek to %d in %s\n", static_cast<int>(dirOffset), ctx.path.c_str());
        return false;
    }
    // The claimed count is capped by the entries that fit in the remaining bytes, so it cannot
    // force a needless allocation.
    file.directory.reserve(std::min(count, (bytes.size() - dirOffset) / kEntrySize));
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = dirOffset + i * kEntrySize;
        if (at + kEntrySize > bytes.size()) {
            say(ctx, "Failed to read header %d from %s\n", static_cast<int>(i), ctx.path.c_str());
            return false;
        }
        AbifEntry e;
        e.name.assign(reinterpret_cast<const char*>(&bytes[at]), 4);
        e.number = static_cast<std::int32_t>(be32(bytes, at + 4));
        e.elementType = static_cast<std::int16_t>(be16(bytes, at + 8));
        e.elementSize = static_cast<std::int16_t>(be16(bytes, at + 10));
        e.elementCount = static_cast<std::int32_t>(be32(bytes, at + 12));
        e.dataSize = static_cast<std::int32_t>(be32(bytes, at + 16));
        e.dataWord = be32(bytes, at + 20);
        std::copy_n(&bytes[at + 20], 4, e.inlineData.begin());
        file.directory.push_back(std::move(e));
    }

    for (const AbifEntry& e : file.directory) {
        if ((e.elementType != 18 && e.elementType != 2) || e.dataSize == 0)
            continue;
        // The break ends this pass alone: strings already gathered stay, and the matrix, sample
        // and base passes still run.
        if (e.dataSize < 0) {
            say(ctx, "%s: read %d of %d bytes @ seek=%ld, srcln#=%ld\n", e.name.c_str(), 0, e.dataSize,
                static_cast<long>(e.dataWord), 224L);
            break;
        }
        // A Pascal string's first byte is its length, which the text does not need.
        const std::size_t skip = e.elementType == 18 ? 1 : 0;
        const std::size_t want = static_cast<std::size_t>(e.dataSize) - skip;
        std::span<const std::uint8_t> raw;
        if (!itemBytes(bytes, e, skip, want, raw)) {
            say(ctx, "%s: read %d of %d bytes @ seek=%ld, srcln#=%ld\n", e.name.c_str(),
                static_cast<int>(e.dataSize <= 4 ? 0 : available(bytes, e, skip, want)),
                static_cast<int>(want), static_cast<long>(e.dataWord) + static_cast<long>(skip), 224L);
            break;
        }
        std::string text(raw.begin(), raw.end());
        // With no NUL in the text, find gives npos and the minimum keeps all of it.
        text.resize(std::min(text.size(), text.find('\0')));
        file.strings.emplace_back(e.name, std::move(text));
    }

    for (const AbifEntry& e : file.directory) {
        if (e.name != "MTRX")
            continue;
        // A limit of 32 bytes, sixteen 16-bit values, keeps the row index k / 8 within 0 to 3. The
        // first MTRX entry to fail a test ends the pass, so later ones are not read.
        if (e.elementType != 4 || (e.number != 1 && e.number != 2) || e.dataSize < 0 || e.dataSize > 32)
            break;
        std::span<const std::uint8_t> raw;
        if (!itemBytes(bytes, e, 0, static_cast<std::size_t>(e.dataSize), raw)) {
            say(ctx, "failed to read all %d bytes @ line(%ld)\n", e.dataSize, 306L);
            break;
        }
        auto& table = file.mtrx[static_cast<std::size_t>(e.number - 1)];
        // Values fill the table row by row: k = 10 lands in row 1, column 1, and a stored 850
        // becomes 0.85. An odd last byte is dropped.
        for (std::size_t k = 0; k + 1 < raw.size(); k += 2)
            table[k / 8][(k / 2) % 4] = static_cast<std::int16_t>(be16(raw, k)) * 0.001;
    }

    // A channel that fails does not stop the pass. Of two entries with the same name and number,
    // the later readable one wins.
    for (const AbifEntry& e : file.directory) {
        if (e.name == "DATA" && e.elementType == 4 &&
            ((e.number >= 1 && e.number <= 4) || (e.number >= 9 && e.number <= 12)))
            readSamples(bytes, ctx, e, file.data[static_cast<std::size_t>(e.number - 1)]);
        else if (e.name == "PLOC" && e.elementType == 4 && (e.number == 1 || e.number == 2))
            readSamples(bytes, ctx, e, file.ploc[static_cast<std::size_t>(e.number - 1)]);
        else if (e.name == "CAGT" && e.elementType == 10)
            file.cagt = e.dataWord;
    }
    for (const AbifEntry& e : file.directory) {
        if (e.name != "PBAS" || e.elementType != 2 || (e.number != 1 && e.number != 2) || e.elementCount <= 0)
            continue;
        std::span<const std::uint8_t> raw;
        if (!itemBytes(bytes, e, 0, static_cast<std::size_t>(e.elementCount), raw)) {
            say(ctx, "failed to read all %d bytes @ line(%ld)\n", e.elementCount, 102L);
            continue;
        }
        file.pbas[static_cast<std::size_t>(e.number - 1)].assign(raw.begin(), raw.end());
    }
    return true;
}

int readAbifTrace(std::span<const std::uint8_t> bytes, const ReadContext& ctx, std::string& laneOrder,
                  std::vector<DataRow>& rows)
{
    rows.clear();
    AbifFile file;
    if (!parseAbif(bytes, ctx, file)) {
        say(ctx, "%s: failed to read data from %s\n", ctx.program.c_str(), ctx.path.c_str());
        return 1;
    }
    // The channels are read separately, so a short one cuts every row rather than being read past.
    std::size_t n = file.data[0].size();
    // A channel that is missing or unreadable has size 0 and so fails the whole trace; sizes 5000,
    // 5000, 4998 and 5000 give 4998 rows.
    for (std::size_t c = 1; c < 4; ++c)
        n = std::min(n, file.data[c].size());
    if (n == 0) {
        say(ctx, "%s: failed to read data from %s\n", ctx.program.c_str(), ctx.path.c_str());
        return 1;
    }
    rows.resize(n);
    for (std::size_t i = 0; i < n; ++i)
        for (std::size_t c = 0; c < 4; ++c)
            rows[i].v[c] = file.data[c][i];
    // A lane order given by the caller is kept as it is. Otherwise the first FWO_ text is used:
    // "GATC" becomes "GATC-", and a file without one gives just "-".
    if (laneOrder.empty()) {
        const auto fwo = std::find_if(file.strings.begin(), file.strings.end(),
                                      [](const auto& s) { return s.first == "FWO_"; });
        if (fwo != file.strings.end())
            laneOrder = fwo->second.substr(0, 4);
        laneOrder += '-';
    }
    return 0;
}

// Parses the file anew and needs no samples, so it can return bases from a file that readAbifTrace
// refuses.
std::string abifCalledBases(std::span<const std::uint8_t> bytes, const ReadContext& ctx)
{
    AbifFile file;
    if (!parseAbif(bytes, ctx, file))
        return {};
    return file.pbas[0];
}

} // namespace qcrun
