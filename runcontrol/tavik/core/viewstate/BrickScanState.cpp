// BrickScanState.cpp -- baselines and noise levels from the first rows of a run, spectral
// separation, window extremes with occurrence counts, and the winning channel of every cell.
#include <tavikcore/BrickScanState.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <stdexcept>

namespace {

// Turns incoming scans into a scrolling brick image. Each accepted scan updates baselines and
// noise thresholds during the first rows, is separated through the run's matrix, adjusts the
// window's minimum and maximum per channel, and is then stored and coloured. Raw and separated
// rows are both kept, and m_inUse with m_thresholdInUse selects the pair that drives scaling.
// Occurrence counts beside the extremes let a row leave the window without a rescan unless it held
// the sole extreme. Unused bricks are left out of scaling and get empty new cells.
constexpr std::uint32_t kNoMinimum = std::numeric_limits<std::uint32_t>::max();

// trunc(value x multiplier), kept inside the 32-bit range the thresholds hold.
std::uint32_t scaledThreshold(std::uint32_t noiseMax, float multiplier)
{
    const double v = std::trunc(double(noiseMax) * double(multiplier));
    // Written as a negated comparison so that a NaN product also ends as 0.
    if (!(v > 0))
        return 0;
    // The bound is tested before the cast, because converting a double too large for 32 bits is
    // undefined.
    return v >= 4294967295.0 ? kNoMinimum : std::uint32_t(v);
}

} // namespace

// One set of counters serves every instance in the process; InitUnusedMarks reads it when asked to
// rebuild.
std::array<int, CBrickScanState::kMaxBricks>& CBrickScanState::NotUsedCounters()
{
    static std::array<int, kMaxBricks> counters{};
    return counters;
}

// The history is at least one row longer than kDropRows, so dropping old rows from a full history
// leaves something, and the window never exceeds the history.
CBrickScanState::CBrickScanState(int bricks, int historyRows, int windowRows)
    : m_n(bricks), m_historyRows(std::max(historyRows, kDropRows + 1)),
      m_windowRows(std::clamp(windowRows, 1, std::max(historyRows, kDropRows + 1)))
{
    // Checked before any buffer is sized, since a negative count would turn into a huge size_t.
    if (bricks < 1 || bricks > kMaxBricks)
        throw std::invalid_argument("the brick display holds 1 to 384 capillaries");
    const std::size_t channels = std::size_t(4 * m_n);
    for (auto* v : {&m_sum, &m_separated, &m_rawNoiseMax, &m_sepNoiseMax, &m_rawThreshold, &m_sepThreshold,
                    &m_max, &m_min})
        v->assign(channels, 0);
    m_baseline.assign(channels, 0.0f);
    m_maxCount.assign(channels, 0);
    m_minCount.assign(channels, 0);
    m_changed.assign(std::size_t(m_n), 0);
    const std::size_t rows = std::size_t(m_historyRows);
    m_rawRows.assign(rows * channels, 0);
    m_sepRows.assign(rows * channels, 0);
    m_currentRows.assign(rows * std::size_t(m_n), 0);
    m_winner.assign(rows * std::size_t(m_n), 0);
    m_fraction.assign(rows * std::size_t(m_n), 0.0);
    m_unusedStart.assign(std::size_t(m_n), false);
    m_markedDuringRun.assign(std::size_t(m_n), false);
    m_unusedNow.assign(std::size_t(m_n), false);
    ResetData(TRUE);
    InitUnusedMarks(TRUE);
}

// The noise maxima are kept unscaled, so a new multiplier can be applied without going back to the
// noise rows.
void CBrickScanState::recomputeThresholds()
{
    for (std::size_t c = 0; c < m_rawThreshold.size(); ++c) {
        m_rawThreshold[c] = scaledThreshold(m_rawNoiseMax[c], m_rawMultiplier);
        m_sepThreshold[c] = scaledThreshold(m_sepNoiseMax[c], m_separatedMultiplier);
    }
}

// Returns TRUE whenever recompute is asked for, even if nothing changed. With recompute FALSE a
// change is only recorded; extremes and stored colours still describe the former settings until
// RecomputeScale runs.
BOOL CBrickScanState::SetImageParameters(int windowRows, float rawMultiplier, float separatedMultiplier,
                                         BOOL hideBelowNoise, BOOL spectralSeparation, BOOL recompute)
{
    bool changed = false;
    windowRows = std::clamp(windowRows, 1, m_historyRows);
    if (windowRows != m_windowRows) {
        m_windowRows = windowRows;
        changed = true;
    }
    if (rawMultiplier != m_rawMultiplier || separatedMultiplier != m_separatedMultiplier) {
        m_rawMultiplier = rawMultiplier;
        m_separatedMultiplier = separatedMultiplier;
        recomputeThresholds();
        changed = true;
    }
    if (bool(hideBelowNoise) != bool(m_hideBelowNoise)) {
        m_hideBelowNoise = hideBelowNoise;
        changed = true;
    }
    if (bool(spectralSeparation) != bool(m_separation)) {
        m_separation = spectralSeparation;
        // Values and thresholds must switch together, or separated values would be compared with
        // raw noise.
        m_inUse = m_separation ? &m_sepRows : &m_rawRows;
        m_thresholdInUse = m_separation ? &m_sepThreshold : &m_rawThreshold;
        changed = true;
    }
    if (recompute && changed)
        return RecomputeScale();
    return recompute;
}

// Row buffers are not cleared; a row count of 0 already keeps them from being read, and new scans
// overwrite them. The matrix and noise row count are fetched again at the next first scan.
void CBrickScanState::ResetData(BOOL resetMarks)
{
    m_rowCount = m_scanCount = m_addCount = 0;
    for (auto* v : {&m_sum, &m_rawNoiseMax, &m_sepNoiseMax, &m_rawThreshold, &m_sepThreshold, &m_max})
        std::fill(v->begin(), v->end(), 0u);
    // Starts at the largest value so that the first real value becomes the minimum.
    std::fill(m_min.begin(), m_min.end(), kNoMinimum);
    std::fill(m_baseline.begin(), m_baseline.end(), 0.0f);
    std::fill(m_maxCount.begin(), m_maxCount.end(), std::uint16_t(0));
    std::fill(m_minCount.begin(), m_minCount.end(), std::uint16_t(0));
    std::fill(m_changed.begin(), m_changed.end(), std::uint8_t(0));
    currentClass.fill(0);
    paintedClass.fill(0);
    if (resetMarks)
        InitUnusedMarks(FALSE);
}

void CBrickScanState::MarkCapillaryUnused(int capillary)
{
    // The absolute distance serves both display directions: with brick0Capillary 95, capillary 90
    // is brick 5; with 0, capillary 5 is brick 5.
    const int brick = std::abs(capillary - brick0Capillary);
    if (brick >= m_n)
        return;
    m_unusedNow[std::size_t(brick)] = true;
    m_markedDuringRun[std::size_t(brick)] = true;
}

// With rebuild the starting marks are read anew from the shared counters; without it the last
// starting marks return. Either way, marks made during the run are dropped.
void CBrickScanState::InitUnusedMarks(BOOL rebuild)
{
    if (rebuild) {
        const auto& counters = NotUsedCounters();
        for (int i = 0; i < m_n; ++i) {
            const int position = std::abs(i - brick0Capillary);
            m_unusedStart[std::size_t(i)] = position < kMaxBricks && counters[std::size_t(position)] != 0;
        }
    }
    std::fill(m_markedDuringRun.begin(), m_markedDuringRun.end(), false);
    m_unusedNow = m_unusedStart;
}

// Recounts both extremes over the rows from "from" to the newest, plus extra when a value is not
// stored yet. Values 5, 9, 9, 3 give maximum 9 counted twice and minimum 3 counted once. With no
// values the result is maximum 0, minimum kNoMinimum and zero counts.
void CBrickScanState::rescanChannel(int channel, int from, const std::uint32_t* extra)
{
    std::uint32_t hi = 0, lo = kNoMinimum;
    std::uint16_t hiCount = 0, loCount = 0;
    auto take = [&](std::uint32_t v) {
        // The zero count test lets the first value in even when it equals the starting extreme,
        // such as a first value of 0.
        if (v > hi || hiCount == 0) {
            hi = v;
            hiCount = 1;
        } else if (v == hi) {
            ++hiCount;
        }
        if (v < lo || loCount == 0) {
            lo = v;
            loCount = 1;
        } else if (v == lo) {
            ++loCount;
        }
    };
    for (int r = from; r < m_rowCount; ++r)
        take(rowInUse(r)[channel]);
    if (extra)
        take(*extra);
    const std::size_t c = std::size_t(channel);
    m_max[c] = hiCount ? hi : 0;
    m_maxCount[c] = hiCount;
    m_min[c] = loCount ? lo : kNoMinimum;
    m_minCount[c] = loCount;
}

// Takes four values per brick and one current per brick. Short input is refused before any state
// changes. The order inside matters: extremes are updated while the new row is still outside the
// history, and colours are computed after it is stored and counted.
bool CBrickScanState::AddScanData(std::span<const std::uint32_t> values,
                                  std::span<const std::uint32_t> currents)
{
    const std::size_t channels = std::size_t(4 * m_n);
    if (values.size() < channels || currents.size() < std::size_t(m_n))
        return false;
    // The run's matrix and noise row count are fetched once, on the first scan after a reset, and
    // hold until the next reset.
    if (m_scanCount == 0) {
        const RunStart start = onRunStart ? onRunStart() : RunStart{};
        m_matrix = start.matrix;
        m_noiseRows = std::max(start.noiseRows, 0);
    }
    const bool noisePhase = m_scanCount < m_noiseRows;

    // Baselines: the mean of the noise rows, every channel.
    if (noisePhase) {
        for (std::size_t c = 0; c < channels; ++c) {
            m_sum[c] += values[c];
            // m_scanCount is raised at the end of the call, hence the + 1. Values 10 and 20 give a
            // baseline of 10, then 15.
            m_baseline[c] = float(double(m_sum[c]) / double(m_scanCount + 1));
        }
    }

    // Separation of the used capillaries; the others keep their last values.
    for (int b = 0; b < m_n; ++b) {
        if (m_unusedNow[std::size_t(b)])
            continue;
        const std::size_t base = std::size_t(4 * b);
        for (int j = 0; j < 4; ++j) {
            // Each output is one row of the 4 by 4 matrix times the four baseline-corrected
            // inputs. Negative results become 0 and large ones stop at the 32-bit limit.
            double v = 0.0;
            for (int k = 0; k < 4; ++k)
                v += (double(values[base + std::size_t(k)]) - double(m_baseline[base + std::size_t(k)])) *
                     double(m_matrix[std::size_t(4 * j + k)]);
            m_separated[base + std::size_t(j)] = v <= 0              ? 0
                                                 : v >= 4294967295.0 ? kNoMinimum
                                                                     : std::uint32_t(v);
        }
    }

    auto used = [this](std::size_t c) { return !m_unusedNow[c / 4]; };
    if (noisePhase) {
        for (std::size_t c = 0; c < channels; ++c) {
            if (!used(c))
                continue;
            m_rawNoiseMax[c] = std::max(m_rawNoiseMax[c], values[c]);
            m_sepNoiseMax[c] = std::max(m_sepNoiseMax[c], m_separated[c]);
            m_rawThreshold[c] = scaledThreshold(m_rawNoiseMax[c], m_rawMultiplier);
            m_sepThreshold[c] = scaledThreshold(m_sepNoiseMax[c], m_separatedMultiplier);
        }
    }
    // True on the first scan after the noise phase, when the thresholds are final and the whole
    // image needs colouring again. It is taken before m_scanCount goes up.
    const bool rescale = m_scanCount == m_noiseRows;

    // The new value joins the window.
    const std::uint32_t* newInUse = m_separation ? m_separated.data() : values.data();
    std::fill(m_changed.begin(), m_changed.end(), std::uint8_t(0));
    for (std::size_t c = 0; c < channels; ++c) {
        if (!used(c))
            continue;
        const std::uint32_t v = newInUse[c];
        if (v > m_max[c]) {
            m_max[c] = v;
            m_maxCount[c] = 1;
            // A moved extreme alters the fraction of the brick's earlier rows too, so the brick is
            // flagged for ComputeRowColors.
            m_changed[c / 4] = 1;
        } else if (v == m_max[c]) {
            ++m_maxCount[c];
        }
        if (v < m_min[c]) {
            m_min[c] = v;
            m_minCount[c] = 1;
            m_changed[c / 4] = 1;
        } else if (v == m_min[c]) {
            ++m_minCount[c];
        }
    }

    // The oldest window row leaves; only a sole extreme forces a rescan.
    if (m_rowCount >= m_windowRows) {
        // With 10 stored rows and a window of 4, row 6 leaves; rows 7 to 9 and the new scan
        // remain.
        const int leaving = m_rowCount - m_windowRows;
        const std::uint32_t* old = rowInUse(leaving);
        for (std::size_t c = 0; c < channels; ++c) {
            if (!used(c))
                continue;
            const bool atMax = old[c] == m_max[c], atMin = old[c] == m_min[c];
            const bool rescan = (atMax && m_maxCount[c] == 1) || (atMin && m_minCount[c] == 1);
            if (rescan) {
                const std::uint32_t hi = m_max[c], lo = m_min[c];
                const std::uint16_t hiCount = m_maxCount[c], loCount = m_minCount[c];
                // The new value is passed separately because it is not in the row buffers yet;
                // without it the recount would miss it.
                rescanChannel(int(c), leaving + 1, &newInUse[c]);
                if (!(atMax && hiCount == 1)) {
                    // Only the minimum was rescanned: the maximum keeps its own bookkeeping.
                    m_max[c] = hi;
                    m_maxCount[c] = std::uint16_t(atMax ? hiCount - 1 : hiCount);
                }
                if (!(atMin && loCount == 1)) {
                    m_min[c] = lo;
                    m_minCount[c] = std::uint16_t(atMin ? loCount - 1 : loCount);
                }
                if (m_max[c] != hi || m_min[c] != lo)
                    m_changed[c / 4] = 1;
            } else {
                // Other rows still hold the extreme, so lowering its count is enough.
                if (atMax)
                    --m_maxCount[c];
                if (atMin)
                    --m_minCount[c];
            }
        }
    }

    // A full history drops its oldest rows at once.
    if (m_rowCount >= m_historyRows) {
        // This comes after the window step, whose row index relies on the old row count.
        const int drop = std::min(kDropRows, m_rowCount);
        const std::size_t keep = std::size_t(m_rowCount - drop);
        auto shift = [&](auto& buffer, std::size_t perRow) {
            // Source and destination overlap, which memmove allows and memcpy does not. All five
            // buffers move by the same number of rows so that a row index keeps meaning one scan.
            std::memmove(buffer.data(), buffer.data() + std::size_t(drop) * perRow,
                         keep * perRow * sizeof(buffer[0]));
        };
        shift(m_rawRows, channels);
        shift(m_sepRows, channels);
        shift(m_currentRows, std::size_t(m_n));
        shift(m_winner, std::size_t(m_n));
        shift(m_fraction, std::size_t(m_n));
        m_rowCount -= drop;
    }

    const std::size_t row = std::size_t(m_rowCount);
    // Both forms are stored whichever is in use, so switching separation can recolour the rows
    // already held.
    std::copy_n(values.data(), channels, m_rawRows.data() + row * channels);
    std::copy_n(m_separated.data(), channels, m_sepRows.data() + row * channels);
    std::copy_n(currents.data(), std::size_t(m_n), m_currentRows.data() + row * std::size_t(m_n));
    ++m_rowCount;
    ++m_scanCount;

    // Must follow the counter updates: ComputeRowColors takes its newest row from m_rowCount and
    // ends the hidden phase by m_scanCount.
    if (rescale)
        RecomputeScale();
    else
        ComputeRowColors(FALSE);
    ++m_addCount;
    return true;
}

// Recounts the window's extremes from the stored rows, then recolours the whole history. Nothing
// extra is passed, as the newest row is already stored; unused bricks keep their extremes.
BOOL CBrickScanState::RecomputeScale()
{
    const int from = std::max(0, m_rowCount - m_windowRows);
    for (int c = 0; c < 4 * m_n; ++c) {
        if (!m_unusedNow[std::size_t(c / 4)])
            rescanChannel(c, from, nullptr);
    }
    ComputeRowColors(TRUE);
    return TRUE;
}

// Writes a winning channel and a fraction from 0 to 1 for each cell it visits. Winner 0 means an
// empty cell, 1 to 4 a channel.
void CBrickScanState::ComputeRowColors(BOOL all)
{
    if (m_rowCount == 0)
        return;
    const int newest = m_rowCount - 1;
    // Once the history outgrows the window, an ordinary scan colours the newest row alone; older
    // rows wait for a call with all set. Before that, the rows of changed bricks are redone as
    // well.
    const int first = (m_rowCount > m_windowRows && !all) ? newest : 0;
    // While noise is being measured the thresholds are not final, so with hiding on these rows
    // stay empty.
    const bool hidden = m_hideBelowNoise && m_scanCount <= m_noiseRows;
    const auto& thresholds = *m_thresholdInUse;
    for (int r = first; r < m_rowCount; ++r) {
        const std::uint32_t* values = rowInUse(r);
        for (int b = 0; b < m_n; ++b) {
            if (!(all || m_changed[std::size_t(b)] || r == newest))
                continue;
            // A brick not used keeps its earlier rows; its new rows stay empty.
            if (m_unusedNow[std::size_t(b)] && r != newest)
                continue;
            const std::size_t cell = idx(r, b);
            std::uint8_t winner = 0;
            double best = 0.0;
            const std::uint32_t current = m_currentRows[cell];
            // The lower limit is inclusive and the upper one exclusive.
            const bool inRange = current < currentLimits.upperLimit && current >= currentLimits.lowerLimit;
            if (inRange && !hidden && !m_unusedNow[std::size_t(b)]) {
                for (int k = 1; k <= 4; ++k) {
                    const std::size_t c = std::size_t(4 * b + k - 1);
                    const std::uint32_t v = values[c];
                    if (m_hideBelowNoise && v <= thresholds[c])
                        continue;
                    // A channel that passes the threshold makes the cell non-empty even if its
                    // fraction is 0; channel 1 stands until a larger fraction is found.
                    if (winner == 0)
                        winner = 1;
                    double f = 0.0;
                    // Equal extremes would divide by zero; the fraction then stays 0. Otherwise
                    // minimum 100, maximum 300 and value 150 give 0.25.
                    if (m_max[c] != m_min[c] && m_max[c] > m_min[c]) {
                        // Rows older than the window may lie outside its extremes.
                        f = (double(v) - double(m_min[c])) / (double(m_max[c]) - double(m_min[c]));
                        f = std::clamp(f, 0.0, 1.0);
                    }
                    // The strict comparison gives a tie to the lower channel.
                    if (f > best) {
                        best = f;
                        winner = std::uint8_t(k);
                    }
                }
            }
            m_winner[cell] = winner;
            m_fraction[cell] = best;
        }
    }
}
