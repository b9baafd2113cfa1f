// Base caller: four per-lane dye shifts (whole scan lines), lane access 1-based.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qkcore {

class ShftVect {
public:
    ShftVect() = default;
    ShftVect(short s1, short s2, short s3, short s4) : s_{s1, s2, s3, s4} { }

    /// Shift of lane i, 1 to 4.
    short s(int i) const { return s_[i - 1]; }
    short maxshft() const { return *std::max_element(s_, s_ + 4); }
    short minshft() const { return *std::min_element(s_, s_ + 4); }
    void debug(int = 0) const;

private:
    short s_[4] = {0, 0, 0, 0};
};

} // namespace qkcore
