// SampleTrace.cpp -- ESD and RSD sample data files: scan lines from offset 0 and the standard
// header in the last bytes. The counts and offsets the header holds are checked against the file.
#include <qcrun/Readers.h>

#include "Messages.h"

#include <qkcore/LaneOrder.h>

#include <sampleio/CapFileInfo.h>
#include <sampleio/SampleFileFormat.h>
#include <xhdr/xhdr.h>

#include <cstring>

namespace qcrun {
namespace {

using detail::say;

std::uint32_t le32(std::span<const std::uint8_t> b, std::size_t at)
{
    return std::uint32_t{b[at]} | std::uint32_t{b[at + 1]} << 8 | std::uint32_t{b[at + 2]} << 16 |
           std::uint32_t{b[at + 3]} << 24;
}

/// The extended header's bytes, or empty when the header names none or one outside the file.
std::span<const std::uint8_t> extendedHeader(std::span<const std::uint8_t> file)
{
    if (file.size() < capfile::kSize)
        return {};
    const auto record = file.subspan(file.size() - capfile::kSize);
    // The offset counts back from the end of the file, past the standard header.
    const std::uint32_t offset = le32(record, capfile::kExtHeaderOffset);
    const std::uint32_t length = le32(record, capfile::kExtHeaderLength);
    if (offset < capfile::kSize || offset > file.size() || length > offset - capfile::kSize)
        return {};
    return file.subspan(file.size() - offset, length);
}

} // namespace

int readSampleTrace(std::span<const std::uint8_t> bytes, InputKind kind, const ReadContext& ctx,
                    std::string& laneOrder, std::vector<DataRow>& rows)
{
    rows.clear();
    if (bytes.size() < capfile::kSize) {
        say(ctx, "%s: failed to read data from %s\n", ctx.program.c_str(), ctx.path.c_str());
        return 1;
    }
    const auto record = bytes.subspan(bytes.size() - capfile::kSize);
    if (laneOrder.empty()) {
        char dyes[4];
        for (std::size_t i = 0; i < 4; ++i)
            dyes[i] = static_cast<char>(record[capfile::kBaseOrder + i * capfile::kBaseOrderLen]);
        if (qkcore::isOneOfEachDye(std::string_view(dyes, 4))) {
            laneOrder.assign(dyes, 4);
            laneOrder += '-';
        } else {
            say(ctx, "%s ESD file wo lane order; default is [%s]\n", ctx.program.c_str(), kDefaultLaneOrder);
            laneOrder = kDefaultLaneOrder;
        }
    }

    const std::size_t roomForLines = bytes.size() - capfile::kSize;
    std::size_t lines = 0;
    if (kind == InputKind::rsd) {
        // A file cut short (a copy that stopped) ends in scan data, not in its standard header:
        // its checksum, the last word, is what tells, as every other sample reader finds.
        if (!VerifySampleChecksum(bytes)) {
            say(ctx, "%s: failed to read data from %s\n", ctx.program.c_str(), ctx.path.c_str());
            return 1;
        }
        const auto count = static_cast<std::int32_t>(le32(record, capfile::kNumLines));
        if (count <= 0 || static_cast<std::uint64_t>(count) * kScanLineSize > roomForLines) {
            say(ctx, "%s: failed to read data from %s\n", ctx.program.c_str(), ctx.path.c_str());
            return 1;
        }
        lines = static_cast<std::size_t>(count);
    } else {
        // Scan lines end where the extended header begins, not at the standard header.
        const std::uint32_t offset = le32(record, capfile::kExtHeaderOffset);
        const std::size_t end =
            offset >= capfile::kSize && offset <= bytes.size() ? bytes.size() - offset : roomForLines;
        lines = end / kScanLineSize;
        if (lines == 0) {
            say(ctx, "%s: failed to read data from %s\n", ctx.program.c_str(), ctx.path.c_str());
            return 1;
        }
    }
    rows.resize(lines);
    for (std::size_t i = 0; i < lines; ++i)
        for (std::size_t c = 0; c < 4; ++c)
            rows[i].v[c] =
                static_cast<float>(static_cast<std::int32_t>(le32(bytes, i * kScanLineSize + 4 * (c + 1))));
    return 0;
}

std::string sampleCalledBases(std::span<const std::uint8_t> bytes)
{
    const auto header = extendedHeader(bytes);
    if (header.empty())
        return {};
    const std::uint8_t* begin = header.data();
    const std::uint8_t* end = header.data() + header.size();
    xhdr_item count;
    if (xhdr_find_length("BASES CALLED", begin, &count, end) == 0 || count.type != XHDR_SHORT ||
        count.count == 0)
        return {};
    const auto n = static_cast<std::int16_t>(count.data[0] | count.data[1] << 8);
    if (n == 0)
        return {};
    xhdr_item sequence;
    if (xhdr_find_length("SEQUENCE", begin, &sequence, end) == 0 || sequence.type != XHDR_ASCII)
        return {};
    // Never more than the stored text holds, whatever the count claims.
    const std::size_t held = strnlen(reinterpret_cast<const char*>(sequence.data), sequence.count);
    const std::size_t want = n < 0 ? 0 : static_cast<std::size_t>(n);
    return std::string(reinterpret_cast<const char*>(sequence.data), std::min(held, want));
}

} // namespace qcrun
