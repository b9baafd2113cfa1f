// ZQBufferBank.cpp -- one stored stroke of a bank and its state text.
#include "capscan/ZQBufferBank.h"

#include <algorithm>

// Holds one stroke with its noise level and shift, and writes them as text. init fixes the length
// and update copies exactly that many pixels, so it must come first and its source must be at
// least as long.
void ZQBufferBank::init(int n)
{
    m_pixels.assign(std::max(n, 0), 0);
    m_noise = 0;
    m_shift = 0;
}

void ZQBufferBank::update(const std::uint16_t* pixels, std::uint16_t noiseLevel, int shift)
{
    std::copy(pixels, pixels + m_pixels.size(), m_pixels.begin());
    m_noise = noiseLevel;
    m_shift = shift;
}

bool ZQBufferBank::saveCurrentState(std::FILE* f) const
{
    bool ok = std::fprintf(f, "%d = Length of profile in pixels\n", getNumData()) > 0;
    ok = ok && std::fprintf(f, "%d = Noise level\n", m_noise) > 0;
    ok = ok && std::fprintf(f, "%d = Pixels shifted\n", m_shift) > 0;
    for (std::size_t i = 0; ok && i < m_pixels.size(); ++i) {
        ok = std::fprintf(f, "%5d ", m_pixels[i]) > 0;
        // Ten values to a row: 25 pixels give rows of 10, 10 and 5. The reader needs only the
        // blanks between the numbers.
        if (ok && (i + 1) % 10 == 0)
            ok = std::fputs("\n", f) >= 0;
    }
    return ok && std::fputs("\n", f) >= 0;
}
