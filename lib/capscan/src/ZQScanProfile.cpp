// ZQScanProfile.cpp -- a stacked profile with one location per capillary.
#include "capscan/ZQScanProfile.h"

#include <algorithm>

// Sizes and zeroes both arrays; a negative count gives an empty one. The index checks in the
// setters and getters use these sizes, so before a call with real sizes writes are dropped and
// reads return 0.
void ZQScanProfile::init(int capillaries, int pixels)
{
    m_locations.assign(std::max(capillaries, 0), 0);
    m_profile.assign(std::max(pixels, 0), 0);
}

void ZQScanProfile::setCapLocatns(int i, int location)
{
    if (i >= 0 && i < getNumCaps())
        m_locations[i] = location;
}

void ZQScanProfile::setProfile(int i, std::uint16_t value)
{
    if (i >= 0 && i < getNumPix())
        m_profile[i] = value;
}

std::uint16_t ZQScanProfile::getMaxIntensity() const
{
    // max_element on an empty profile returns end(), which must not be dereferenced.
    return m_profile.empty() ? 0 : *std::max_element(m_profile.begin(), m_profile.end());
}

std::uint16_t ZQScanProfile::getProfileAt(int i) const
{
    return i >= 0 && i < getNumPix() ? m_profile[i] : 0;
}

int ZQScanProfile::getCapLoc(int i) const
{
    return i >= 0 && i < getNumCaps() ? m_locations[i] : 0;
}
