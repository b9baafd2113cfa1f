// MaximumIntensity.cpp -- ZQMaximumIntensity: the largest channel value per scan and capillary.
#include "MaximumIntensity.h"

#include "LineSplitter.h"

#include <bit>
#include <new>

namespace sampleio {

// Finds, for each scan and capillary, the largest of four channel values, and keeps the results in
// a buffer that the object reuses from call to call.
bool ZQMaximumIntensity::Compute(const std::byte* records, std::size_t scans, std::size_t scanLength,
                                 int capillaries, const ZQCapFileInfo* headers, bool floats,
                                 std::uint32_t noValueBits, CErrorCode& error)
{
    const std::size_t caps = capillaries > 0 ? static_cast<std::size_t>(capillaries) : 0;
    try {
        // The extra element makes even a request without scans or capillaries allocate storage;
        // the resize below drops it from the size but not from the capacity.
        m_values.assign(scans * caps + 1, 0);
    } catch (const std::bad_alloc&) {
        error.SetError(kErrOutOfMemory);
        return false;
    }
    m_values.resize(scans * caps);
    for (std::size_t s = 0; s < scans; ++s) {
        for (std::size_t i = 0; i < caps; ++i) {
            std::uint32_t best = noValueBits;
            const bool inUse = !headers || headers[i].capUsage == kCapInUse;
            // With a scanLength of 100, scan 1 and capillary 2 start at 100 + 12 + 40 = 152;
            // channel 1 is at 156, because the line's first four bytes are skipped.
            const std::byte* line = records + s * scanLength + 12 + 20 * i;
            for (int c = 1; inUse && c <= 4; ++c) {
                const std::uint32_t v = LoadLe32(line + 4 * c);
                if (v == noValueBits)
                    continue;
                // The first real value replaces the marker without a comparison, as the marker's
                // bits could otherwise win as a number.
                if (best == noValueBits)
                    best = v;
                else if (floats ? std::bit_cast<float>(v) > std::bit_cast<float>(best) : v > best)
                    best = v;
            }
            m_values[s * caps + i] = best;
        }
    }
    return true;
}

} // namespace sampleio
