// Base caller: alignment of two base sequences with free end gaps (the clip-point search and the
// read-accuracy checker compare a called read with a known sequence through it).
#pragma once

#include <climits>
#include <cstdio>
#include <memory>
#include <string>

namespace qkcore {

/// Aligns a vertical text against a horizontal one: match +1, mismatch -1, each gap character -3,
/// gaps before the first and after the last aligned character of either text free. The score
/// matrix is not floored at 0, and the alignment ends on the best cell of the last row or column
/// (the leftmost of the last row on ties), so the score can be negative. Comparison is by exact
/// character. Without an alignment (a null or empty text, or memory short for the matrices, which
/// take about 8 bytes per pair of characters) `vout`, `hout` and `concensus` are null and `score`
/// is INT_MIN.
class SW {
public:
    static constexpr int MATCHVAL = 1;
    static constexpr int MISMATCHVAL = -1;
    static constexpr int VGAP_VAL = -3;
    static constexpr int HGAP_VAL = -3;

    SW() = default;
    SW(const char* v, const char* h);
    SW(const SW& o);
    SW& operator=(const SW& o);
    ~SW() = default;

    int score() const { return score_; }
    /// 1-based index in each text of the last aligned character.
    int vcoord() const { return vcoord_; }
    int hcoord() const { return hcoord_; }
    /// Number of leading characters of each text outside the alignment.
    int vpos0() const { return vpos0_; }
    int hpos0() const { return hpos0_; }
    /// Number of alignment columns plus one.
    int alignedLength() const { return outsz_; }
    /// Per column the common letter, or the gap character where the texts differ.
    const char* concensus() const { return text(consensus_); }
    const char* vout() const { return text(vseqout_); }
    const char* hout() const { return text(hseqout_); }
    char gapchar() const { return '*'; }

    /// Prints the title (when not null), where the alignment begins, and the aligned texts and the
    /// consensus in blocks of 50 columns to fp (standard output when null). Returns 1, or 0 without an
    /// alignment.
    int showAlignment(std::FILE* fp, const char* title) const;
    void debug() const;

private:
    // An optional zero-terminated text: absent is not the same as empty.
    using Text = std::unique_ptr<std::string>;
    static const char* text(const Text& t) { return t ? t->c_str() : nullptr; }
    static Text copy(const Text& t) { return t ? std::make_unique<std::string>(*t) : nullptr; }

    void sw_();
    void swwalk_();
    void concensus_();
    void clear();
    int& S(int i, int j)
    {
        return scores_[static_cast<std::size_t>(i) * static_cast<std::size_t>(hsz_ + 1) + j];
    }
    int& P(int i, int j)
    {
        return path_[static_cast<std::size_t>(i - 1) * static_cast<std::size_t>(hsz_) + (j - 1)];
    }

    int vsz_ = 0;
    int hsz_ = 0;
    int outsz_ = 0;
    int vpos0_ = 0;
    int hpos0_ = 0;
    Text vseq_;
    Text hseq_;
    int score_ = INT_MIN;
    Text vseqout_;
    Text hseqout_;
    // S(i, j) for i = 0..vsz_, j = 0..hsz_ (row and column 0 the zero border), and the move into
    // each cell (i, j), i, j from 1: -1 from above, 0 diagonal, +1 from the left.
    std::unique_ptr<int[]> scores_;
    std::unique_ptr<int[]> path_;
    int vcoord_ = 0;
    int hcoord_ = 0;
    Text consensus_;
};

} // namespace qkcore
