// BaseListRepairsTest.cpp -- the repairs of a run of three packed bases, of a base split off its
// neighbour and of null bases without room, under each generation's settings, over a small list of
// bases with flat trends.
#include <callkernel/BaseListRepairs.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <string>
#include <vector>

namespace {

struct Base {
    double loc = 0.0;
    int code = 0;
    bool shares = false;
    double sigma = 1.0;
    Base* left = nullptr;
    Base* right = nullptr;

    double getLocatn(int) const { return loc; }
    int getTraceCode(int) const { return code; }
    int getNumPeaks() const { return 1; }
    double getSigma(int) const { return sigma; }
    int getStartPnt(int) const { return static_cast<int>(loc) - 1; }
    int getEndPnt(int) const { return static_cast<int>(loc) + 1; }
    bool isAmbiguious() const { return false; }
    bool sharesPeakWithNeighbour() const { return shares; }
    Base* pnterToNext(int dir) const { return dir == -1 ? left : dir == 1 ? right : nullptr; }
};

// Bases in order from a text of codes (ACGT, N for a null base) at the given scans; an interval
// trend of 10 scans and a width trend of 1.
class List {
public:
    List(const std::string& codes, const std::vector<double>& locs)
    {
        for (std::size_t i = 0; i < codes.size(); ++i) {
            Base& b = bases.emplace_back();
            b.loc = locs[i];
            b.code = static_cast<int>(std::string("ACGTN").find(codes[i]));
            if (i > 0) {
                b.left = &bases[i - 1];
                bases[i - 1].right = &b;
            }
        }
        first = bases.empty() ? nullptr : &bases.front();
    }
    Base* firstBasePnter(int) const { return first; }
    int getNumBasesContiguous(const Base* b) const
    {
        int n = 1;
        for (const Base* o = b->left; o && o->code == b->code; o = o->left)
            ++n;
        for (const Base* o = b->right; o && o->code == b->code; o = o->right)
            ++n;
        return n;
    }
    bool polynomialFitInterval(int order, double* c) const { return flat(order, c, 10.0); }
    bool polynomialFitPeakWidth(int order, double* c) const { return flat(order, c, 1.0); }
    void remove(Base* b)
    {
        (b->left ? b->left->right : first) = b->right;
        if (b->right)
            b->right->left = b->left;
    }
    std::string codes() const
    {
        std::string s;
        for (const Base* b = first; b; b = b->right)
            s += "ACGTN"[b->code];
        return s;
    }
    Base& at(std::size_t i) { return bases[i]; }

private:
    static bool flat(int order, double* c, double v)
    {
        std::fill(c, c + order + 1, 0.0);
        c[0] = v;
        return true;
    }
    std::deque<Base> bases;
    Base* first = nullptr;
};

template <bool Newer>
struct Host {
    static constexpr callkernel::RepairRules kRepairRules =
        Newer ? callkernel::RepairRules{.midpoint = 0.500001,
                                        .spanAsOneDifference = true,
                                        .tripletSpan = 2.80000001,
                                        .tripletFromRunStart = true,
                                        .nullBesideSharedPeak = true,
                                        .skipAfterNullRemoval = false}
              : callkernel::RepairRules{};
    static double trend(const double* c, int, double, double floor) { return std::max(c[0], floor); }
};

TEST(BaseListRepairs, RunOfThreeLosesTheBaseOutOfPlace)
{
    struct Case {
        const char* what;
        std::string codes;
        std::vector<double> locs;
        std::string newer, older;
    };
    const Case cases[] = {
        // Three Gs in 6 scans between bases 24 apart: the one furthest from an even spacing goes.
        {"packed", "ACGGGTA", {0, 10, 20, 23, 26, 34, 44}, "ACGGTA", "ACGGTA"},
        // The neighbours lie 30 apart: past the newer caller's 2.8 intervals, within the older's 3.3.
        {"neighbours far", "ACGGGTA", {0, 7, 17, 20, 23, 37, 47}, "ACGGGTA", "ACGGTA"},
        // A run of three opening the read has no base before it; the older caller then takes the
        // run from its second base, with the T after it as the third, and a G goes.
        {"at the start", "GGGTCA", {0, 3, 6, 8, 18, 28}, "GGGTCA", "GGTCA"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        List newer(c.codes, c.locs), older(c.codes, c.locs);
        Host<true> hn;
        Host<false> ho;
        callkernel::checkTripplet(hn, newer);
        callkernel::checkTripplet(ho, older);
        EXPECT_EQ(newer.codes(), c.newer);
        EXPECT_EQ(older.codes(), c.older);
    }
}

TEST(BaseListRepairs, NullBaseWithoutRoomGoes)
{
    struct Case {
        const char* what;
        std::vector<double> locs;
        bool shared;
        std::string newer, older;
    };
    const Case cases[] = {
        {"neighbours within 1.7 intervals", {0, 10, 16, 26, 36}, false, "ACGT", "ACGT"},
        {"room for the null base", {0, 10, 20, 30, 40}, false, "ACNGT", "ACNGT"},
        // Within 2.4 intervals, beside a base sharing its peak: only the newer caller removes it.
        {"beside a shared peak", {0, 10, 20, 30, 40}, true, "ACGT", "ACNGT"},
        // Two null bases side by side: the older caller goes on past the first one's right
        // neighbour, so the second stays; the newer judges it next, beside C, and it goes too.
        {"two side by side", {0, 10, 13, 16, 20, 30}, false, "ACGT", "ACNGT"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string codes = c.locs.size() == 6 ? "ACNNGT" : "ACNGT";
        List newer(codes, c.locs), older(codes, c.locs);
        newer.at(1).shares = older.at(1).shares = c.shared;
        Host<true> hn;
        Host<false> ho;
        callkernel::removeNullBase(hn, newer);
        callkernel::removeNullBase(ho, older);
        EXPECT_EQ(newer.codes(), c.newer);
        EXPECT_EQ(older.codes(), c.older);
    }
}

TEST(BaseListRepairs, NarrowBaseTouchingItsPartnerGoesWhenItsNeighboursLieWithinAnIntervalAndAFifth)
{
    // The Gs touch (one scan between them) and the narrow one's neighbours lie 12.00001 scans apart
    // by one difference: just inside 1.200001 intervals. The two steps to the base add up to just
    // past it; both callers take the one difference, so both remove the narrow G.
    const std::vector<double> locs = {-10.0, 1.3, 9.0, 13.300010013580321, 23.3};
    List newer("ATGGC", locs), older("ATGGC", locs);
    newer.at(2).sigma = older.at(2).sigma = 0.4;
    Host<true> hn;
    Host<false> ho;
    callkernel::removeSplitBase(hn, newer);
    callkernel::removeSplitBase(ho, older);
    EXPECT_EQ(newer.codes(), "ATGC");
    EXPECT_EQ(older.codes(), "ATGC");
}

} // namespace
