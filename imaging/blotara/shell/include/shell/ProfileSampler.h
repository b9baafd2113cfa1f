// shell/ProfileSampler.h -- the samples of a line profile read from one channel image: along a
// segment, across a band of the line's width, and along a polyline, in the image's measured units.
#pragma once

#include <imag/ImgInfo.h>

#include <ui/Types.h>

#include <cstdint>
#include <span>
#include <vector>

class DiscardImage;
class Img;

namespace blotara {

/// Samples one channel image through its raw-data cache. Positions outside the image read 0.
/// Values are converted with the image's data type (the low 16 bits of FileTag: 2 squares the
/// stored value) and ScalePixel numerator / denominator (a denominator of 0 gives 0).
class ProfileSampler {
public:
    /// A profile longer than this many samples is refused (a file may hold any coordinates).
    static constexpr std::int64_t kMaxSamples = std::int64_t{1} << 24;

    ProfileSampler(Img& image, DiscardImage& cache);

    /// The stored sample at (x, y): unsigned 8 or 16 bits, or signed 32 bits; 0 outside the image,
    /// for any other sample size and for a row the cache cannot give.
    double StoredAt(int x, int y) const;
    /// The stored sample squared for square-root data (FileTag 2).
    double DataAt(int x, int y) const;
    /// `value` times ScalePixel numerator / denominator; 0 for a denominator of 0.
    double Scaled(double value) const;

    /// The samples along p0 to p1, one per pixel of `CImageLineData::GetSegmentPixels`, each
    /// scaled and rounded to 0.001 (half away from zero). Empty when the line is too long.
    std::vector<double> SampleSegment(CPoint p0, CPoint p1) const;
    /// The same positions, each the mean of the cross section through it: from the copy of the
    /// segment moved by -w to the copy moved by +w (`MDrawObject::offsetSegment`).
    std::vector<double> SampleWideSegment(CPoint p0, CPoint p1, int w) const;
    /// The mean along P to Q (the points of `GetSegmentPixels`): scaled and rounded to 0.001, or
    /// unscaled and rounded to a whole number.
    double SampleCrossSection(CPoint p, CPoint q, bool scaled) const;
    /// The samples of every leg in turn, 1 + the legs' spans of them: the sample of an inner vertex
    /// is the later leg's. Legs between equal vertices are skipped. Empty when a leg gives none.
    std::vector<double> SamplePolyline(std::span<const CPoint> vertices) const;
    std::vector<double> SampleWidePolyline(std::span<const CPoint> vertices, int w) const;

    const ImgInfo& Info() const { return m_info; }

private:
    template <class Leg>
    std::vector<double> polyline(std::span<const CPoint> vertices, Leg leg) const;

    DiscardImage& m_cache;
    ImgInfo m_info;
    int m_width = 0;
    int m_height = 0;
    int m_bytes = 0;
    bool m_squared = false;
    double m_numerator = 1.0;
    double m_denominator = 1.0;
};

/// `value` rounded to 0.001, half away from zero.
double RoundToThousandths(double value);

} // namespace blotara
