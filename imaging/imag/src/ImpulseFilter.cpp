// ImpulseFilter.cpp -- impulse noise out of a block of samples, and out of a copy of an image.
#include "imag/ImpulseFilter.h"

#include "imag/Img.h"

#include <algorithm>
#include <array>
#include <cmath>
#include <cstring>
#include <vector>

namespace imag {

namespace {

template <class Sample>
std::size_t filterBlock(std::span<Sample> samples, const SampleLayout& layout, double weight)
{
    const std::int64_t width = layout.width;
    const std::int64_t height = layout.height;
    const std::int64_t spp = layout.samplesPerPixel;
    if (width <= 0 || height <= 0 || spp <= 0 ||
        static_cast<std::uint64_t>(width * height * spp) > samples.size())
        return 0;
    // Decisions read the block as it came, so a replaced spike never makes its neighbour one.
    const std::vector<Sample> before(samples.begin(), samples.begin() + width * height * spp);
    const auto at = [&](std::int64_t x, std::int64_t y, std::int64_t s) {
        return before[static_cast<std::size_t>((y * width + x) * spp + s)];
    };
    std::size_t replaced = 0;
    std::array<Sample, 8> around{};
    for (std::int64_t y = 0; y < height; ++y)
        for (std::int64_t x = 0; x < width; ++x)
            for (std::int64_t s = 0; s < spp; ++s) {
                const Sample p = at(x, y, s);
                std::size_t n = 0;
                bool above = true, below = true;
                for (std::int64_t ny = std::max<std::int64_t>(y - 1, 0); ny <= std::min(y + 1, height - 1);
                     ++ny)
                    for (std::int64_t nx = std::max<std::int64_t>(x - 1, 0); nx <= std::min(x + 1, width - 1);
                         ++nx) {
                        if (nx == x && ny == y)
                            continue;
                        const Sample q = at(nx, ny, s);
                        above = above && p > q;
                        below = below && p < q;
                        around[n++] = q;
                    }
                // One or two neighbours (an image one pixel wide or high) cannot tell a spike
                // from a step.
                if (n < 3 || !(above || below))
                    continue;
                // The bound said again for the optimiser, which cannot see that a pixel has at most
                // eight neighbours and warns of a write past the array.
                n = std::min(n, around.size());
                std::sort(around.begin(), around.begin() + static_cast<std::ptrdiff_t>(n));
                const std::uint32_t lower = around[(n - 1) / 2];
                const std::uint32_t upper = around[n / 2];
                const std::uint32_t median = (lower + upper + 1) / 2;
                const double distance = std::abs(static_cast<double>(p) - static_cast<double>(median));
                if (distance > weight * static_cast<double>(std::max<std::uint32_t>(p, median))) {
                    samples[static_cast<std::size_t>((y * width + x) * spp + s)] =
                        static_cast<Sample>(median);
                    ++replaced;
                }
            }
    return replaced;
}

} // namespace

std::size_t FilterImpulses(std::span<std::uint8_t> samples, const SampleLayout& layout, double weight)
{
    return filterBlock(samples, layout, weight);
}

std::size_t FilterImpulses(std::span<std::uint16_t> samples, const SampleLayout& layout, double weight)
{
    return filterBlock(samples, layout, weight);
}

std::unique_ptr<Img> ImpulseFilteredCopy(Img& image, double weight)
{
    ImgInfo info;
    image.getImgInfo(info);
    if (info.bitsPerSample.empty() || (info.bitsPerSample[0] != 8 && info.bitsPerSample[0] != 16))
        return nullptr;
    std::unique_ptr<Img> copy(image.copyData(_irect{0, 0, info.width, info.height}));
    void* block = copy ? copy->MemData() : nullptr;
    if (block == nullptr)
        return nullptr;
    const SampleLayout layout{info.width, info.height, info.samplesPerPixel};
    const auto count = static_cast<std::size_t>(info.width) * static_cast<std::size_t>(info.height) *
                       static_cast<std::size_t>(std::max(info.samplesPerPixel, 0));
    // The copy's samples are in this machine's order, whatever the file's.
    if (info.bitsPerSample[0] == 8) {
        FilterImpulses(std::span(static_cast<std::uint8_t*>(block), count), layout, weight);
    } else {
        std::vector<std::uint16_t> words(count);
        std::memcpy(words.data(), block, count * sizeof(std::uint16_t));
        FilterImpulses(std::span(words), layout, weight);
        std::memcpy(block, words.data(), count * sizeof(std::uint16_t));
    }
    return copy;
}

} // namespace imag
