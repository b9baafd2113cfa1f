// ZQSpecSepTable.h -- measured cross-talk tables and the spectral-separation matrices built from them.
#pragma once

#include <math/ZQdbTensor.h>

namespace traceanl {

class ZQCap;

/// A measured cross-talk matrix over channels 0..n-1: element (j, c) is the typical intensity of
/// channel j relative to channel c where dye c dominates.
class ZQCrossTalkTable : public ZQdbMatrix {
public:
    /// 4 x 4.
    ZQCrossTalkTable();
    explicit ZQCrossTalkTable(int n);
    ZQCrossTalkTable& operator=(const ZQCrossTalkTable& other);
    ~ZQCrossTalkTable() = default;

    /// From the scans where each dye dominates; 0 when some channel never dominates.
    int measureFrom(const ZQCap& capillary);
    /// A purer dye-by-dye measurement; returns the largest remaining cross-talk ratio, or -1.0
    /// when the signal range is under 100 scans or a measurement finds nothing.
    double measureFrom1(const ZQCap& capillary);
};

/// A spectral-separation matrix S over channels 0..n-1, applied to every scan's channel vector as
/// S v.
class ZQSpecSepTable : public ZQdbMatrix {
public:
    /// No elements.
    ZQSpecSepTable() = default;
    explicit ZQSpecSepTable(int n);
    ZQSpecSepTable(const ZQSpecSepTable& other) = default;
    ZQSpecSepTable& operator=(const ZQSpecSepTable& other);
    ZQSpecSepTable& operator=(const ZQdbMatrix& other);
    ~ZQSpecSepTable() = default;

    /// Multiplies every off-diagonal element by f.
    void damping(double f);
    /// Rescales S so that its inverse has a unit diagonal. 0, with S unchanged, when S or an
    /// intermediate matrix cannot be inverted.
    int normalizeXTalkMatrix();
    /// Writes the rows as "%f " fields, one line each; 0 when the file cannot be written.
    int output(const char* path) const;
    /// Finds S iteratively from scans from..to with measureFrom; 1 when the remaining cross-talk
    /// came below acceptFactor x tolerance.
    int setup(const ZQCap& capillary, int from, int to, double tolerance, double acceptFactor);
    /// The same with smoothing, a range limit and measureFrom1.
    int setup1(const ZQCap& capillary, int from, int to, double tolerance, double acceptFactor, double rate);

protected:
    int getNumChnls() const;
};

} // namespace traceanl
