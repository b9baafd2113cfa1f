// Base caller: the shift-vector search: a small population of shift vectors, scored by the summed
// envelope of the lanes shifted by them, evolved by random neighbours of the best.
#pragma once

#include <vector>

#include <qkcore/ShftVect.h>

namespace qkcore {

class ClassicRand;
class Wvfm;

/// The 157 start differences: (0, 0, 0), then for steps 4, 8, ..., 24 every vector of -d, 0, +d
/// components but (0, 0, 0). One read-only table for the whole library.
class TriVects {
public:
    static const TriVects& table();
    long len() const { return static_cast<long>(m_v.size()); }
    const TriVect& operator[](int i) const { return m_v[static_cast<std::size_t>(i)]; }
    void debug() const;

private:
    TriVects();
    std::vector<TriVect> m_v;
};

/// A score and the population entry it belongs to.
struct Criterion {
    double val = 0.0;
    int idx = 0;
    void debug() const;
};

/// The population of the search: entries, their criteria, the worst (mni) and best (mxi) entry,
/// which are also the range scored next, and the iterations done. Running out of memory for it
/// ends the process with exit code 1, after a line on standard error.
struct ShftVects {
    explicit ShftVects(long n = 0);
    /// The start population of a search from seed: one entry per start difference, each added to
    /// the seed's differences, all scored 0 and scored next; no iteration done yet.
    explicit ShftVects(const ShftVect& seed);
    ShftVects(const ShftVects& o) = default;
    ShftVects& operator=(const ShftVects& o);
    ShftVects& operator=(ShftVects&& o) noexcept = default;
    long len() const { return static_cast<long>(v.size()); }
    void debug() const;

    std::vector<ShftVect> v;
    std::vector<Criterion> c;
    long mni = 0;
    long mxi = 0;
    long loops_ = 0;
};

/// The shift vector that best lines up the lanes of w over scan lines 299-1698 (clamped to the
/// trace), searched from seed with random draws from rng.
ShftVect mcalign(const Wvfm& w, const ShftVect& seed, ClassicRand& rng);

} // namespace qkcore
