// CalcSST.h -- basecall's estimate of a spectral-separation matrix from the bands of a read.
#pragma once

#include <numkit/Matrix.h>

namespace qkcore {

class Wvfm;

/// Takes the bands between the waveform's sstBgn and sstEnd: each band's smoothed lane values are
/// assigned to the dye whose component is largest after undoing their joint spread, and what each
/// dye put into the lanes is summed and scaled so that the matrix's trace is 4.
class CalcSST {
public:
    explicit CalcSST(const Wvfm& w);

    /// 1 when the matrix is valid, else 0 (no bands, or lanes that never vary apart).
    int status() const { return m_status; }
    /// Element (row, column), both 1..4 by lane.
    float m(int row, int column) const { return m_m[row][column]; }

private:
    int m_status = 0;
    numkit::FMatrix m_m{4, 4};
};

} // namespace qkcore
