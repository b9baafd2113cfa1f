// ZQScanProfile.h -- a stacked profile with one location per capillary, for display and dust treatment.
#pragma once

#include <cstdint>
#include <vector>

/// A plain profile (one value per pixel) with one location per capillary, for display and for the
/// intensity reader's dust treatment.
class ZQScanProfile {
public:
    void init(int capillaries, int pixels);
    void setCapLocatns(int i, int location);
    void setProfile(int i, std::uint16_t value);
    std::uint16_t getMaxIntensity() const;
    /// 0 outside the profile.
    std::uint16_t getProfileAt(int i) const;
    int getCapLoc(int i) const;
    int getNumPix() const { return static_cast<int>(m_profile.size()); }
    int getNumCaps() const { return static_cast<int>(m_locations.size()); }

private:
    std::vector<int> m_locations;
    std::vector<std::uint16_t> m_profile;
};
