// imag/ImpulseFilter.h -- impulse (spike) noise taken out of image samples: a pixel that stands
// alone above or below all its neighbours, far enough from their median, takes that median.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <span>

class Img;

namespace imag {

/// The shape of a block of samples: rows packed top to bottom, `samplesPerPixel` interleaved
/// samples per pixel, each sample position (channel) filtered on its own.
struct SampleLayout {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::int32_t samplesPerPixel = 1;
};

/// Replaces every impulse of the block and returns how many samples it replaced.
///
/// A sample p is an impulse when it is strictly above every one of its neighbours, or strictly
/// below every one, in the 3 x 3 window around it, and it stands from m, the median of those
/// neighbours, by more than `weight` of the larger of p and m: |p - m| > weight * max(p, m). It
/// is then replaced by m (the rounded mean of the two middle values for an even count). A border
/// pixel has only the neighbours inside the image: 5 on an edge, 3 in a corner; in an image one
/// pixel wide or high, where one or two neighbours cannot tell a spike from a step, nothing is an
/// impulse. The weight is a share of the brightness: the lower it is, the weaker the spikes taken
/// out; 1 or more takes out nothing. Every decision reads the samples as they came, so a replaced
/// spike never makes its neighbour one. Edges, lines and pairs keep a neighbour of their own
/// value, and the peak of a smooth band stands close to its neighbours: they stay.
///
/// A block smaller than the layout says is left as it is (result 0).
std::size_t FilterImpulses(std::span<std::uint8_t> samples, const SampleLayout& layout, double weight);
std::size_t FilterImpulses(std::span<std::uint16_t> samples, const SampleLayout& layout, double weight);

/// A new in-memory copy of the whole image with its impulses filtered out, every sample of 8 or
/// 16 bits; null when the image cannot be read or has samples of another size.
std::unique_ptr<Img> ImpulseFilteredCopy(Img& image, double weight);

} // namespace imag
