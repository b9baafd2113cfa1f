// WindowFit.h -- where the integration window of a scan rate sits on a capillary's pixel range.
#pragma once

#include <vector>

namespace capscan {

/// The raised-cosine weights of a scan-rate code (0: 35, 1: 29, 2: 69 weights); any other code
/// takes rate 1's, the scan task's default.
const std::vector<float>& integrationWindow(int scanRate);

struct WindowPlacement {
    int lo; ///< first pixel integrated
    int hi; ///< last pixel integrated
    int start; ///< pixel under the window's first weight
};

/// Fits a window of L weights to the range lo..hi. A longer range loses (w - L) / 2 pixels at each
/// end and, for an odd excess, one more at its dimmer end; a shorter one is centred in the window,
/// one pixel earlier for an odd excess when the first pixel is the brighter end. sumLo and sumHi
/// give the two-channel sum at a pixel.
template <typename Sum>
WindowPlacement fitWindow(int lo, int hi, int L, Sum sum)
{
    const int w = hi - lo + 1;
    if (w > L) {
        const int e = w - L;
        lo += e / 2;
        hi -= e / 2;
        if (e % 2) {
            if (sum(lo) > sum(hi))
                --hi;
            else
                ++lo;
        }
        return {lo, hi, lo};
    }
    const int e = L - w;
    int start = lo - e / 2;
    if (e % 2 && sum(lo) > sum(hi))
        --start;
    return {lo, hi, start};
}

} // namespace capscan
