// CalledBaseRecordsTest.cpp -- the records a report hands the host: letters, probability slots, the
// mapped confidence and both kinds of peak record.
#include <callplug/CalledBaseRecords.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

using callplug::CalledBaseRecord;
using callplug::CalledBaseRecords;
using callplug::PeakRecord;
using callplug::ZQBaseList;
using callplug::ZQPeakSequen;

namespace {

// Only trace code and location vary; the fixed height, sigma and base feed the expected numbers
// below. The cast drops the fraction, so 100.25 spans scans 94 to 107.
ZQPeakSequen peak(int code, double location)
{
    ZQPeakSequen p;
    p.setTraceCode(code);
    p.setLocatn(location);
    p.setHeight(200.0);
    p.setSigma(3.0);
    p.setBase(12.0);
    p.setStartPnt(static_cast<int>(location) - 6);
    p.setEndPnt(static_cast<int>(location) + 7);
    return p;
}

TEST(CalledBaseRecords, DyePeakNullPeakAndTwoPeakBases)
{
    ZQBaseList list;
    const double p08 = 0.8;
    const ZQPeakSequen onC2 = peak(2, 100.25);
    list.insert(1, &onC2, &p08, 1, 0.5);
    const double one = 1.0;
    // Code 4 lies past the four letters of "ACGT", so this base is expected to read N and fill no
    // probability slot.
    const ZQPeakSequen inserted = peak(4, 117.75);
    list.insert(1, &inserted, &one, 1, -1.0);
    const ZQPeakSequen two[2] = {peak(0, 130.0), peak(3, 131.0)};
    const double probs[2] = {0.6, 0.4};
    list.insert(2, two, probs, 1, 0.0);

    CalledBaseRecords report;
    report.build(list, "ACGT");
    ASSERT_EQ(report.size(), 3);
    const CalledBaseRecord* r = report.data();

    EXPECT_EQ(r[0].letter, 'G');
    EXPECT_EQ(std::memcmp(r[0].unused, "\0\0\0", 3), 0);
    EXPECT_EQ(r[0].numPeaks, 1);
    // The raw confidence was 0.5; halving its sum with 1 gives 0.75, and the same rule takes -1.0
    // to 0.
    EXPECT_FLOAT_EQ(r[0].confidence, 0.75f);
    EXPECT_EQ(r[0].probability[0], 0.0f);
    EXPECT_EQ(r[0].probability[1], 0.0f);
    EXPECT_EQ(r[0].probability[2], 0.8f);
    EXPECT_EQ(r[0].probability[3], 0.0f);
    EXPECT_EQ(r[0].descriptor, 0);
    const PeakRecord& dye = r[0].peaks[0];
    EXPECT_EQ(dye.traceCode, 2);
    EXPECT_EQ(dye.probability, 0.8f);
    EXPECT_EQ(dye.startPnt, 94);
    // 100.25 less or plus a sigma of 3 is exact in float, so plain equality holds.
    EXPECT_EQ(dye.locMinusSigma, 97.25f);
    EXPECT_EQ(dye.location, 100.25f);
    EXPECT_EQ(dye.locPlusSigma, 103.25f);
    EXPECT_EQ(dye.endPnt, 107);
    EXPECT_EQ(dye.height, 200.0f);
    EXPECT_EQ(dye.peakBase, 12.0f);
    // Gaussian area, height times sigma times the root of two pi, about 1503.98. The product is
    // taken in double and narrowed once, which the exact comparison relies on.
    EXPECT_EQ(dye.area, static_cast<float>(200.0 * 3.0 * 2.5066283));

    // An inserted base carries only its place; the unassigned confidence maps to 0.
    EXPECT_EQ(r[1].letter, 'N');
    EXPECT_EQ(r[1].confidence, 0.0f);
    for (float slot : r[1].probability)
        EXPECT_EQ(slot, 0.0f);
    const PeakRecord& none = r[1].peaks[0];
    EXPECT_EQ(none.traceCode, 4);
    // The scans on either side of 117.75, not the 111 and 124 that peak() stored.
    EXPECT_EQ(none.startPnt, 117);
    EXPECT_EQ(none.endPnt, 118);
    EXPECT_EQ(none.locMinusSigma, 117.75f);
    EXPECT_EQ(none.location, 117.75f);
    EXPECT_EQ(none.locPlusSigma, 117.75f);
    EXPECT_EQ(none.height + none.peakBase + none.area, 0.0f);

    // A/T: the ambiguity code, each peak's probability in its own slot.
    EXPECT_EQ(r[2].letter, 'W');
    EXPECT_EQ(r[2].numPeaks, 2);
    // Slots follow the trace code, not the peak order: the second peak has code 3 and lands in
    // slot 3.
    EXPECT_EQ(r[2].probability[0], 0.6f);
    EXPECT_EQ(r[2].probability[3], 0.4f);
    EXPECT_EQ(r[2].peaks[1].traceCode, 3);
}

TEST(CalledBaseRecords, EmptyListStillGivesAnArray)
{
    ZQBaseList list;
    CalledBaseRecords report;
    report.build(list, "ACGT");
    // A built but empty report keeps a non-null pointer; only after clear() is it null.
    EXPECT_NE(report.data(), nullptr);
    EXPECT_EQ(report.size(), 0);
    report.clear();
    EXPECT_EQ(report.data(), nullptr);
}

} // namespace
