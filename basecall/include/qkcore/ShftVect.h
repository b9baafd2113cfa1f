// Base caller: four per-lane dye shifts (whole scan lines), lane access 1-based, and the three
// differences between neighbouring lanes that the shift search steps through.
#pragma once

#include <algorithm>
#include <cstdint>

namespace qkcore {

class ClassicRand;

/// Differences of a shift vector: (s1 - s2, s2 - s3, s3 - s4).
struct TriVect {
    short t1 = 0, t2 = 0, t3 = 0;

    TriVect operator+(const TriVect& o) const
    {
        return {static_cast<short>(t1 + o.t1), static_cast<short>(t2 + o.t2), static_cast<short>(t3 + o.t3)};
    }
    void debug() const;
};

class ShftVect {
public:
    ShftVect() = default;
    /// The four shifts as given.
    ShftVect(short s1, short s2, short s3, short s4) : s_{s1, s2, s3, s4} { }
    /// The vector with these differences, lane 4 first, moved so that its smallest shift is 0.
    explicit ShftVect(const TriVect& t);

    /// Shift of lane i, 1 to 4.
    short s(int i) const { return s_[i - 1]; }
    short maxshft() const { return *std::max_element(s_, s_ + 4); }
    short minshft() const { return *std::min_element(s_, s_ + 4); }
    TriVect trivec() const
    {
        return {static_cast<short>(s_[0] - s_[1]), static_cast<short>(s_[1] - s_[2]),
                static_cast<short>(s_[2] - s_[3])};
    }
    /// A random neighbour: each shift moves by -2..+2 (one draw per lane, in lane order), then the
    /// smallest is made 0.
    ShftVect ralt(ClassicRand& rng) const;
    void debug(int = 0) const;

private:
    void normalise();

    short s_[4] = {0, 0, 0, 0};
};

} // namespace qkcore
