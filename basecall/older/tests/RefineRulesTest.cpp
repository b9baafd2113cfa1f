// RefineRulesTest.cpp -- the band refinement's two checks as the older builds run them, where
// they part from qkcore's: the trough level, a long gap, a band no rule fires on, the wide band.
#include <qkcore/FuzzyChecks.h>

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

using namespace qkcore;

namespace {

template <class T>
numkit::Vector<T> vec(std::initializer_list<T> values)
{
    numkit::Vector<T> v(static_cast<long>(values.size()));
    int i = 1;
    for (T x : values)
        v[i++] = x;
    return v;
}

struct Row {
    float cls, strength;
};

// The omission check of one band with expected spacing 10.
Row omitOne(double peak, double trough, int lgap, int rgap, double xband)
{
    numkit::FMatrix M(1, 2);
    EXPECT_EQ(omitokn(vec({10}), vec({peak}), vec({trough}), vec({lgap}), vec({rgap}), vec({xband}), 1, M),
              1);
    return {M[1][1], M[1][2]};
}

} // namespace

TEST(OlderRefineRules, OmissionCheck)
{
    // The trough level is not capped: at 0.2 a peak of 0.0621 (a full peak under a capped level)
    // is at the noise level; the high-peak set reaches 1 at 1.25 times the level.
    EXPECT_EQ(std::lround(omitOne(0.0621, 0.2, 10, 10, 2.0).cls), 3);
    EXPECT_NEAR(omitOne(0.25, 0.2, 10, 10, 2.0).strength, 1.0, 1e-6);
    EXPECT_LT(omitOne(0.24, 0.2, 10, 10, 2.0).strength, 0.9);
    // A gap longer than the spacing is taken by its remainder: 25 over 10 is half a spacing off,
    // as is 5, so the regular-gap rule does not fire and neither does any other.
    const Row longGaps = omitOne(0.5, 0.01, 25, 5, 2.0);
    EXPECT_EQ(longGaps.cls, 0.0f);
    EXPECT_EQ(longGaps.strength, 0.0f);
    // A band no rule fires on keeps the row (0, 0).
    const Row none = omitOne(0.5, 0.01, 4, 5, 2.0);
    EXPECT_EQ(none.cls, 0.0f);
    EXPECT_EQ(none.strength, 0.0f);
    // In step, a tall dominant band is real.
    EXPECT_EQ(std::lround(omitOne(0.5, 0.01, 10, 10, 2.0).cls), 1);
}

TEST(OlderRefineRules, GapCheckWithoutTheWideBandTerms)
{
    numkit::Vector<char> calls(3);
    calls[1] = calls[2] = calls[3] = 'A';
    // A long gap (20 over 10) after a short one (5) in front of a band of normal width: only the
    // term min(b, 1 - a1), which the older builds lack, would call a band missing.
    numkit::FMatrix M(3, 2);
    ASSERT_EQ(
        gapcheck(vec({10, 10, 10}), vec({10, 10, 10}), vec({5, 20, 10}), vec({10, 10, 10}), calls, 3, M), 1);
    EXPECT_EQ(std::lround(M[2][1]), 1);
    EXPECT_NEAR(M[2][2], 1.0, 1e-6);
    // A band twice as wide (fully wide on the older set too) after a nearly long gap, 61 over 40:
    // no second look with a quarter of the next gap, so the missing band's strength stays the long
    // gap's (0.5625 squared). A band 14 wide over 10 is only 0.16 wide on the older set.
    for (int width : {20, 14}) {
        SCOPED_TRACE(width);
        numkit::FMatrix W(3, 2);
        ASSERT_EQ(gapcheck(vec({40, 40, 40}), vec({10, 10, 10}), vec({40, 61, 40}), vec({10, width, 10}),
                           calls, 3, W),
                  1);
        EXPECT_EQ(std::lround(W[2][1]), 2);
        EXPECT_NEAR(W[2][2], 0.5625 * 0.5625, 1e-6);
    }
}
