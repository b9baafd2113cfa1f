// Base caller: alignment with free end gaps: matrix fill, trace-back, consensus and printouts.
#include <qkcore/SW.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <new>

namespace qkcore {

namespace {

// Zeroed ints, or null when the count cannot be allocated (huge texts must not end the process).
std::unique_ptr<int[]> allocInts(std::size_t count)
{
    // Dividing the limit avoids the overflow that multiplying count by the element size could
    // cause.
    if (count > SIZE_MAX / sizeof(int))
        return nullptr;
    // The trailing parentheses zero the array. sw_ starts at index 1 and never fills the border
    // row and column, so they stay 0 and leading gaps cost nothing.
    return std::unique_ptr<int[]>(new (std::nothrow) int[count]());
}

std::unique_ptr<int[]> copyInts(const std::unique_ptr<int[]>& src, std::size_t count)
{
    // A null source is not a failure, so callers must look at the source as well to tell the two
    // apart.
    if (!src)
        return nullptr;
    std::unique_ptr<int[]> dst = allocInts(count);
    if (dst)
        std::memcpy(dst.get(), src.get(), count * sizeof(int));
    return dst;
}

} // namespace

// Runs the whole alignment: pad and store the texts, fill the tables with sw_, pick the best end
// cell, trace back with swwalk_ and derive the consensus. Null, empty or oversized texts and
// failed allocations do not throw; they leave no aligned strings, and showAlignment then returns
// 0.
SW::SW(const char* v, const char* h)
{
    if (!v || !h)
        return;
    const std::size_t vlen = std::strlen(v), hlen = std::strlen(h);
    // An empty text has nothing to align; texts beyond the int coordinates cannot be indexed.
    if (vlen == 0 || hlen == 0 || vlen > INT_MAX - 2 || hlen > INT_MAX - 2)
        return;
    try {
        // The leading null character makes the texts 1-based, so v[i] and h[j] line up with table
        // row i and column j.
        vseq_ = std::make_unique<std::string>(std::string(1, '\0') + v);
        hseq_ = std::make_unique<std::string>(std::string(1, '\0') + h);
    } catch (const std::bad_alloc&) {
        clear();
        return;
    }
    vsz_ = static_cast<int>(vlen);
    hsz_ = static_cast<int>(hlen);
    // Scores need an extra border row and column, moves do not. Texts of 3 and 2 characters take 4
    // * 3 = 12 scores and 3 * 2 = 6 moves.
    const std::size_t rows = vlen + 1, cols = hlen + 1;
    // Both factors are below 2^31, so the products fit in 64 bits.
    scores_ = allocInts(rows * cols);
    path_ = scores_ ? allocInts(vlen * hlen) : nullptr;
    if (!scores_ || !path_) {
        clear();
        return;
    }
    sw_();

    // Trailing gaps are free, so the alignment may end anywhere in the last row or last column.
    // Starting from INT_MIN lets a negative score win, and the strict comparison keeps the first
    // of equal cells, with the last row searched first.
    int best = INT_MIN;
    for (int j = 1; j <= hsz_; ++j) {
        if (S(vsz_, j) > best) {
            best = S(vsz_, j);
            vcoord_ = vsz_;
            hcoord_ = j;
        }
    }
    for (int i = 1; i <= vsz_; ++i) {
        if (S(i, hsz_) > best) {
            best = S(i, hsz_);
            vcoord_ = i;
            hcoord_ = hsz_;
        }
    }
    score_ = best;
    // The trace-back starts from vcoord_ and hcoord_, and the consensus reads the strings it
    // produces, so this order is fixed.
    swwalk_();
    concensus_();
}

SW::SW(const SW& o)
{
    *this = o;
}

SW& SW::operator=(const SW& o)
{
    // Without this test clear() would wipe the source of a self-assignment.
    if (this == &o)
        return *this;
    // The old contents go first, so a failed copy leaves this object empty, not with its former
    // alignment.
    clear();
    try {
        vseq_ = copy(o.vseq_);
        hseq_ = copy(o.hseq_);
        vseqout_ = copy(o.vseqout_);
        hseqout_ = copy(o.hseqout_);
        consensus_ = copy(o.consensus_);
    } catch (const std::bad_alloc&) {
        clear();
        return *this;
    }
    // The sizes must come from the source, because clear() has just set this object's own to 0.
    const std::size_t vlen = static_cast<std::size_t>(o.vsz_), hlen = static_cast<std::size_t>(o.hsz_);
    scores_ = copyInts(o.scores_, (vlen + 1) * (hlen + 1));
    path_ = copyInts(o.path_, vlen * hlen);
    // Only a table that the source has and the copy lacks means that memory ran out.
    if ((o.scores_ && !scores_) || (o.path_ && !path_)) {
        clear();
        return *this;
    }
    vsz_ = o.vsz_;
    hsz_ = o.hsz_;
    outsz_ = o.outsz_;
    vpos0_ = o.vpos0_;
    hpos0_ = o.hpos0_;
    score_ = o.score_;
    vcoord_ = o.vcoord_;
    hcoord_ = o.hcoord_;
    return *this;
}

void SW::clear()
{
    vsz_ = hsz_ = outsz_ = vpos0_ = hpos0_ = vcoord_ = hcoord_ = 0;
    score_ = INT_MIN;
    vseq_.reset();
    hseq_.reset();
    vseqout_.reset();
    hseqout_.reset();
    consensus_.reset();
    scores_.reset();
    path_.reset();
}

void SW::sw_()
{
    const char* v = vseq_->c_str();
    const char* h = hseq_->c_str();
    // Each cell reads the ones above, to the left and on the diagonal, so rows and columns must be
    // filled in ascending order.
    for (int i = 1; i <= vsz_; ++i) {
        for (int j = 1; j <= hsz_; ++j) {
            // Ties go to the move from above, then to the diagonal.
            int best = S(i - 1, j) + VGAP_VAL;
            // Moves are -1 for a character of v against a gap, 0 for a pair and 1 for a character
            // of h against a gap; swwalk_ decodes the same values.
            int move = -1;
            const int diag = S(i - 1, j - 1) + (v[i] == h[j] ? MATCHVAL : MISMATCHVAL);
            if (diag > best)
                best = diag, move = 0;
            const int left = S(i, j - 1) + HGAP_VAL;
            if (left > best)
                best = left, move = 1;
            S(i, j) = best;
            P(i, j) = move;
        }
    }
}

void SW::swwalk_()
{
    const char* v = vseq_->c_str();
    const char* h = hseq_->c_str();
    // Every step uses up at least one character, so the path has at most vcoord_ + hcoord_
    // columns.
    const std::size_t L = static_cast<std::size_t>(vcoord_) + static_cast<std::size_t>(hcoord_);
    std::string vbuf, hbuf;
    try {
        vbuf.assign(L + 2, '\0');
        hbuf.assign(L + 2, '\0');
    } catch (const std::bad_alloc&) {
        return;
    }
    // The path is walked from its end, so the buffers fill from right to left and need no
    // reversal.
    std::size_t pos = L;
    int i = vcoord_, j = hcoord_;
    // The walk stops once either text is used up; what remains of the other is a free leading gap
    // and is not output.
    while (i >= 1 && j >= 1) {
        switch (const int move = P(i, j)) {
        case -1:
            vbuf[pos] = v[i];
            hbuf[pos] = gapchar();
            --i;
            break;
        case 0:
            vbuf[pos] = v[i];
            hbuf[pos] = h[j];
            --i, --j;
            break;
        case 1:
            vbuf[pos] = gapchar();
            hbuf[pos] = h[j];
            --j;
            break;
        default:
            std::fprintf(stderr, "SW::swwalk_() encountered %d, not in [-1,..,1]\n", move);
            return;
        }
        --pos;
    }
    // With vcoord_ = 3, hcoord_ = 2 and two diagonal moves, L is 5, pos ends at 3 and filled is 2.
    // That leaves vpos0_ = 1, hpos0_ = 0 and outsz_ = 3, one more than the number of columns.
    const std::size_t filled = L - pos;
    vpos0_ = i;
    hpos0_ = j;
    outsz_ = static_cast<int>(filled + 1);
    try {
        vseqout_ = std::make_unique<std::string>(vbuf, pos + 1, filled);
        hseqout_ = std::make_unique<std::string>(hbuf, pos + 1, filled);
    } catch (const std::bad_alloc&) {
        // The two strings are kept or dropped together, since the readers need both.
        vseqout_.reset();
        hseqout_.reset();
    }
}

// Columns that agree keep their character; mismatches and gaps both become the gap character, so
// the consensus alone cannot tell them apart.
void SW::concensus_()
{
    if (!vseqout_ || !hseqout_)
        return;
    try {
        std::string c(vseqout_->size(), '\0');
        for (std::size_t p = 0; p < c.size(); ++p)
            c[p] = (*vseqout_)[p] == (*hseqout_)[p] ? (*vseqout_)[p] : gapchar();
        consensus_ = std::make_unique<std::string>(std::move(c));
    } catch (const std::bad_alloc&) {
        consensus_.reset();
    }
}

int SW::showAlignment(std::FILE* fp, const char* title) const
{
    if (!vseqout_ || !hseqout_)
        return 0;
    std::FILE* out = fp ? fp : stdout;
    const std::size_t n = std::min(vseqout_->size(), hseqout_->size());
    const std::string none;
    const std::string& cn = consensus_ ? *consensus_ : none;
    if (title)
        std::fprintf(out, "%s\n", title);
    // The positions count the characters skipped before the alignment, so 0 means it starts at the
    // first one.
    std::fprintf(out, "Alignment begins at %d in S1 and %d in S2\n", vpos0_, hpos0_);
    constexpr std::size_t kBlock = 50, kGroup = 10;
    auto line = [&](const char* label, const std::string& s, std::size_t from, std::size_t to,
                    const char* end) {
        std::fputs(label, out);
        for (std::size_t p = from; p < to; ++p) {
            // A missing consensus is printed as blanks, which keeps the three lines the same
            // width.
            std::fprintf(out, "%c", p < s.size() ? s[p] : ' ');
            if ((p - from + 1) % kGroup == 0)
                std::fputs(" ", out);
        }
        std::fputs(end, out);
    };
    // An alignment of 120 columns prints as blocks of 50, 50 and 20; an empty one prints only the
    // heading.
    for (std::size_t from = 0; from < n; from += kBlock) {
        const std::size_t to = std::min(n, from + kBlock);
        line("S1: ", *vseqout_, from, to, "\n");
        line("S2: ", *hseqout_, from, to, "\n");
        line("CN: ", cn, from, to, "\n\n");
    }
    return 1;
}

void SW::debug() const
{
    std::printf("SW @ %p\n", static_cast<const void*>(this));
    std::printf("  vsz_ = %2d  hsz_=%2d outsz_=%2d\n", vsz_, hsz_, outsz_);
    // Skips the leading null character, which would otherwise end the printed text at once.
    std::printf("  vseq_ = [%s]\n", vseq_ ? vseq_->c_str() + 1 : "null");
    std::printf("  hseq_ = [%s]\n", hseq_ ? hseq_->c_str() + 1 : "null");
    std::printf("  vpos0_ = %2d  hpos0_ = %2d\n", vpos0_, hpos0_);
    std::printf("  score_=%2d\n", score_);
    std::printf("  vcoord_ = %4d  hcoord_ = %4d\n", vcoord_, hcoord_);
    std::printf("  vseqout_ = [%s]\n", vseqout_ ? vseqout_->c_str() : "null");
    std::printf("  hseqout_ = [%s]\n", hseqout_ ? hseqout_->c_str() : "null");
    std::printf("scores_:\n");
    if (scores_) {
        // Row 0 and column 0 are the zero border, so a row is hsz_ + 1 entries long.
        for (int i = 0; i <= vsz_; ++i) {
            std::printf("  ");
            for (int j = 0; j <= hsz_; ++j)
                std::printf("%2d ",
                            scores_[static_cast<std::size_t>(i) * static_cast<std::size_t>(hsz_ + 1) + j]);
            std::printf("\n");
        }
    }
    std::printf("path_:\n");
    if (path_) {
        // This table has no border: its first entry is the move for the first character of both
        // texts, and a row is hsz_ entries long.
        for (int i = 0; i < vsz_; ++i) {
            std::printf("  ");
            for (int j = 0; j < hsz_; ++j)
                std::printf("%2d ", path_[static_cast<std::size_t>(i) * static_cast<std::size_t>(hsz_) + j]);
            std::printf("\n");
        }
    }
}

} // namespace qkcore
