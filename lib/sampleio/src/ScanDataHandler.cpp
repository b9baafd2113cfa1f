// ScanDataHandler.cpp -- ZQScanDataHandler: turns scan packets into scan records and lines.
#include "ScanDataHandler.h"

#include <sampleio/PacketDetails.h>

#include <os/ByteOrder.h>
#include <pktcodec/Pktcodec.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <new>

namespace sampleio {

namespace {

void putU32(std::byte* p, std::uint32_t v)
{
    os::storeLE32(std::span<std::byte>(p, 4), 0, v);
}

} // namespace

ZQScanDataHandler::ZQScanDataHandler(ValueKind kind, bool for384) : m_kind(kind), m_for384(for384) { }

std::uint16_t ZQScanDataHandler::CopyValue(const std::byte* source) const
{
    const std::span<const std::byte> value(source, 4);
    if (m_kind == ValueKind::Integer)
        return static_cast<std::uint16_t>(os::loadLE32(value) & 0xFFFF);
    const float f = os::loadLEFloat(value);
    // Truncated as a conversion to an integer would; values outside 16 bits (and NaN) are
    // clamped instead of being undefined.
    if (!(f > 0.0f))
        return 0;
    if (f >= 65535.0f)
        return 65535;
    return static_cast<std::uint16_t>(f);
}

std::uint32_t ZQScanDataHandler::ValueBits(std::uint16_t v) const
{
    if (m_kind == ValueKind::Integer)
        return v;
    return std::bit_cast<std::uint32_t>(static_cast<float>(v));
}

bool ZQScanDataHandler::request(std::vector<std::byte>& buffer, std::size_t bytes, CErrorCode& error)
{
    try {
        if (bytes > buffer.size())
            buffer.resize(bytes);
    } catch (const std::bad_alloc&) {
        error.SetError(kErrOutOfMemory);
        return false;
    }
    std::fill(buffer.begin(), buffer.end(), std::byte{0});
    return true;
}

void ZQScanDataHandler::FreeBuffers()
{
    for (auto& b : m_buffers)
        std::vector<std::byte>().swap(b);
    m_scanBytes = 0;
    m_scanLines = 0;
    m_scanOpen = false;
}

bool ZQScanDataHandler::ConvertRaw(CPktcodec& packet, const ZQCapLoc* locations, int halfWidth,
                                   const void* firstValues, const void* otherValues,
                                   const std::vector<bool>& inUse, CErrorCode& error)
{
    CPacketDetails d;
    if (!d.Get(packet)) {
        error.SetError(kErrBadPacketByteCount);
        return false;
    }
    if (!locations && (!firstValues || !otherValues)) {
        error.SetError(kErrNoCapillaryLocations);
        return false;
    }
    const std::size_t caps = inUse.size();
    // Five arrays of 16-bit values, each long enough for every capillary of the run.
    const std::size_t per = std::max<std::size_t>(2u * d.valuesPerChannel, caps);
    std::vector<std::byte>& split = m_buffers[0];
    if (!request(split, 5 * per * 2, error))
        return false;
    auto channelArray = [&](int ch) {
        return reinterpret_cast<std::uint16_t*>(split.data()) + (ch + 1) * per;
    };
    const std::size_t rawValues = std::min<std::size_t>(
        static_cast<std::size_t>(d.valuesPerChannel) * d.packetChannels, CPktcodec::MaxRawValues());
    const int w = std::max(halfWidth, 0);
    for (int ch = d.firstChannel; ch < d.endChannel; ++ch) {
        std::uint16_t* out = channelArray(ch);
        for (std::size_t i = 0; i < caps; ++i) {
            if (!inUse[i])
                continue;
            std::uint16_t value = 0;
            if (!locations) {
                const auto* values =
                    static_cast<const std::byte*>(ch == d.firstChannel ? firstValues : otherValues);
                value = CopyValue(values + 4 * i);
            } else {
                std::uint16_t first = 0, second = 0;
                if (Pktcodec_GetOffsets(locations, static_cast<int>(i), &first, &second)) {
                    const long centre = ch == d.firstChannel ? first : second;
                    // Only samples inside the packet count: a location near the edge, or a
                    // hostile one, never reads outside the raw intensities.
                    // The walk is bounded by the packet, so a wide half width costs no more
                    // than the samples there are.
                    std::uint64_t sum = 0, n = 0;
                    long lo = centre - 2L * w;
                    if (lo < 0)
                        lo += (-lo + 1) / 2 * 2; // first sample at or after 0, same parity
                    const long hi = std::min(centre + 2L * w, static_cast<long>(rawValues) - 1);
                    for (long k = lo; k <= hi; k += 2) {
                        sum += packet.RawIntensity(static_cast<std::size_t>(k));
                        ++n;
                    }
                    value = n ? static_cast<std::uint16_t>(sum / n) : 0;
                }
            }
            out[i] = value; // unused capillaries keep 0 in their slot
        }
    }
    // Write the values back as a normal packet of one value per capillary and channel.
    for (int c = 0; c < d.packetChannels; ++c) {
        const std::uint16_t* in = channelArray(d.firstChannel + c);
        for (std::size_t k = 0; k < caps; ++k)
            packet.SetRawIntensity(k * d.packetChannels + c, in[k]);
    }
    const std::size_t length = (CPktcodec::kDataOffset - CPktcodec::kScanHeaderOffset) +
                               2 * CPktcodec::kCurrentCount + 2 * caps * d.packetChannels;
    if (length <= 0xFFFF && CPktcodec::kScanHeaderOffset + length <= CPktcodec::GetDataPacketSize())
        PktU16Ref(packet.GetDataPacket() + CPktcodec::kLengthOffset) = static_cast<std::uint16_t>(length);
    if (packet.Direction() == 0)
        packet.InvertCapOrder();
    packet.SetCollectTypeNormal();
    packet.NumOfLines() = 1;
    return true;
}

bool ZQScanDataHandler::ConvertPacket(CPktcodec& packet, std::uint32_t lineBase,
                                      const std::vector<bool>& inUse, CErrorCode& error)
{
    CPacketDetails d;
    if (!d.Get(packet)) {
        error.SetError(kErrBadPacketByteCount);
        return false;
    }
    const int caps = static_cast<int>(inUse.size());
    // The line count is one byte in the scan header.
    const int lines = packet.NumOfLines() & 0xFF;
    const std::size_t scanLength = ScanLength(caps);
    std::vector<std::byte>& records = m_buffers[1];
    const auto beginScan = [&] {
        if (!request(records, static_cast<std::size_t>(lines) * scanLength, error))
            return false;
        m_scanBytes = static_cast<std::size_t>(lines) * scanLength;
        m_scanLines = lines;
        m_scanCaps = caps;
        m_scanOpen = true;
        return true;
    };
    if (packet.Direction() == 1) {
        if (!beginScan())
            return false;
    } else {
        packet.InvertCapOrder();
        // The scan begun by the previous packet must be there and of the same shape; otherwise
        // this packet would write into records that were never set up.
        if (d.firstChannel != 0 && (!m_scanOpen || m_scanLines != lines || m_scanCaps != caps)) {
            error.SetError(kErrPacketSequence);
            return false;
        }
        if (d.firstChannel == 0) {
            // A scan carried in one packet: the reverse stroke starts and ends it.
            if (!beginScan())
                return false;
        }
    }
    const bool currentOn = packet.CollectCurrent() == Pktcodec_CollectCurrentOn;
    const std::size_t rawValues = std::min<std::size_t>(
        static_cast<std::size_t>(d.valuesPerChannel) * d.packetChannels, CPktcodec::MaxRawValues());
    for (int j = 0; j < lines; ++j) {
        std::byte* record = records.data() + static_cast<std::size_t>(j) * scanLength;
        putU32(record, lineBase + static_cast<std::uint32_t>(j) + 1);
        record[8] = static_cast<std::byte>(lines);
        // Every line takes its values from the start of the same arrays. A capillary's values
        // sit at its own index whether or not the others are in use, so inverting a reverse
        // stroke's order keeps every value with its capillary.
        for (int i = 0; i < caps; ++i) {
            if (!inUse[static_cast<std::size_t>(i)])
                continue;
            std::byte* lineBytes = record + kScanHeaderSize + kLineSize * static_cast<std::size_t>(i);
            // Every packet sets the current, so the second half of a four-channel scan leaves
            // its own (the later stroke's) reading.
            putU32(lineBytes, currentOn ? ValueBits(packet.DataValue(static_cast<std::size_t>(caps - 1 - i)))
                                        : NoValueBits());
            for (int ch = d.firstChannel; ch < d.endChannel; ++ch) {
                const std::size_t k = static_cast<std::size_t>(i) * d.packetChannels +
                                      static_cast<std::size_t>(ch - d.firstChannel);
                const std::uint16_t v = k < rawValues ? packet.RawIntensity(k) : 0;
                putU32(lineBytes + 4 + 4 * ch, ValueBits(v));
            }
            if (d.endChannel == d.channels && d.channels < 4) {
                putU32(lineBytes + 4 + 4 * d.channels, NoValueBits());
                if (d.channels == 1)
                    putU32(lineBytes + 4 + 4 * 3, NoValueBits());
            }
        }
    }
    if (d.endChannel == d.channels)
        m_scanOpen = false;
    return true;
}

std::span<const std::byte> ZQScanDataHandler::ScanRecords() const
{
    return {m_buffers[1].data(), std::min(m_scanBytes, m_buffers[1].size())};
}

void ZQScanDataHandler::Interleave(const std::byte* const arrays[5], std::byte* out, std::size_t lines)
{
    for (std::size_t k = 0; k < lines; ++k)
        for (int a = 0; a < 5; ++a)
            std::memcpy(out + k * kLineSize + 4 * a, arrays[a] + 4 * k, 4);
}

} // namespace sampleio
