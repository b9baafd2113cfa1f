// ScfFormat.cpp -- encoding and checked decoding of SCF files.
#include "ScfFormat.h"

#include <os/ByteOrder.h>

#include <algorithm>
#include <cstdio>

namespace scfserver {

namespace {

// SCF is big-endian throughout.
void put32(std::vector<std::uint8_t>& out, std::size_t at, std::uint32_t v)
{
    os::storeBE32(os::writableBytesOf(out), at, v);
}

std::uint32_t get32(std::span<const std::uint8_t> in, std::size_t at)
{
    return os::loadBE32(os::bytesOf(in), at);
}

// Second-order differences: the first-difference pass applied twice, modulo the sample width.
std::vector<std::uint16_t> delta2(const std::vector<std::uint16_t>& v, std::uint32_t mask)
{
    // Each pass runs from the end down, so d[i - 1] still holds its value from before the pass.
    // With the 16-bit mask, 10, 12, 15, 15 becomes 10, 2, 3, 0 and then 10, 65528, 1, 65533.
    std::vector<std::uint16_t> d = v;
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = d.size(); i-- > 1;)
            d[i] = static_cast<std::uint16_t>((d[i] - d[i - 1]) & mask);
    return d;
}

// Undoes delta2 in place with two running sums. These go upwards, since each step needs the
// restored value before it: 10, 65528, 1, 65533 gives 10, 2, 3, 0 and then 10, 12, 15, 15.
void undelta2(std::vector<std::uint16_t>& d, std::uint32_t mask)
{
    for (int pass = 0; pass < 2; ++pass)
        for (std::size_t i = 1; i < d.size(); ++i)
            d[i] = static_cast<std::uint16_t>((d[i] + d[i - 1]) & mask);
}

// The arguments are passed as unsigned long long, so fmt must use %llu. A format with one
// conversion simply leaves b unused.
std::string format(const char* fmt, unsigned long long a, unsigned long long b = 0)
{
    char text[200];
    std::snprintf(text, sizeof text, fmt, a, b);
    return text;
}

} // namespace

// Reads the leading digits only: "3.00" gives 3 and "2.02" gives 2. With no leading digit the
// result is 0, which selects the layout used below version 3. Four digits cannot overflow an int.
int versionNumber(const std::array<char, 4>& version)
{
    int n = 0;
    bool any = false;
    for (char c : version) {
        if (c < '0' || c > '9')
            break;
        n = n * 10 + (c - '0');
        any = true;
    }
    return any ? n : 0;
}

ScfOffsets layoutOf(const ScfContent& c)
{
    ScfOffsets o;
    // Widened before multiplying, so large counts do not wrap at 32 bits. 1000 two-byte points
    // take 8000 bytes, and 500 bases after them take 6000.
    o.bases = kSamplesOffset + std::uint64_t(c.numSamples) * 4 * c.sampleBytes;
    o.comments = o.bases + std::uint64_t(c.numBases) * 12;
    o.end = o.comments + c.comments.size();
    return o;
}

// Each channel must hold exactly numSamples values and bases at least numBases records, as nothing
// here checks them. The caller also makes sure that the end offset fits 32 bits.
std::vector<std::uint8_t> encodeScf(const ScfContent& c)
{
    const ScfOffsets at = layoutOf(c);
    // Bytes that nothing below sets stay 0.
    std::vector<std::uint8_t> out(static_cast<std::size_t>(at.end), 0);
    out[0] = '.';
    out[1] = 's';
    out[2] = 'c';
    out[3] = 'f';
    put32(out, 4, c.numSamples);
    put32(out, 8, kSamplesOffset);
    put32(out, 12, c.numBases);
    put32(out, 16, c.leftClip);
    put32(out, 20, c.rightClip);
    put32(out, 24, static_cast<std::uint32_t>(at.bases));
    put32(out, 28, static_cast<std::uint32_t>(c.comments.size()));
    put32(out, 32, static_cast<std::uint32_t>(at.comments));
    for (int i = 0; i < 4; ++i)
        out[36 + i] = static_cast<std::uint8_t>(c.version[i]);
    put32(out, 40, c.sampleBytes);
    put32(out, 44, c.codeSet);
    put32(out, 48, 0); // private_size
    put32(out, 52, static_cast<std::uint32_t>(at.comments)); // private_offset

    // The version number switches both sections: from 3 on, samples are stored as differences by
    // channel and bases by column.
    const bool v3 = versionNumber(c.version) >= 3;
    const std::size_t n = c.numSamples;
    const std::uint32_t bytes = c.sampleBytes;
    const std::uint32_t mask = bytes == 1 ? 0xFFu : 0xFFFFu;
    auto putSample = [&](std::size_t pos, std::uint16_t v) {
        if (bytes == 1)
            out[pos] = static_cast<std::uint8_t>(v);
        else
            os::storeBE16(os::writableBytesOf(out), pos, v);
    };
    std::size_t pos = kSamplesOffset;
    if (v3) {
        for (int ch = 0; ch < 4; ++ch)
            for (std::uint16_t v : delta2(c.channels[ch], mask)) {
                putSample(pos, v);
                pos += bytes;
            }
    } else {
        // Below version 3 the values are stored as they are, with A, C, G and T of one point side
        // by side.
        for (std::size_t i = 0; i < n; ++i)
            for (int ch = 0; ch < 4; ++ch) {
                putSample(pos, c.channels[ch][i]);
                pos += bytes;
            }
    }

    pos = static_cast<std::size_t>(at.bases);
    const std::size_t nb = c.numBases;
    // Base fields are stored column by column. With 3 bases the peaks fill bytes 0 to 11 of the
    // section, the four probability columns start at 12, 15, 18 and 21, the letters at 24 and the
    // spare columns at 27, 30 and 33, which ends at 36, or 12 bytes per base.
    if (v3) {
        for (std::size_t i = 0; i < nb; ++i)
            put32(out, pos + 4 * i, static_cast<std::uint32_t>(c.bases[i].peakIndex));
        std::size_t p = pos + 4 * nb;
        for (int k = 0; k < 4; ++k, p += nb)
            for (std::size_t i = 0; i < nb; ++i)
                out[p + i] = c.bases[i].prob[k];
        for (std::size_t i = 0; i < nb; ++i)
            out[p + i] = c.bases[i].base;
        p += nb;
        for (int k = 0; k < 3; ++k, p += nb)
            for (std::size_t i = 0; i < nb; ++i)
                out[p + i] = c.bases[i].spare[k];
    } else {
        // One record of 12 bytes per base: peak at 0, probabilities at 4, letter at 8, spare bytes
        // at 9.
        for (std::size_t i = 0; i < nb; ++i, pos += 12) {
            const ScfBase& b = c.bases[i];
            put32(out, pos, static_cast<std::uint32_t>(b.peakIndex));
            for (int k = 0; k < 4; ++k)
                out[pos + 4 + k] = b.prob[k];
            out[pos + 8] = b.base;
            for (int k = 0; k < 3; ++k)
                out[pos + 9 + k] = b.spare[k];
        }
    }
    std::copy(c.comments.begin(), c.comments.end(), out.begin() + static_cast<std::ptrdiff_t>(at.comments));
    return out;
}

std::vector<std::uint8_t> writtenOver(std::span<const std::uint8_t> old,
                                      std::span<const std::uint8_t> encoded)
{
    std::vector<std::uint8_t> out(old.begin(), old.end());
    // The result never gets shorter than the old file: 900 new bytes over 1000 old ones leave the
    // last 100 in place.
    if (out.size() < encoded.size())
        out.resize(encoded.size(), 0);
    // Header and sections are copied separately, so bytes of the old file from kHeaderSize up to
    // kSamplesOffset survive the edit.
    const std::size_t header = std::min<std::size_t>(kHeaderSize, encoded.size());
    std::copy_n(encoded.begin(), header, out.begin());
    if (encoded.size() > kSamplesOffset)
        std::copy(encoded.begin() + kSamplesOffset, encoded.end(), out.begin() + kSamplesOffset);
    return out;
}

bool decodeScf(std::span<const std::uint8_t> in, ScfContent* out, std::string* error)
{
    // error may be null; the text is then dropped.
    auto fail = [&](std::string text) {
        if (error)
            *error = std::move(text);
        return false;
    };
    // Has to come first, because the header fields are read at fixed positions without further
    // checks.
    if (in.size() < kHeaderSize)
        return fail(format("The file is too short for an SCF header (%llu bytes)", in.size()));
    if (in[0] != '.' || in[1] != 's' || in[2] != 'c' || in[3] != 'f')
        return fail("The file is not an SCF file (no \".scf\" at byte 0)");

    // Filled locally and moved to out at the very end, so a failed decode leaves the caller's
    // content alone.
    ScfContent c;
    c.numSamples = get32(in, 4);
    const std::uint32_t samplesOffset = get32(in, 8);
    c.numBases = get32(in, 12);
    c.leftClip = get32(in, 16);
    c.rightClip = get32(in, 20);
    const std::uint32_t basesOffset = get32(in, 24);
    const std::uint32_t commentsSize = get32(in, 28);
    const std::uint32_t commentsOffset = get32(in, 32);
    for (int i = 0; i < 4; ++i)
        c.version[i] = static_cast<char>(in[36 + i]);
    c.sampleBytes = get32(in, 40);
    c.codeSet = get32(in, 44);

    const std::uint64_t size = in.size();
    // A zero sample size passes only when there are no samples, which is what a trace saved
    // without setting Size contains.
    if (c.sampleBytes != 1 && c.sampleBytes != 2 && !(c.sampleBytes == 0 && c.numSamples == 0))
        return fail(format("sample_size %llu at byte 40 is neither 1 nor 2", c.sampleBytes));
    if (c.sampleBytes == 0)
        c.sampleBytes = 2;
    const std::uint64_t sampleBytes = std::uint64_t(c.numSamples) * 4 * c.sampleBytes;
    // The offset is tested first so that the subtraction cannot wrap. In a 200-byte file, ten
    // two-byte points at offset 128 need 80 bytes but only 72 remain, so they are refused. The
    // sections are found by their header offsets and need not follow each other.
    if (samplesOffset > size || sampleBytes > size - samplesOffset)
        return fail(format("%llu samples at offset %llu (bytes 4 and 8) lie beyond the end of the file",
                           c.numSamples, samplesOffset));
    if (basesOffset > size || std::uint64_t(c.numBases) * 12 > size - basesOffset)
        return fail(format("%llu bases at offset %llu (bytes 12 and 24) lie beyond the end of the file",
                           c.numBases, basesOffset));
    if (commentsOffset > size || commentsSize > size - commentsOffset)
        return fail(format("%llu bytes of comments at offset %llu (bytes 28 and 32) lie beyond the end "
                           "of the file",
                           commentsSize, commentsOffset));

    const bool v3 = versionNumber(c.version) >= 3;
    const std::size_t n = c.numSamples;
    const std::uint32_t bytes = c.sampleBytes;
    const std::uint32_t mask = bytes == 1 ? 0xFFu : 0xFFFFu;
    auto sampleAt = [&](std::size_t pos) -> std::uint16_t {
        return bytes == 1 ? in[pos] : os::loadBE16(os::bytesOf(in), pos);
    };
    // Allocating only after the range checks keeps a huge count in a small file from claiming
    // memory.
    for (auto& ch : c.channels)
        ch.resize(n);
    std::size_t pos = samplesOffset;
    if (v3) {
        for (int ch = 0; ch < 4; ++ch) {
            for (std::size_t i = 0; i < n; ++i, pos += bytes)
                c.channels[ch][i] = sampleAt(pos);
            // Runs once the channel is completely read; each channel's differences start afresh.
            undelta2(c.channels[ch], mask);
        }
    } else {
        for (std::size_t i = 0; i < n; ++i)
            for (int ch = 0; ch < 4; ++ch, pos += bytes)
                c.channels[ch][i] = sampleAt(pos);
    }

    const std::size_t nb = c.numBases;
    c.bases.resize(nb);
    pos = basesOffset;
    // Both branches mirror the base layouts of encodeScf, so a change to one side needs the same
    // change on the other.
    if (v3) {
        for (std::size_t i = 0; i < nb; ++i)
            c.bases[i].peakIndex = static_cast<std::int32_t>(get32(in, pos + 4 * i));
        std::size_t p = pos + 4 * nb;
        for (int k = 0; k < 4; ++k, p += nb)
            for (std::size_t i = 0; i < nb; ++i)
                c.bases[i].prob[k] = in[p + i];
        for (std::size_t i = 0; i < nb; ++i)
            c.bases[i].base = in[p + i];
        p += nb;
        for (int k = 0; k < 3; ++k, p += nb)
            for (std::size_t i = 0; i < nb; ++i)
                c.bases[i].spare[k] = in[p + i];
    } else {
        for (std::size_t i = 0; i < nb; ++i, pos += 12) {
            ScfBase& b = c.bases[i];
            b.peakIndex = static_cast<std::int32_t>(get32(in, pos));
            for (int k = 0; k < 4; ++k)
                b.prob[k] = in[pos + 4 + k];
            b.base = in[pos + 8];
            for (int k = 0; k < 3; ++k)
                b.spare[k] = in[pos + 9 + k];
        }
    }
    // The length comes from the header, so zero bytes within the comments are kept.
    c.comments.assign(reinterpret_cast<const char*>(in.data()) + commentsOffset, commentsSize);
    *out = std::move(c);
    return true;
}

} // namespace scfserver
