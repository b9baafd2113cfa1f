// EscScanPacket.cpp -- fills a scan packet from the capillary content and the focus model.
#include "EscScanPacket.h"

#include <capscan/ZQDelayCorrectn.h>

#include <algorithm>
#include <cmath>

#include <os/ByteOrder.h>
#include <pktcodec/PacketHeader.h>
#include <pktcodec/Pktcodec.h>
#include <pktcodec/ScanFields.h>
#include <qksynth/SynthTrace.h>

#include "siminstrument/StrokeGenerator.h"

namespace siminstrument::esc {

namespace {

// The node state bytes in the packet's byte order (32..39, then 68), by node index.
constexpr std::size_t kNodeSlots[9] = {2, 4, 0, 1, 5, 7, 6, 3, 8};
// A pair packet holds two values per capillary, then one found flag per capillary.
constexpr std::size_t kFoundFlagsValue = 2 * kCapillaries;
// A capillary carries about 8 uA; the currents are counted in 0.13098039 uA.
constexpr double kCurrentCounts = 61.0;

} // namespace

std::array<int, 2> strokeChannels(bool reverse, int channels)
{
    if (reverse && channels > 2)
        return {2, 3};
    return {0, 1};
}

std::vector<std::byte> makeScanPacket(const StrokeSpec& spec, const CapillaryContent& content)
{
    const bool reverse = spec.number % 2 == 1;
    const int line = static_cast<int>(spec.number / 2);
    const auto channels = strokeChannels(reverse, spec.channels);
    // Every draw of the stroke comes from its own seed, so a stroke depends on its number only.
    qksynth::SynthRandom rng((static_cast<std::uint64_t>(spec.seed) << 32) ^
                             (spec.number * 0x9E3779B97F4A7C15ull));

    std::array<std::array<double, kCapillaries>, 2> heights{};
    for (int cap = 0; cap < kCapillaries; ++cap) {
        const double factor = spec.detectFailed ? 0.0 : content.focusFactor(cap, spec.focus);
        // A reverse stroke reads capillary cap later than the forward stroke of its line, by the
        // fraction of a line the host's delay correction takes back out (scan-rate code 0).
        const double late =
            reverse ? capscan::capillaryDelay(capscan::delayValueOf(0), kCapillaries - 1 - cap) : 0.0;
        for (int k = 0; k < 2; ++k) {
            if (spec.focusScan) {
                heights[k][cap] = CapillaryContent::kBrightness * factor;
                continue;
            }
            const double now = content.height(cap, channels[k], line);
            const double next = content.height(cap, channels[k], line + 1);
            heights[k][cap] = (now + (next - now) * late) * factor;
        }
    }

    const bool pairs = spec.dataType == 0;
    const std::size_t values = pairs ? kFoundFlagsValue + kCapillaries : std::size_t{kRawPixels} * kChannels;
    const std::size_t end = CPktcodec::kRawOffset + 2 * values;
    std::vector<std::byte> p(end);
    os::storeLE32(p, pktcodec::hdr::kMagic, pktcodec::kPacketMagic);
    p[pktcodec::hdr::kCmd] = std::byte{0x80};
    p[pktcodec::hdr::kStat] = std::byte{0x80};
    os::storeLE16(p, pktcodec::hdr::kCnt, static_cast<std::uint16_t>(end - pktcodec::kHeaderSize));
    const int missing = static_cast<int>(std::count(spec.found.begin(), spec.found.end(), false));
    pktcodec::ScanFields fields;
    fields.type = CPktcodec::kScanDataType;
    fields.length = static_cast<std::uint16_t>(end - CPktcodec::kScanHeaderOffset);
    fields.packetNumber = static_cast<std::uint16_t>(spec.number);
    fields.detectError = static_cast<std::uint16_t>(missing);
    fields.templateStatus = missing > 0 ? 1 : 0;
    fields.direction = static_cast<std::uint8_t>(reverse ? 'R' : 'F');
    fields.method = spec.dataType;
    fields.caps = kCapillaries;
    fields.lines = 1;
    fields.channels = static_cast<std::uint8_t>(spec.channels);
    fields.packetChannels = 2;
    fields.collectCurrent = spec.current;
    pktcodec::encodeScanFields(p, fields);
    if (spec.current) {
        for (int cap = 0; cap < kCapillaries; ++cap) {
            const double counts = kCurrentCounts + 2.0 * rng.normal();
            pktcodec::encodeCurrent(p, static_cast<std::size_t>(kCapillaries - 1 - cap),
                                    static_cast<std::uint16_t>(std::clamp(std::lround(counts), 0L, 65535L)));
        }
    }

    if (pairs) {
        for (int i = 0; i < kCapillaries; ++i) {
            const int cap = reverse ? kCapillaries - 1 - i : i;
            for (int k = 0; k < 2; ++k) {
                const double v = spec.found[cap] ? heights[k][cap] + rng.normal() : 0.0;
                pktcodec::encodeRawValue(p, 2 * static_cast<std::size_t>(i) + static_cast<std::size_t>(k),
                                         static_cast<std::uint16_t>(std::clamp(std::lround(v), 0L, 65535L)));
            }
            pktcodec::encodeRawValue(p, kFoundFlagsValue + static_cast<std::size_t>(i),
                                     spec.found[cap] ? 1 : 0);
        }
    } else {
        StrokeConfig config;
        config.seed = static_cast<std::uint32_t>(rng.next());
        config.pixels = kRawPixels;
        // The stage starts every stroke at the same pixel, and a capillary's light stays inside the
        // host's reading window (a quarter pitch of deviation). The host's windows are set once per
        // scan and moved only by the drift it finds at the bank edges, a stroke later: a whole-pixel
        // jitter of every stroke, or the tails of a wider image reaching into the neighbours'
        // windows, made the readings differ from the capillary's own light by a few percent.
        config.maxJitter = 0;
        config.capillaryWidth = 0.25;
        config.intensity = heights;
        StrokeGenerator generator(config);
        const Stroke stroke = generator.make(reverse ? 'R' : 'F', line, 0);
        for (std::size_t i = 0; i < stroke.samples.size(); ++i)
            pktcodec::encodeRawValue(p, i, stroke.samples[i]);
    }
    stampScanPacket(p, spec);
    return p;
}

void stampScanPacket(std::vector<std::byte>& p, const StrokeSpec& spec)
{
    os::storeLE32(p, pktcodec::hdr::kHost, spec.host);
    pktcodec::ScanFields fields = pktcodec::decodeScanFields(p);
    fields.status = spec.status;
    for (std::size_t node = 0; node < 9; ++node)
        fields.nodeStates[kNodeSlots[node]] = spec.nodeBytes[node];
    fields.fifo = spec.fifoState;
    fields.queued = spec.queued;
    pktcodec::encodeScanFields(p, fields);
    pktcodec::sealPacket(p);
}

bool sameStroke(const StrokeSpec& a, const StrokeSpec& b)
{
    return a.seed == b.seed && a.number == b.number && a.dataType == b.dataType && a.channels == b.channels &&
           a.current == b.current && a.focus == b.focus && a.focusScan == b.focusScan && a.found == b.found &&
           a.detectFailed == b.detectFailed;
}

} // namespace siminstrument::esc
