// PeakSequen.h -- a fitted peak of a called base: the caller's trace peak with a quality level and
// an asymmetry index.
#pragma once

#include <memory>

namespace callkernel {

/// Both callers' sequencing peak over their own trace peak (Peak, which must offer an owning
/// split()). Self is the caller's class, so that split and assignment from a plain peak answer it.
/// Both added fields read -1.0 until set; a sigma of 0 or less marks a slot that no fit has filled
/// yet (a default peak has sigma -1.0).
template <class Peak, class Self>
class PeakSequen : public Peak {
public:
    PeakSequen() = default;
    PeakSequen(const PeakSequen&) = default;
    PeakSequen& operator=(const PeakSequen&) = default;
    ~PeakSequen() = default;

    /// The peak part only; both added fields go back to -1.0.
    Self& operator=(const Peak& p)
    {
        Peak::operator=(p);
        qualityLevel = -1.0;
        asymmetryIndex = -1.0;
        return static_cast<Self&>(*this);
    }

    double getQualityLevel() const { return qualityLevel; }
    double getAsymmetryIndex() const { return asymmetryIndex; }
    void setQualityLevel(double q) { qualityLevel = q; }
    void setAsymmetryIndex(double a) { asymmetryIndex = a; }

    /// This peak keeps the first half; the second half (the caller's, with this peak's quality
    /// level) is returned, both with asymmetry 0.0. Null, nothing changed, under three scans.
    Self* split()
    {
        std::unique_ptr<Peak> half(Peak::split());
        if (!half)
            return nullptr;
        auto second = std::make_unique<Self>();
        *second = *half;
        second->setQualityLevel(qualityLevel);
        second->setAsymmetryIndex(0.0);
        asymmetryIndex = 0.0;
        return second.release();
    }

private:
    double qualityLevel = -1.0;
    double asymmetryIndex = -1.0;
};

} // namespace callkernel
