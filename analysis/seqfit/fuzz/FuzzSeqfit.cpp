// FuzzSeqfit.cpp -- arbitrary bytes as four channels of 16-bit detector counts through the caller's six
// steps: every step must stay inside the arrays whatever the traces hold.
#include <seqfit/adapter/ZQCapSequen.h>

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1)
        return 0;
    // The first byte picks the scan rate; then little-endian counts, channel by channel per scan.
    const double rate = (data[0] & 1) ? 3.0 : 1.75;
    const std::size_t scans = std::min<std::size_t>((size - 1) / 8, 20000);
    std::vector<std::vector<double>> ch(4, std::vector<double>(scans));
    for (std::size_t s = 0; s < scans; ++s)
        for (std::size_t c = 0; c < 4; ++c) {
            const std::uint8_t* p = data + 1 + 8 * s + 2 * c;
            ch[c][s] = static_cast<double>(p[0] | (p[1] << 8));
        }
    std::array<double*, 4> rows{ch[0].data(), ch[1].data(), ch[2].data(), ch[3].data()};
    seqfit::ZQCapSequen cap(4, static_cast<int>(scans), rows.data(), rate);
    cap.baselineRemove();
    cap.specSep(nullptr);
    cap.normalize(0);
    cap.bandFilter();
    cap.mobShiftCorrectn();
    (void)cap.callBase();
    return 0;
}
