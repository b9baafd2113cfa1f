// Base caller: shift vectors: construction from lane differences, random neighbours and prints.
#include <qkcore/ClassicRand.h>
#include <qkcore/ShftVect.h>

#include <cstdio>

namespace qkcore {

void TriVect::debug() const
{
    std::printf("TriVect: [%hd,%hd,%hd]\n", t1, t2, t3);
}

// Builds from the last lane back: (1, 2, -4) gives -1, -2, -4, 0, and normalise then shifts that
// to 3, 2, 0, 4.
ShftVect::ShftVect(const TriVect& t)
{
    s_[3] = 0;
    s_[2] = t.t3;
    s_[1] = static_cast<short>(s_[2] + t.t2);
    s_[0] = static_cast<short>(s_[1] + t.t1);
    normalise();
}

void ShftVect::normalise()
{
    // Taken before the loop, because the loop changes the minimum.
    const short lo = minshft();
    for (short& v : s_)
        v = static_cast<short>(v - lo);
}

ShftVect ShftVect::ralt(ClassicRand& rng) const
{
    ShftVect out = *this;
    // Each lane moves by -2 to +2; the four draws from rng are made in lane order.
    for (short& v : out.s_)
        v = static_cast<short>(v - 2 + static_cast<int>(5 * rng.drand48()));
    out.normalise();
    return out;
}

void ShftVect::debug(int) const
{
    std::printf("ShftVect @ %p:", static_cast<const void*>(this));
    std::printf("\ts_: [%hd,%hd,%hd,%hd]\n", s_[0], s_[1], s_[2], s_[3]);
}

} // namespace qkcore
