// FuzzCapscanPacket.cpp -- the intensity reader and the locator fed untrusted response packets.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>

#include "capscan/ZQCapDetectn.h"
#include "capscan/Irsp.h"
#include "capscan/ZQCapReader.h"

namespace {
constexpr int kMaxSamples = capscan::kMinSamples + 128;
// The least status a stroke's line analysis leaves when it fails.
constexpr int kLineFailed = 18996;
} // namespace

// The first byte picks the bank installation; the rest is one packet, repeated as the strokes of
// both directions (the direction byte is flipped every stroke) so that the searches run.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    int installed[6];
    for (int s = 0; s < 6; ++s)
        installed[s] = (data[0] >> s) & 1;
    // One packet buffer for the run, cleared per input.
    static const auto packet = std::make_unique<IRSP_TYPE>();
    std::memset(packet->bytes, 0, sizeof packet->bytes);
    std::memcpy(packet->bytes, data + 1, std::min(size - 1, sizeof packet->bytes));
    // Every step works on the whole line and the background flattening grows with its square: a
    // stroke longer than a few more samples than the least a stroke may hold runs the same code as
    // a short one, only slower. Lengths the reader refuses still go in, to be refused.
    const int length = packet->bytes[capscan::kLengthOffset] | packet->bytes[capscan::kLengthOffset + 1] << 8;
    if (length <= capscan::kMaxDataLength && (length - capscan::kSampleHeader) / 2 > kMaxSamples)
        return 0;
    ZQCapReader reader;
    ZQCapDetectn det;
    const std::uint8_t direction = packet->bytes[74];
    // Sixteen strokes reach the dip searches of the reader; the locator shares their code and
    // gets a few strokes only, to keep a run short.
    // A direction whose line analysis failed (its bank borders, noise or background) fails the
    // same way on every later stroke of the same packet: once both directions of the reader, or of
    // the locator, have, the strokes left to it would only repeat them.
    const auto stuck = [](const auto& analysis) {
        const auto failed = [&](int d) {
            return !analysis.isLocated(d) && analysis.stackedScan(d).getErrorStatus() >= kLineFailed;
        };
        return failed(0) && failed(1);
    };
    bool readerStuck = false, locatorStuck = false;
    for (int k = 0; k < 16; ++k) {
        if (direction == 'F' || direction == 'R')
            packet->bytes[74] = (k % 2) ? 'R' : 'F';
        if (!readerStuck)
            reader.Initiate(*packet, installed, k % 3);
        if (k < 4 && !locatorStuck)
            det.InitiateLoc(*packet, installed, 1);
        readerStuck = k >= 1 && stuck(reader);
        locatorStuck = k >= 1 && stuck(det);
        if (readerStuck && (locatorStuck || k >= 3))
            break;
    }
    std::uint32_t out0[96], out1[96];
    reader.GetIntensity(*packet, out0, out1);
    reader.GetErrorMessage();
    ZQCapLoc loc;
    det.UpdateLoc(*packet, &loc);
    det.alignIRSP(*packet);
    return 0;
}
