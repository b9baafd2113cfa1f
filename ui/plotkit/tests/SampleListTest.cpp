// SampleListTest.cpp -- paging rules of the sample list.
#include <plotkit/SampleListDoc.h>

#include <gtest/gtest.h>

namespace {

// Supplies one empty data document per existing sample and counts what it was asked for.
class Samples : public ZQSampleListDoc {
public:
    // Holds the first index of each page request, in order, so a test can tell a page load from a
    // mere move of the focus.
    std::vector<int> loads;
    void loadNewPage(int first, int count) override
    {
        loads.push_back(first);
        // The bound on total leaves the last page short: with 25 samples, a request for 10 from 20
        // adds only five documents.
        for (int i = first; i < first + count && i < total; ++i)
            Add(new C2DDataVect);
    }
    int total = 0;
};

} // namespace

TEST(SampleList, PagesAndFocus)
{
    Samples list;
    list.total = 25;
    list.initUpdate(25, 10);
    EXPECT_EQ(list.GetSize(), 10);
    EXPECT_TRUE(list.isFocusAtFirst(FALSE));
    for (int i = 0; i < 5; ++i)
        list.goNext(FALSE);
    EXPECT_EQ(list.getFocus(), 5);
    EXPECT_EQ(list.loads, (std::vector<int>{0})); // inside the page: only the focus moves
    for (int i = 0; i < 5; ++i)
        list.goNext(FALSE);
    // Focus 10 lies outside page 0..9, so this step loads the next page. getTraceDoc counts within
    // the page, hence sample 10 is document 0.
    EXPECT_EQ(list.getFocus(), 10);
    EXPECT_EQ(list.getPageStart(), 10);
    EXPECT_EQ(list.getSampleOnFocus(), list.getTraceDoc(0));
    list.goPrevious(FALSE);
    EXPECT_EQ(list.getPageStart(), 0);
    EXPECT_EQ(list.getFocus(), 9);
    EXPECT_EQ(list.getSampleOnFocus(), list.getTraceDoc(9));

    list.goLast(FALSE);
    EXPECT_EQ(list.getPageStart(), 20);
    EXPECT_EQ(list.getFocus(), 24);
    EXPECT_EQ(list.getSampleOnFocus(), list.getTraceDoc(4));
    EXPECT_EQ(list.calculateNumSamplesOnPage(), 5);
    EXPECT_TRUE(list.isFocusAtLast(FALSE));
    // The focus goes back to 23. FALSE asks about the last sample, TRUE about the last page, so
    // the answers differ.
    list.goPrevious(FALSE);
    EXPECT_FALSE(list.isFocusAtLast(FALSE));
    EXPECT_TRUE(list.isFocusAtLast(TRUE));
    list.goLast(TRUE);
    EXPECT_EQ(list.getFocus(), 20);
    EXPECT_EQ(list.getTraceDoc(5), nullptr);
    list.goFirstSample();
    EXPECT_EQ(list.getPageStart(), 0);
    EXPECT_EQ(list.getSampleOnFocus(), list.getTraceDoc(0));

    Samples even;
    even.total = 30;
    even.initUpdate(30, 10);
    even.goLast(FALSE);
    // 30 divides evenly by 10, so the last page must start at 20 and not at an empty 30.
    EXPECT_EQ(even.getPageStart(), 20);
}
