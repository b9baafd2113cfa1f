// Base caller: the mobility warp: per lane an exponentially fading shift a exp(-i / (n b)) over a
// section of the trace, chosen by the summed envelope and refined by random steps.
#pragma once

#include <limits>
#include <vector>

#include <numkit/Matrix.h>

namespace qkcore {

class ClassicRand;
class Wvfm;

class Mobility {
public:
    /// Copies n scan lines of w from its begin index (fewer when the trace ends first) and scores
    /// the 625 start candidates. When nothing can be copied or memory runs out the object is empty
    /// and search, apply and touchUp do nothing.
    Mobility(Wvfm& w, int n);
    Mobility(const Mobility& o);
    Mobility& operator=(const Mobility& o);

    bool empty() const { return m_scnl == 0 || m_tablelen == 0; }
    int scnl() const { return m_scnl; }
    int tablelen() const { return m_tablelen; }
    /// 0-based lane whose letter is "T" (never warped), or -1.
    int tLane() const { return m_tLane; }

    /// 70 random refinements of the candidates; returns 1 (0 for an empty object).
    int search(ClassicRand& rng);
    /// Warps with the best candidate, records its coefficients in the waveform and writes the warped
    /// lanes back; shifts (lanes 1..4 x scan lines 1..n), when given, receive the offset applied to
    /// each source scan line.
    void apply(numkit::IMatrix* shifts = nullptr);
    /// Opens the trace where a peak sits on the shoulder of a peak of another lane.
    void touchUp();
    /// Prints the candidates and the section, warped with candidate k (the best for -1).
    void debug(int k);

private:
    struct Candidate {
        float a[4] = {0, 0, 0, 0};
        float b[4] = {0, 0, 0, 0};
        float score = 0;
    };

    void warpTrace_(int k, bool record, numkit::IMatrix* shifts);
    /// Where scan line i (1..n) of a lane lands under the shift a exp(-i / (n b)); the last few
    /// (a, b) are kept, as the 625 start candidates use only four of them.
    struct Run {
        int i, j, len; ///< source lines i..i+len-1 land on j..j+len-1
        bool fill; ///< the line halfway from the previous landing line to j takes their mean
    };
    struct Targets {
        float a, b;
        std::vector<int> j; ///< landing line of each source line 1..n
        std::vector<Run> runs;
    };
    const Targets& targets_(float a, float b);
    /// Warps and scores the start candidates in table order.
    void scoreStartCandidates_();
    float sumEnvLite_(int k);
    int best() const;
    int worst() const;

    numkit::FMatrix m_src; // lanes 1..4 x scan lines 1..n
    numkit::FMatrix m_warped; // same shape
    int m_scnl = 0;
    int m_tablelen = 0;
    std::vector<Candidate> m_table;
    Wvfm* m_w;
    int m_tLane = -1;
    static constexpr std::size_t kTargetsKept = 8;
    std::vector<Targets> m_targets;
    std::size_t m_nextTargets = 0; // the kept set to give way next, once kTargetsKept are kept
    std::vector<double> m_sums; // targets_' scratch
    /// Per lane, the (a, b) whose warp the lane of m_warped holds (NaN: not known). A warp depends
    /// only on the source and on what it leaves unwritten, so warping a lane again with the same
    /// (a, b) changes nothing.
    float m_laneA[4], m_laneB[4];
    void forgetWarps_();
};

} // namespace qkcore
