// CapSequenTest.cpp -- the base caller's capillary: its ranges, copies and assignment.
#include <seqfit/adapter/ZQCapSequen.h>

#include <gtest/gtest.h>

#include <array>
#include <memory>
#include <span>
#include <vector>

namespace {

// Exercises the capillary through a thin subclass that plants a height, a mobility model and bases
// straight into inherited members, so no base calling has to run first. The tests follow the
// signal and sequencing ends as they are set, the mapping of scans to normalised locations, and
// what a copy or an assignment carries over.
class Cap : public seqfit::ZQCapSequen {
public:
    using ZQCapSequen::ZQCapSequen;
    Cap() = default;
    // Cap adds no fields, so the defaulted copy and assignment show exactly what the base class's
    // own versions do.
    Cap(const Cap& other) = default;
    Cap& operator=(const Cap& other) = default;
    void setHeight(double h) { normalizedHeight = h; }
    void giveModel() { mobilShift = std::make_unique<seqfit::ZQMobilShift>(0, 99, 4, 3, 3); }
    // Inserts a single peak reaching three scans to each side of the truncated location: 20 gives
    // 17 to 23.
    void addBase(double location)
    {
        seqfit::ZQPeakSequen p;
        p.setTraceCode(1);
        p.setLocatn(location);
        p.setStartPnt(static_cast<int>(location) - 3);
        p.setEndPnt(static_cast<int>(location) + 3);
        p.setHeight(100);
        const double one = 1.0;
        baseList.insert(std::span<const seqfit::ZQPeakSequen>(&p, 1), std::span<const double>(&one, 1), 1,
                        1.0);
    }
};

TEST(CapSequen, SignalEndMovesTheSequencingEndOnlyDown)
{
    Cap fresh;
    EXPECT_EQ(fresh.getSeqEndPnt(), -1);
    struct Step {
        int e;
        int seqEnd;
    };
    // The first end sets it whatever it is; a larger one later moves the signal end only.
    for (const Step s : {Step{500, 500}, Step{800, 500}, Step{300, 300}, Step{0, 0}, Step{40, 40}}) {
        // The step from 0 to 40 raises the sequencing end again, so an end of 0 counts as not yet
        // set, just like the initial -1.
        fresh.setSignalEndPnt(s.e);
        EXPECT_EQ(fresh.getSignalEndPnt(), s.e) << s.e;
        EXPECT_EQ(fresh.getSeqEndPnt(), s.seqEnd) << s.e;
    }
}

TEST(CapSequen, NormalizedLocations)
{
    // 101 scans make the last index 100, so scan 25 lies exactly a quarter of the way: 2 * 25 /
    // 100 - 1 = -0.5.
    std::vector<std::vector<double>> data(4, std::vector<double>(101, 0.0));
    std::array<double*, 4> p = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
    Cap cap(4, 101, p.data(), 2.0);
    EXPECT_EQ(cap.getSeqEndPnt(), 100);
    EXPECT_EQ(cap.getRawSignalEndPnt(), 100);
    EXPECT_DOUBLE_EQ(cap.getNormalizedLocatn(0), -1.0);
    EXPECT_DOUBLE_EQ(cap.getNormalizedLocatn(100), 1.0);
    EXPECT_DOUBLE_EQ(cap.getNormalizedLocatn(25), -0.5);
    cap.setSignalEndPnt(0); // the sequencing range is now empty
    // With both ends at 0 there is no width to divide by; the result must still be a finite value,
    // outside the usual -1 to 1.
    EXPECT_DOUBLE_EQ(cap.getNormalizedLocatn(0), -2.0);
}

TEST(CapSequen, CopiesAndAssignmentKeepBasesAndModelsApart)
{
    std::vector<std::vector<double>> data(4, std::vector<double>(100, 1.0));
    std::array<double*, 4> p = {data[0].data(), data[1].data(), data[2].data(), data[3].data()};
    Cap source(4, 100, p.data(), 2.0);
    source.setHeight(7.5);
    source.setSignalEndPnt(80);
    source.giveModel();
    source.addBase(20);
    source.addBase(30);
    ASSERT_EQ(source.getNumBases(), 2);

    const Cap copy(source);
    EXPECT_EQ(copy.getNumBases(), 0);
    EXPECT_EQ(copy.getFirstBase(), nullptr);
    EXPECT_EQ(copy.getNormalizedHeight(), 0.0);
    EXPECT_EQ(copy.getMobilShift(), nullptr);
    EXPECT_EQ(copy.getSeqEndPnt(), 80);
    // Setting the signal end to 80 lowered the sequencing end but left the raw end at the last of
    // the 100 scans.
    EXPECT_EQ(copy.getRawSignalEndPnt(), 99);

    Cap target;
    target.giveModel();
    target.addBase(50);
    // Remembered before the assignment, so the check below can tell a kept model from a replaced
    // one.
    const seqfit::ZQMobilShift* own = target.getMobilShift();
    target = source;
    EXPECT_EQ(target.getNormalizedHeight(), 7.5);
    EXPECT_EQ(target.getSeqEndPnt(), 80);
    EXPECT_EQ(target.getNumBases(), 1); // its own base, not the source's
    EXPECT_EQ(target.getMobilShift(), own);
    EXPECT_NE(source.getMobilShift(), own);
    EXPECT_EQ(source.getNumBases(), 2);
    // Each object deletes its own model once when it goes (the sanitizer watches).
}

} // namespace
