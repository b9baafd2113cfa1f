// ZQdbAryOptimalShift.h -- masked cross-correlation of two arrays and the search for their best shift.
#pragma once

#include <math/ZQdbAry.h>
#include <math/ZQdbFunc.h>

/// The correlation of a with b moved by a shift, as a function of the shift over [lowest, highest].
class ZQdbAryCrossCorrel : public ZQdbFuncOfInt {
public:
    ZQdbAryCrossCorrel();
    ZQdbAryCrossCorrel(const ZQdbAry& a, const ZQdbAry& b, int lowestShift, int highestShift);
    ZQdbAryCrossCorrel(const ZQdbAryCrossCorrel&);
    /// Copies both arrays and the shift range.
    ZQdbAryCrossCorrel& operator=(const ZQdbAryCrossCorrel&);
    ~ZQdbAryCrossCorrel() override;

    /// corCoef of a, with the positions the shift leaves without partner set to 0, and b shifted
    /// by s with zero fill.
    double function(int s) override;

private:
    ZQdbAry m_a;
    ZQdbAry m_b;
};

/// The best left and right shifts of b against a and the correlations there.
class ZQdbAryOptimalShift {
public:
    ZQdbAryOptimalShift() = default;
    /// Golden-section searches over [-largestLeft, 0] and [0, largestRight] with tolerance tol.
    ZQdbAryOptimalShift(const ZQdbAry& a, const ZQdbAry& b, int largestLeftShift, int largestRightShift,
                        int tol);
    ZQdbAryOptimalShift(const ZQdbAryOptimalShift&) = default;
    ZQdbAryOptimalShift& operator=(const ZQdbAryOptimalShift&) = default;

    int optimalLeftShift() const { return m_leftShift; }
    int optimalRightShift() const { return m_rightShift; }
    float corCoefLeftShift() const { return m_leftCorCoef; }
    float corCoefRightShift() const { return m_rightCorCoef; }

private:
    int m_leftShift = 0;
    int m_rightShift = 0;
    float m_leftCorCoef = 0.0f;
    float m_rightCorCoef = 0.0f;
};
