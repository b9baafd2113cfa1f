// ArrayTest.cpp -- ownership, copying, arithmetic, shift and difference of the flat arrays.
#include <math/ZQdbAry.h>
#include <math/ZQRange.h>

#include "MakeArray.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <vector>

namespace {

// Checks the flat arrays and ranges against small hand-computed values. Tests of whole contents
// build their input with make and flatten the result through this helper, so one vector comparison
// covers both length and elements. Ownership is tested by writing through one object and reading
// the raw buffer behind it. Unsupported shift modes end the process, so they run as death tests in
// a child process.
std::vector<double> values(const ZQdbAry& a)
{
    std::vector<double> v;
    for (int i = 0; i < a.getNumData(); ++i)
        v.push_back(a[i]);
    return v;
}

using mathtest::make;

TEST(ZQdbAry, WrappedBufferIsNeverFreedAndMakeOwnMemoryDetaches)
{
    double buffer[3] = {1, 2, 3};
    {
        ZQdbAry wrap(3, buffer);
        wrap[1] = 20;
        EXPECT_EQ(buffer[1], 20);
    }
    EXPECT_EQ(buffer[0], 1); // still there after destruction (ASan would flag a free)

    ZQdbAry wrap(3, buffer);
    // The buffer holds {1, 20, 3} here because the earlier wrapper wrote 20 into it. After
    // detaching, the 99 must land in the private copy and leave buffer[0] at 1.
    wrap.makeOwnMemory();
    wrap[0] = 99;
    EXPECT_EQ(buffer[0], 1);
    EXPECT_EQ(values(wrap), (std::vector<double>{99, 20, 3}));
}

TEST(ZQdbAry, AssignmentFillsEmptyArraysAndWritesThroughWrappedBuffers)
{
    const ZQdbAry src = make({4, 5, 6});

    ZQdbAry empty;
    empty = src;
    EXPECT_EQ(values(empty), (std::vector<double>{4, 5, 6}));

    double buffer[3] = {0, 0, 0};
    ZQdbAry wrap(3, buffer);
    wrap = src;
    EXPECT_EQ(buffer[2], 6);
    // An unchanged address shows that assignment copied the elements into the wrapped buffer
    // instead of replacing the storage.
    EXPECT_EQ(wrap.getDataAddress(0), buffer);

    // Copy construction always owns its copy.
    ZQdbAry copy(wrap);
    copy[0] = -1;
    EXPECT_EQ(buffer[0], 4);

    // A shorter source is never read past its end.
    ZQdbAry longer = make({1, 1, 1, 1, 1});
    longer = src;
    EXPECT_EQ(values(longer), (std::vector<double>{4, 5, 6, 1, 1}));
}

TEST(ZQdbAry, DataAddressIsNullOutsideTheElements)
{
    ZQdbAry a(4);
    EXPECT_EQ(a.getDataAddress(-1), nullptr);
    EXPECT_EQ(a.getDataAddress(4), nullptr);
    EXPECT_EQ(a.getDataAddress(3), a.getDataAddress(0) + 3);
    EXPECT_EQ(ZQdbAry().getDataAddress(0), nullptr);
}

TEST(ZQdbAry, ScalarArithmeticDotProductAndDiff)
{
    ZQdbAry a = make({1, 2, 4});
    // Traced through: {2, 3, 5}, {4, 6, 10}, {2, 4, 8}, then back to {1, 2, 4}. These values are
    // exact in binary, so plain equality is enough.
    a += 1;
    a *= 2;
    a -= 2;
    a /= 2;
    EXPECT_EQ(values(a), (std::vector<double>{1, 2, 4}));
    EXPECT_EQ(a * make({1, 10, 100, 1000}), 421); // summed over a's three elements
    // Each element minus its predecessor, with 0 in the first place: 5-3=2, 4-5=-1, 4-4=0. The
    // length stays the same.
    EXPECT_EQ(values(make({3, 5, 4, 4}).diff()), (std::vector<double>{0, 2, -1, 0}));
    EXPECT_EQ(ZQdbAry().diff().getNumData(), 0);
}

TEST(ZQdbAry, ShiftWithZeroFill)
{
    struct Case {
        int n;
        std::vector<double> expected;
    };
    // A positive n moves elements towards higher indices, a negative one towards lower. Once |n|
    // reaches the length, nothing but fill remains.
    const std::vector<Case> cases = {
        {2, {0, 0, 1, 2}}, {-1, {2, 3, 4, 0}}, {0, {1, 2, 3, 4}}, {4, {0, 0, 0, 0}}, {-7, {0, 0, 0, 0}},
    };
    const ZQdbAry x = make({1, 2, 3, 4});
    for (const Case& c : cases) {
        SCOPED_TRACE(c.n);
        EXPECT_EQ(values(x.shift(c.n, 0)), c.expected);
    }
}

// The library's fatal messages go to standard output; the death statement sends them to
// standard error so that the death test can match them.
TEST(ZQdbAryDeathTest, UnsupportedShiftModesEndTheProcess)
{
    const ZQdbAry x = make({1, 2});
    // An exit status keeps its low eight bits, so 911 is seen as 143.
    EXPECT_EXIT((dup2(2, 1), x.shift(1, 1)), testing::ExitedWithCode(911 & 0xff), "MATHXY: to be finished\n");
    EXPECT_EXIT((dup2(2, 1), x.shift(1, 2)), testing::ExitedWithCode(911 & 0xff), "MATHXY: to be finished\n");
    EXPECT_EXIT((dup2(2, 1), x.shift(1, 3)), testing::ExitedWithCode(911 & 0xff),
                "MATHXY: unrecognized case\n");
}

TEST(ZQunAry, OwnsOrWrapsLikeTheDoubleArray)
{
    unsigned short buffer[2] = {7, 8};
    ZQunAry wrap(2, buffer);
    ZQunAry copy(wrap);
    copy[0] = 1;
    EXPECT_EQ(buffer[0], 7);
    ZQunAry empty;
    empty = copy;
    EXPECT_EQ(empty.getNumData(), 2);
    EXPECT_EQ(empty[0], 1);
    wrap = copy;
    EXPECT_EQ(buffer[0], 1);
}

TEST(ZQRange, LengthsCoverAndUnion)
{
    ZQRange r(3, 7);
    // Both ends count for integers: 7-3+1=5.
    EXPECT_EQ(r.getLength(), 5);
    EXPECT_TRUE(r.covers(3) && r.covers(7) && !r.covers(8));
    // The lower end moves from 3 to 3+4=7 and meets the upper end.
    r.shiftMin(4);
    EXPECT_TRUE(r.isTight());
    EXPECT_TRUE(r.beSameAs(7, 7));
    EXPECT_NE(r, ZQRange(7, 8));

    ZQdbRange d(1, 3);
    d |= ZQdbRange(2, 5);
    EXPECT_EQ(d, ZQdbRange(1, 5));
    // For doubles the length is the plain difference, 5-1=4, without the extra one of the integer
    // range.
    EXPECT_EQ(d.getLength(), 4);
    EXPECT_TRUE(d.covers(5.0) && !d.covers(5.0001));
}

} // namespace
