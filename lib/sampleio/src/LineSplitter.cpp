// LineSplitter.cpp -- ZQLineSplitter: scan lines split into a current array and four channel arrays.
#include "LineSplitter.h"

#include <new>

namespace sampleio {

ZQLineSplitter::ZQLineSplitter()
{
    // Never empty, so the pointers handed out point at a readable value even after a read of
    // no lines (a channel count looks at the first value).
    m_buffer.assign(5, 0);
    for (int a = 0; a < 5; ++a)
        m_arrays[a] = m_buffer.data() + a;
}

bool ZQLineSplitter::Split(const std::byte* source, std::size_t stride, std::size_t count,
                           std::uint32_t noValueBits, CErrorCode& error)
{
    const std::size_t per = count > 0 ? count : 1;
    try {
        m_buffer.assign(5 * per, 0);
    } catch (const std::bad_alloc&) {
        error.SetError(kErrOutOfMemory);
        return false;
    }
    for (int a = 0; a < 5; ++a)
        m_arrays[a] = m_buffer.data() + a * per;
    m_count = count;
    for (std::size_t k = 0; k < count; ++k) {
        const std::byte* line = source + k * stride;
        const std::uint32_t current = LoadLe32(line);
        m_arrays[0][k] = current == noValueBits ? 0 : current;
        for (int c = 1; c <= 4; ++c)
            m_arrays[c][k] = LoadLe32(line + 4 * c);
    }
    return true;
}

int ZQLineSplitter::CountChannels(const std::uint32_t* const channels[4], std::uint32_t noValueBits)
{
    int n = 0;
    while (n < 4 && channels[n] && channels[n][0] != noValueBits)
        ++n;
    return n;
}

} // namespace sampleio
