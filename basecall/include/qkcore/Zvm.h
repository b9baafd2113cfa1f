// Base caller: the spacing model of one segment reader: the lane-balance figures of level
// normalisation, the precomputed tables and work arrays of blind deconvolution, and the table from
// band spacing to filter bandwidth.
#pragma once

#include <array>
#include <vector>

#include <numkit/Vector.h>

namespace qkcore {

class Zvm {
public:
    /// Transform length of a segment and the spacings the bandwidth table covers.
    static constexpr int kPoints = 2048;
    static constexpr int kSpacings = 33;

    /// fluor selects the constants of data source 3 ("FLUOR").
    explicit Zvm(int fluor);

    /// Smallest share of the envelope one lane holds (1.0 until measured).
    double minShare() const { return m_minShare; }
    void minShare(double v) { m_minShare = v; }
    /// Lane reference values, lanes 1..4 (0 until measured; level normalisation writes each lane's
    /// level and then its rank).
    double laneRef(int lane) const { return m_laneRef[lane]; }
    void laneRef(int lane, double v) { m_laneRef[lane] = v; }
    /// Lane of the smallest share, 1..4 (0 until measured).
    int minLane() const { return m_minLane; }
    void minLane(int v) { m_minLane = v; }
    /// Asked before a lane alignment is kept; the model always agrees.
    int remune() const { return 1; }

    /// Complex work arrays: points 1..2048 interleaved, elements 1..4096.
    numkit::DVector& workA() { return m_a; }
    numkit::DVector& workB() { return m_b; }
    /// Real work array, elements 1..4098: the phases of a lane pair's half spectra.
    numkit::DVector& workC() { return m_c; }
    /// Gaussian spectrum G[1..2048] and the filter bandwidth it was computed for (0: none yet).
    numkit::DVector& gauss() { return m_gauss; }
    int gaussBw() const { return m_gaussBw; }
    void gaussBw(int v) { m_gaussBw = v; }
    /// Lifter window L[1..2048] and squared angular frequency of every bin, Omega[1..2048].
    const numkit::DVector& lifter() const { return m_lifter; }
    const numkit::DVector& omega2() const { return m_omega2; }
    /// Filter bandwidth for a band spacing of k scan lines, k = 1..33 (not checked).
    int bwlut(int k) const { return m_bwTable[k]; }

    /// Per lane 1..4, a sharpened spectrum before its re-blur (interleaved, elements 0..4095); for
    /// lanes 1 and 3, the tapered input of the lane pair it came from (lane l in the real, lane l + 1
    /// in the imaginary parts); empty until the first sharpening. The spacing read and the calling
    /// read of one pass sharpen the same segment, which only the re-blur tells apart.
    std::vector<double>& sharpenedFrom(int lane) { return m_sharpIn[lane - 1]; }
    std::vector<double>& sharpened(int lane) { return m_sharpOut[lane - 1]; }

    /// Fills the lifter window and the squared frequencies for the data-source constants.
    void bdStatics(int fluor);

private:
    double m_minShare = 1.0;
    double m_laneRef[5] = {0.0, 0.0, 0.0, 0.0, 0.0};
    int m_minLane = 0;
    numkit::DVector m_a;
    numkit::DVector m_b;
    numkit::DVector m_c;
    numkit::DVector m_gauss;
    numkit::DVector m_lifter;
    numkit::DVector m_omega2;
    int m_gaussBw = 0;
    numkit::IVector m_bwTable;
    std::array<std::vector<double>, 4> m_sharpIn, m_sharpOut;
};

} // namespace qkcore
