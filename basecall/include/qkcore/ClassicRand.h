// Base caller: the classic linear congruential generator (RAND_MAX 32767) as a per-run object, so
// results are the same on every platform and two traces can be processed at once.
#pragma once

#include <cstdint>

namespace qkcore {

class ClassicRand {
public:
    static constexpr int kRandMax = 32767;

    explicit ClassicRand(std::uint32_t seed = 1) : m_state(seed) { }
    void srand(std::uint32_t seed) { m_state = seed; }
    /// Next value in 0..32767: state := state x 214013 + 2531011 (mod 2^32), bits 16 to 30.
    int rand()
    {
        m_state = m_state * 214013u + 2531011u;
        return static_cast<int>((m_state >> 16) & 0x7fffu);
    }
    /// The base caller's uniform draw on [0, 1]: rand() / 32767.0.
    double drand48() { return rand() / 32767.0; }

private:
    std::uint32_t m_state;
};

} // namespace qkcore
