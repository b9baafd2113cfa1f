// WindowFit.cpp -- the integration windows of the three scan rates.
#include "WindowFit.h"

#include <initializer_list>
#include <iterator>

namespace capscan {

namespace {
// Raised-cosine integration windows of the three scan rates.
std::vector<float> makeWindow(int zeros, std::initializer_list<float> rising, int ones)
{
    // The length is 2 * (zeros + rising) + ones, so 2 * (4 + 11) + 5 = 35 for rate 0.
    std::vector<float> w(zeros, 0.0f);
    w.insert(w.end(), rising.begin(), rising.end());
    w.insert(w.end(), ones, 1.0f);
    // The falling edge is the rising one mirrored, which keeps the window symmetrical about its
    // centre.
    w.insert(w.end(), std::rbegin(rising), std::rend(rising));
    w.insert(w.end(), zeros, 0.0f);
    return w;
}

} // namespace

const std::vector<float>& integrationWindow(int scanRate)
{
    // The windows are built once and returned by reference, so callers may keep the reference. The
    // rising weights pair up to 1 (0.017 + 0.983), which makes the weights add up to 16, 14 and 32
    // for rates 0, 1 and 2: a flat signal of 100 under the whole rate 0 window gives 1600.
    static const std::vector<float> w0 = makeWindow(
        4, {0.017f, 0.067f, 0.1464f, 0.25f, 0.3706f, 0.5f, 0.6294f, 0.75f, 0.8536f, 0.933f, 0.983f}, 5);
    static const std::vector<float> w1 = makeWindow(
        2, {0.017f, 0.067f, 0.1464f, 0.25f, 0.3706f, 0.5f, 0.6294f, 0.75f, 0.8536f, 0.933f, 0.983f}, 3);
    static const std::vector<float> w2 =
        makeWindow(7, {0.0043f, 0.017f,  0.0381f, 0.067f, 0.1049f, 0.1464f, 0.1956f, 0.25f,
                       0.3087f, 0.3706f, 0.4347f, 0.5f,   0.5653f, 0.6294f, 0.6913f, 0.75f,
                       0.8044f, 0.8536f, 0.8951f, 0.933f, 0.9619f, 0.983f,  0.9957f},
                   9);
    switch (scanRate) {
    case 0:
        return w0;
    case 2:
        return w2;
    default:
        return w1; // the scan task's default rate
    }
}

} // namespace capscan
