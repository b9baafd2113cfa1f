// Tests of the peak-detection record: bands from detection lists and from a band table, medians,
// copies and the printout.
#include <gtest/gtest.h>

#include <initializer_list>
#include <string>

#include <qkcore/Pkdet.h>

using namespace qkcore;

namespace {

// Loads PKDET records from peak, trough and width lists or from a band table, then reads back the
// bands, gaps and medians derived from them. Lists and bands count from 1, which is why this
// helper starts filling at index 1. A loaded record needs one more trough than peaks, so that
// every peak lies between two troughs. Several tests call set() again on the same object: a
// successful call replaces the old bands, and a failed one returns 0, writes to stderr and leaves
// none.
numkit::IVector ivec(std::initializer_list<int> values)
{
    numkit::IVector v(static_cast<long>(values.size()));
    int i = 1;
    for (int x : values)
        v[i++] = x;
    return v;
}

} // namespace

// In the second case peak 3 lies before the first trough, 5, and in the third peak 40 lies after
// the last, 35. Neither has a trough on both sides, so each is dropped with its width of 9, and
// all three cases must end in the same three bands.
TEST(PKDET, BandsFromListsDropUnpairedEndPeaks)
{
    struct Case {
        const char* name;
        numkit::IVector peaks, troughs, widths;
    };
    const Case cases[] = {
        {"paired", ivec({10, 20, 30}), ivec({5, 15, 25, 35}), ivec({4, 5, 6})},
        {"peak before first trough", ivec({3, 10, 20, 30}), ivec({5, 15, 25, 35}), ivec({9, 4, 5, 6})},
        {"peak after last trough", ivec({10, 20, 30, 40}), ivec({5, 15, 25, 35}), ivec({4, 5, 6, 9})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PKDET p;
        ASSERT_EQ(p.set(c.peaks, static_cast<int>(c.peaks.size()), c.troughs, 4, c.widths), 1);
        ASSERT_EQ(p.npk(), 3);
        ASSERT_EQ(p.ntr(), 4);
        const int bgn[] = {5, 15, 25}, mid[] = {10, 20, 30}, end[] = {15, 25, 35}, wid[] = {4, 5, 6};
        for (int i = 1; i <= 3; ++i) {
            const Band b = p.band(i);
            EXPECT_EQ(b.bgn(), bgn[i - 1]);
            EXPECT_EQ(b.mid(), mid[i - 1]);
            EXPECT_EQ(b.end(), end[i - 1]);
            // The width follows its peak, also when the first peak was dropped.
            EXPECT_EQ(b.mwid(), wid[i - 1]);
            EXPECT_EQ(b.ins(), 0);
        }
        EXPECT_EQ(p.medGap(), 10);
        EXPECT_EQ(p.medWid(), 5);
        EXPECT_EQ(p.lgap(1), 10); // the median stands in at both ends
        EXPECT_EQ(p.rgap(3), 10);
        EXPECT_EQ(p.rgap(1), 10);
        const numkit::IVector r = p.rgaps();
        EXPECT_EQ(r[2], p.rgap(2));
    }
}

// Good lists are loaded first, so the zero counts after the failure show that the old three bands
// were cleared as well.
TEST(PKDET, ListsThatDoNotPairUpFailWithTheirMessage)
{
    PKDET p;
    ASSERT_EQ(p.set(ivec({10, 20, 30}), 3, ivec({5, 15, 25, 35}), 4, ivec({1, 1, 1})), 1);
    testing::internal::CaptureStderr();
    // Peaks 10 and 20 both lie inside the troughs 5 to 30, so no end peak can be dropped to mend
    // the counts: two peaks need three troughs, and four are given.
    EXPECT_EQ(p.set(ivec({10, 20}), 2, ivec({5, 15, 25, 30}), 4, ivec({1, 1})), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PKDET::set, Np=2, Nt=4: Nt should == Np+1\n\tpx1=10 tx1=5 pxn=20 txn=30\n");
    EXPECT_EQ(p.npk(), 0);
    EXPECT_EQ(p.ntr(), 0);
    // A failed set() does not change the status; callers have to look at its return value.
    EXPECT_EQ(p.status(), PKDET::READY);

    // No lists at all read nothing outside them.
    testing::internal::CaptureStderr();
    EXPECT_EQ(p.set(numkit::IVector(), 0, numkit::IVector(), 0, numkit::IVector()), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "PKDET::set, Np=0, Nt=0: Nt should == Np+1\n\tpx1=0 tx1=0 pxn=0 txn=0\n");
}

TEST(PKDET, MediansTruncateTheMeanOfTheMiddlePairAndOneBandHasNoGap)
{
    PKDET p;
    // Peaks 10, 14, 19, 25, 34: gaps 4, 5, 6, 9.
    ASSERT_EQ(p.set(ivec({10, 14, 19, 25, 34}), 5, ivec({8, 12, 16, 22, 30, 36}), 6, ivec({3, 8, 4, 7, 5})),
              1);
    // The middle pair of the four gaps is 5 and 6, and (5 + 6) / 2 truncates to 5. The widths,
    // sorted 3, 4, 5, 7, 8, have a single middle value.
    EXPECT_EQ(p.medGap(), 5);
    EXPECT_EQ(p.medWid(), 5);
    ASSERT_EQ(p.set(ivec({10, 14, 19, 25}), 4, ivec({8, 12, 16, 22, 30}), 5, ivec({3, 8, 4, 7})), 1);
    EXPECT_EQ(p.medGap(), 5); // gaps 4, 5, 6: the middle one
    EXPECT_EQ(p.medWid(), 5); // widths 3, 4, 7, 8: (4 + 7) / 2

    ASSERT_EQ(p.set(ivec({10}), 1, ivec({5, 15}), 2, ivec({6})), 1);
    // With no neighbouring peak there is no gap to take a median of, so it is 0, and so are the
    // end gaps that fall back on it.
    EXPECT_EQ(p.medGap(), 0);
    EXPECT_EQ(p.medWid(), 6);
    EXPECT_EQ(p.lgap(1), 0);
    EXPECT_EQ(p.rgap(1), 0);
}

TEST(PKDET, BandTableNeighboursMeetWhereTheWiderGivesWay)
{
    BandVector table(2);
    // The bands overlap from 12 to 15. The first spans 10 lines and the second 18, so the shared
    // boundary becomes 15.
    table[1] = Band(5, 10, 15, 7, 0);
    table[2] = Band(12, 20, 30, 9, 1);
    PKDET p;
    ASSERT_EQ(p.set(table, 2), 1);
    // set() writes the moved boundary back into the caller's table, not just into its own record.
    EXPECT_EQ(table[2].bgn(), 15); // the second band is wider, so its begin moves
    EXPECT_EQ(p.bbgn(1), 5);
    EXPECT_EQ(p.bend(1), 15);
    EXPECT_EQ(p.bbgn(2), 15);
    EXPECT_EQ(p.bend(2), 30);
    // A band before the last counts both ends, 15 - 5 + 1 = 11.
    EXPECT_EQ(p.bwid(1), 11);
    EXPECT_EQ(p.bwid(2), 15); // the last band counts end - begin
    EXPECT_EQ(p.ins(2), 1);
    EXPECT_EQ(p.rgap(1), 10);

    // A wider first band gives way instead.
    table[1] = Band(0, 10, 18, 0, 0);
    table[2] = Band(14, 20, 22, 0, 0);
    ASSERT_EQ(p.set(table, 2), 1);
    EXPECT_EQ(table[1].end(), 14);
    EXPECT_EQ(p.bend(1), 14);

    testing::internal::CaptureStderr();
    // The count passed in decides, not the table's size: 0 fails although the table still holds
    // two bands.
    EXPECT_EQ(p.set(table, 0), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "PKDET::set, Np=0, Nt=1: Nt!=Np+1\n");
    EXPECT_EQ(p.npk(), 0);
}

TEST(PKDET, CopiesAreDeepAndThePrintoutListsEveryBand)
{
    PKDET p;
    ASSERT_EQ(p.set(ivec({10, 20}), 2, ivec({5, 15, 25}), 3, ivec({4, 6})), 1);
    PKDET q(p);
    // Releasing the source before reading the copy would expose any storage the two shared.
    p.release();
    EXPECT_EQ(p.npk(), 0);
    ASSERT_EQ(q.npk(), 2);
    EXPECT_EQ(q.bmid(2), 20);

    testing::internal::CaptureStdout();
    // The only gap, 10, is also the median, so it fills both outer gaps; the median width is (4 +
    // 6) / 2 = 5.
    q.debug();
    EXPECT_EQ(testing::internal::GetCapturedStdout(),
              "PKDET::debug\n"
              "Np=  2   Nt=  3   medGap=10   medWid= 5\n"
              "  1:    5|  10|  15, lgap=10 rgap=10 width= 4 ins=0\n"
              "  2:   15|  20|  25, lgap=10 rgap=10 width= 6 ins=0\n");
    testing::internal::CaptureStdout();
    p.debug();
    const std::string empty = testing::internal::GetCapturedStdout();
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test. The pointer value after "ptr_=" is left out of the comparison below.
    EXPECT_EQ(empty.rfind("PKDET::debug\nNp=  0   Nt=  0", 0), 0u) << empty;
    EXPECT_NE(empty.find("\nPKDET::debug failed: ptr_="), std::string::npos) << empty;
}
