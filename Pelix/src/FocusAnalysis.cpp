// FocusAnalysis.cpp -- moving sums, the total peak, per-capillary fits and the robust means.
#include <pelix/FocusAnalysis.h>

#include <pelix/PelixConfig.h>
#include <pelix/PelixUtils.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <limits>
#include <numeric>

namespace {

// Finds the focus position from the signals of up to 96 capillaries while the focus moves step by
// step. PrepareScan resets the state for a coarse or fine scan; OnScanPacket then joins a forward
// and a reverse stroke into one line, updates each capillary's moving sum and the total, and
// returns action bits when the scan should end. Afterwards RatePeakHeights rejects odd capillaries
// and rebuilds the totals, which must happen before FindFocus if it is to count. FindFocus locates
// the total peak, gives each capillary a position and averages the good ones. The capillary
// statuses carry each stage's verdict to the next.
constexpr std::size_t kDirectionOffset = 74;
// A fit without a vertex gets this position: far outside the travel, so it sorts past every
// real position and lands outside any window around the final position.
constexpr int kNoVertex = 100000;

/// A 32-bit value for a double that may lie past its range: hostile packets can make sums and fits
/// as large as they like, and a conversion out of range is undefined.
std::int32_t saturated(double value)
{
    constexpr double low = std::numeric_limits<std::int32_t>::min();
    constexpr double high = std::numeric_limits<std::int32_t>::max();
    // NaN has to be caught first: it compares false with both bounds, so clamp would pass it on to
    // the cast.
    return std::isnan(value) ? 0 : static_cast<std::int32_t>(std::clamp(value, low, high));
}

// Sample standard deviation from running sums, so no values need to be kept. For 1 and 3 the sums
// are n = 2, 4 and 10, giving a variance of (20 - 16) / 2 = 2. Rounding can push the variance of
// nearly equal values below 0, which counts as 0.
double sampleSdev(double n, double sum, double squares)
{
    if (n <= 1)
        return 0.0;
    double variance = (n * squares - sum * sum) / ((n - 1) * n);
    return variance > 0 ? std::sqrt(variance) : 0.0;
}

} // namespace

// A good capillary, or a status not listed, gives an empty text, so the result can be printed
// without a check.
const char* FocusStatusText(int status)
{
    switch (status) {
    case kFocusTooHighLow:
        return "Peak Position Too High/Low";
    case kFocusUnreliable:
        return "Unreliable Peak Position";
    case kFocusImpossible:
        return "Impossible Peak Position";
    case kFocusBadHeight:
        return "Bad Peak Height";
    default:
        return "";
    }
}

// The value buffer has 96 entries whatever the capillary count, because SumStrokeData is asked for
// 96 values per packet.
FocusAnalysis::FocusAnalysis(int capillaries)
    : m_caps(static_cast<std::size_t>(std::clamp(capillaries, 0, 96))), m_values(96, 0)
{ }

// Line j lies at stepsPerLine * j + start. The width is the number of lines in the moving sum; it
// is also a divisor and a modulus, so it must not become 0.
void FocusAnalysis::SetGeometry(int stepsPerLine, int start, int width)
{
    m_step = stepsPerLine;
    m_start = start;
    m_width = std::clamp(width, 1, 21);
}

// PrepareScan clears the profiles itself only for a fine scan; before a coarse one they keep
// earlier lines unless this is called.
void FocusAnalysis::ClearScanData()
{
    for (Capillary& cap : m_caps)
        cap.profile.fill(0);
    m_x.fill(0);
}

// Turning the scan off also ends collecting, so later packets are ignored until PrepareScan allows
// collecting again.
void FocusAnalysis::SetScanRunning(bool running)
{
    m_running = running;
    m_collecting = running;
}

// Sets collecting but leaves the running flag to the first packet. The ring of coarse totals needs
// no reset: it is read only after a full window of lines has overwritten it.
int FocusAnalysis::PrepareScan(int lines, bool fine)
{
    m_lines = std::clamp(lines, 0, kFocusMaxLines);
    m_fine = fine;
    m_totals.assign(static_cast<std::size_t>(m_lines), 0.0);
    m_stored = 0;
    if (fine) {
        for (Capillary& cap : m_caps) {
            cap.fineSums.fill(0.0);
            cap.profile.fill(0);
        }
        m_n = m_sp = m_sp2 = m_sp3 = m_sp4 = 0.0;
        m_x.fill(0);
    }
    m_bestTotal = 0.0;
    m_left = 0.0;
    m_right = kFocusTravel;
    m_fullSeen = false;
    m_collecting = true;
    m_k = 0;
    // -1 means that no first usable line is known yet.
    m_j0 = -1;
    m_good = 0;
    m_misaligned = 0;
    for (Capillary& cap : m_caps) {
        cap.status = kFocusGood;
        cap.maximumPosition = 0;
        cap.maximum = 0.0;
        cap.focusValue = 0.0;
        cap.movingSum = 0.0;
        cap.ring.fill(0.0);
    }
    return 1;
}

// Returns action bits, which can be combined, and adds its messages to `trace` unless that is
// null. A forward stroke only loads the accumulators; the reverse stroke that follows completes
// the line and does all the evaluation.
unsigned FocusAnalysis::OnScanPacket(std::span<const std::byte> packet, std::string* trace)
{
    if (!(m_k < m_lines && m_collecting)) {
        SetScanRunning(false);
        return kNone;
    }
    if (m_k == 0)
        SetScanRunning(true);
    const int mask = m_k == 0 ? 0 : 3;

    const int half = (m_width - 1) / 2;
    const bool full = CountFullStrokes(packet, nullptr, 96);
    if (full && !m_fullSeen) {
        m_fullSeen = true;
        m_j0 = std::max(1, m_k - half);
        m_x0 = m_step * m_j0 + m_start;
    }
    // The values persist from stroke to stroke: a reverse stroke adds to what its forward stroke
    // left there.
    SumStrokeData(packet, m_values.data(), mask, 96);
    // The size is checked before the byte is read; a packet too short to hold it is handled as a
    // reverse stroke.
    const bool forward =
        packet.size() > kDirectionOffset && static_cast<char>(packet[kDirectionOffset]) == 'F';
    const std::size_t n = m_caps.size();
    for (std::size_t c = 0; c < n; ++c) {
        auto value = static_cast<std::uint32_t>(m_values[c]);
        m_caps[c].accumulator = forward ? value : m_caps[c].accumulator + value;
    }
    if (forward || !m_running)
        return kNone;
    if (m_k == 0)
        for (Capillary& cap : m_caps)
            cap.accumulator = 0;

    const int j = m_k - half;
    const int x = m_step * j + m_start;
    // Hundredths of the position keep the fourth powers in the fit small; the vertex is multiplied
    // by 100 to get back to steps.
    const double p = x * 0.01;
    if (m_j0 == -1) {
        m_j0 = std::max(1, j);
        m_x0 = x;
    }
    m_jN = j;
    m_xN = x;
    // The fit waits until the ring has gone round once, so that seeded entries do not shape the
    // curve. The same flag guards the shared sums and each capillary's own, because the fit needs
    // both over the same lines.
    const bool moments = m_fine && m_fullSeen && m_k > m_width;
    if (moments) {
        m_n += 1;
        m_sp += p;
        m_sp2 += p * p;
        m_sp3 += p * p * p;
        m_sp4 += p * p * p * p;
    }
    const int slot = m_k % m_width;
    double total = 0.0;
    for (Capillary& cap : m_caps) {
        const double v = static_cast<double>(cap.accumulator) / m_width;
        long long truncated = 0;
        // The sum is cut to a whole number after every entry, so a ring of entries such as 0.5
        // still counts as empty.
        for (int i = 0; i < m_width; ++i)
            truncated = static_cast<long long>(static_cast<double>(truncated) +
                                               cap.ring[static_cast<std::size_t>(i)]);
        // With a width of 5 and a signal of 100, every entry becomes 20 and the sum 100. Without
        // this the sum would climb from 0 over the first lines and look like a rising flank.
        if (truncated == 0) {
            // A ring that holds nothing yet starts from this line's signal in every entry.
            cap.movingSum = cap.accumulator;
            std::fill(cap.ring.begin(), cap.ring.begin() + m_width, v);
        }
        cap.movingSum = cap.movingSum - cap.ring[static_cast<std::size_t>(slot)] + v;
        cap.ring[static_cast<std::size_t>(slot)] = v;
        // The strict comparison keeps the first position of a maximum that is reached more than
        // once.
        if (cap.movingSum > cap.maximum) {
            cap.maximum = cap.movingSum;
            cap.maximumPosition = x;
        }
        // The first lines have a negative centre line and therefore no place in the profile.
        if (j >= 0 && j < kFocusMaxLines) {
            cap.profile[static_cast<std::size_t>(j)] = saturated(cap.movingSum);
            m_x[static_cast<std::size_t>(j)] = x;
        }
        total += cap.movingSum;
        if (moments) {
            cap.fineSums[0] += cap.movingSum;
            cap.fineSums[1] += p * cap.movingSum;
            cap.fineSums[2] += p * p * cap.movingSum;
        }
    }

    // A coarse scan has passed its peak when the total from one window ago is the highest in the
    // ring and the current total is lower by less than a fifth of itself. With 1000 now, an old
    // total of 1100 qualifies, but 1300 does not.
    bool passed = false;
    if (!m_fine) {
        const int window = std::min(2 * m_width, 150);
        const auto i = static_cast<std::size_t>(m_k % window);
        if (m_k >= window) {
            double highest = 0.0;
            for (int e = 0; e < window; ++e)
                highest = std::max(highest, m_coarseRing[static_cast<std::size_t>(e)]);
            const double old = m_coarseRing[i];
            passed = old - total > 0 && old - total < 0.2 * total && highest <= old;
        }
        // The slot held the oldest total until now, so it is overwritten only after the
        // comparison.
        m_coarseRing[i] = total;
    }
    if (total > m_bestTotal)
        m_bestTotal = total;
    // The centre line grows by one per line, so the count of stored totals is also the end index
    // FindTotalPeak walks to.
    if (j >= 0 && j < m_lines) {
        m_totals[static_cast<std::size_t>(j)] = total;
        ++m_stored;
    }
    // From here on m_k is the number of completed lines, which is what the message and the travel
    // check use.
    ++m_k;

    unsigned action = kNone;
    char text[256];
    // The first usable line may lie past the planned ones; it then has no total to fall below.
    const double first = m_j0 >= 0 && m_j0 < m_lines ? m_totals[static_cast<std::size_t>(m_j0)] : 0.0;
    // While all capillaries are still seen the scan goes on, however low the total. Otherwise it
    // stops once the total falls below that of the first usable line, or once a coarse peak has
    // passed.
    if (!full && (total < first || passed)) {
        // FindTotalPeak later uses this as the base from which it measures the height of the peak.
        m_stopValue = std::max(total, first);
        std::snprintf(
            text, sizeof text,
            "Scan stopping at: Focus steps = %4d  dCapSum = %8.1f\nCan no longer find all caps & data "
            "value is low.\n",
            m_k, total);
        if (trace)
            *trace += text;
        SetScanRunning(false);
        action |= kStopScan;
    }
    // The product is formed in 64 bits so that a large step cannot overflow. Using up the travel
    // can add the abort bit to a stop bit set just before.
    if (static_cast<long long>(m_step) * m_k > kFocusTravel) {
        if (trace)
            *trace += "Instrument Out of Alignment.  AutoFocusing Abort!\n";
        SetScanRunning(false);
        action |= kAbortScan;
    }
    return action;
}

// Compares each capillary's highest moving sum with the median of all: above three times or below
// a third of it is a bad height. With a median of 900, heights from about 300 to 2700 pass.
int FocusAnalysis::RatePeakHeights()
{
    const int from = std::max(m_j0, 0);
    const int to = std::min(m_jN, kFocusMaxLines - 1);
    std::vector<std::int32_t> heights(m_caps.size(), 0);
    for (std::size_t c = 0; c < m_caps.size(); ++c) {
        std::int32_t highest = 0;
        for (int j = from; j <= to; ++j)
            highest = std::max(highest, m_caps[c].profile[static_cast<std::size_t>(j)]);
        m_caps[c].peakHeight = highest;
        heights[c] = highest;
    }
    m_median = MedianOfInts(heights.data(), static_cast<int>(heights.size()));
    for (Capillary& cap : m_caps)
        if (cap.peakHeight > 3 * m_median || cap.peakHeight < m_median * 0.3333333333333333)
            cap.status = kFocusBadHeight;
    // The totals are rebuilt without the rejected capillaries, so one very bright capillary cannot
    // decide where the total peak lies. Lines outside the usable range stay 0.
    std::fill(m_totals.begin(), m_totals.end(), 0.0);
    for (const Capillary& cap : m_caps) {
        if (cap.status >= 1)
            continue;
        for (int j = from; j <= to && j < m_lines; ++j)
            m_totals[static_cast<std::size_t>(j)] += cap.profile[static_cast<std::size_t>(j)];
    }
    return 1;
}

// Walks the totals as alternating peaks and valleys, measures how wide each peak is at a common
// level and sets a window around the widest. The capillary positions and their means do not depend
// on this window.
void FocusAnalysis::FindTotalPeak()
{
    const int begin = std::max(m_j0, 0);
    const int end = std::min(m_stored, m_lines);
    auto T = [this](int j) { return m_totals[static_cast<std::size_t>(j)]; };
    double top = 0.0;
    int topAt = -1;
    for (int j = begin; j < end; ++j)
        if (T(j) > top) {
            top = T(j);
            topAt = j;
        }
    // A rise or fall has to exceed 1% of the highest total to count; smaller ones are taken as
    // ripple.
    const double h = 0.01 * top;

    struct Point {
        double value;
        int at;
    };
    // Valley i lies before peak i and valley i + 1 after it, so ten peaks need eleven valleys.
    // Peaks past the tenth are not kept.
    std::vector<Point> peaks;
    std::array<Point, 11> valleys;
    valleys.fill(Point{top, 0});
    int valleyCount = 0;
    if (begin < end) {
        // Start at the first local minimum: descend while the totals do not rise.
        int s = -1;
        int lastFall = 0;
        double lowest = T(begin);
        for (int j = begin; j + 1 < end; ++j) {
            lowest = std::min(lowest, T(j));
            if (T(j + 1) > T(j)) {
                s = j;
                break;
            }
            if (T(j + 1) < T(j))
                lastFall = j + 1;
            lowest = std::min(lowest, T(j + 1));
        }
        // Totals that never rise start the walk at the last line where they fell.
        if (s < 0)
            s = lastFall;
        valleys[0] = Point{lowest, s};
        valleyCount = 1;

        bool peakState = true;
        Point running{0.0, s};
        Point valley{top, s};
        // The loop header has no increment because the line that ends a peak is examined a second
        // time as the possible start of a valley.
        for (int j = s; j < end;) {
            const double v = T(j);
            if (peakState) {
                if (v > running.value) {
                    running = Point{v, j};
                } else if (v < running.value - h) {
                    // With a highest total of 1000 the margin is 10: after a peak of 1000, a total
                    // of 995 changes nothing and 989 records the peak. A peak still climbing at
                    // the last line is never recorded.
                    if (peaks.size() < 10)
                        peaks.push_back(running);
                    running = Point{0.0, j};
                    peakState = false;
                    continue; // the same index, now looking for the valley
                }
                ++j;
            } else {
                if (v < valley.value)
                    valley = Point{v, j};
                // The last line closes an open valley too, so that a recorded peak has one on both
                // sides.
                if (v > valley.value + h || j == end - 1) {
                    if (valleyCount < 11)
                        valleys[static_cast<std::size_t>(valleyCount++)] = valley;
                    valley = Point{top, j};
                    peakState = true;
                    // The same index starts the next peak; its value beats the reset running peak
                    // unless it is 0, so the walk cannot come back here.
                    if (v > running.value)
                        running = Point{v, j};
                }
                ++j;
            }
        }
    }
    // The highest total need not be among the recorded peaks, for instance when it lies on the
    // last line; then only the first valley can raise the level.
    int main = -1;
    for (std::size_t i = 0; i < peaks.size(); ++i)
        if (peaks[i].value == top && peaks[i].at == topAt)
            main = static_cast<int>(i);
    // The level starts halfway between the stop value and the top, 700 for 400 and 1000, and is
    // raised to the valleys beside the main peak if they are higher.
    double level = (top - m_stopValue) * 0.5 + m_stopValue;
    if (main >= 0) {
        level = std::max({level, valleys[static_cast<std::size_t>(main)].value,
                          valleys[static_cast<std::size_t>(main) + 1].value});
    } else {
        level = std::max(level, valleys[0].value);
    }
    // A single peak below the level would have no width there, so the level drops to two thirds of
    // that peak.
    if (peaks.size() == 1 && level > peaks[0].value)
        level = peaks[0].value * 0.6666666666666666;

    double width = 0.0;
    int centre = -1;
    for (std::size_t i = 0; i < peaks.size(); ++i) {
        const Point peak = peaks[i];
        const Point before = valleys[i];
        const Point after = valleys[i + 1];
        double left = before.at;
        // A valley at or above the level is itself the edge, since the totals do not cross the
        // level on that side.
        if (before.value >= level) {
            left = before.at;
        } else if (peak.value < level) {
            left = peak.at;
        } else {
            for (int a = peak.at; a >= before.at && a >= begin; --a)
                if (T(a) < level) {
                    left = a + (level - T(a)) / (T(a + 1) - T(a));
                    break;
                }
        }
        double right = after.at;
        if (after.value >= level) {
            right = after.at;
        } else if (peak.value < level) {
            right = peak.at;
        } else {
            for (int b = peak.at; b <= after.at && b < end; ++b)
                if (T(b) < level) {
                    right = b - (level - T(b)) / (T(b - 1) - T(b));
                    break;
                }
        }
        if (right - left > width) {
            width = right - left;
            centre = peak.at;
        }
    }
    m_left = m_step * (centre - width * 0.5) + m_start;
    m_right = m_left + m_step * width;
}

// After a coarse scan a capillary's position is where its moving sum was highest. After a fine
// scan it is the vertex of a parabola fitted by least squares to the moving sums.
void FocusAnalysis::CapillaryFocusPositions()
{
    for (Capillary& cap : m_caps) {
        if (!m_fine) {
            cap.position = cap.maximumPosition;
            continue;
        }
        const double n = m_n;
        // The normal equations are solved by elimination: d is the pivot after removing the
        // constant term, `below` the one after removing the linear term. Either being 0 means the
        // lines do not determine a parabola, as when no line was collected at all.
        const double d = n * m_sp2 - m_sp * m_sp;
        const double e = n * m_sp3 - m_sp2 * m_sp;
        const double sm = cap.fineSums[0];
        const double spm = cap.fineSums[1];
        const double sp2m = cap.fineSums[2];
        bool degenerate = d == 0.0;
        double vertex = 0.0;
        if (!degenerate) {
            const double r = e / d;
            const double f = n * spm - sm * m_sp;
            const double below = (n * m_sp4 - m_sp2 * m_sp2) - r * e;
            degenerate = below == 0.0;
            if (!degenerate) {
                const double a = ((n * sp2m - sm * m_sp2) - f * r) / below;
                const double b = (f - a * e) / d;
                vertex = -b / (2 * a) * 100;
                degenerate = a == 0.0 || !std::isfinite(vertex);
            }
        }
        if (degenerate) {
            // No vertex: the capillary must not pull any mean nor count as reliable.
            cap.focusValue = kNoVertex;
            cap.position = kNoVertex;
            cap.status = kFocusImpossible;
            continue;
        }
        cap.focusValue = vertex;
        if (vertex < 0 || vertex > kFocusTravel)
            cap.status = kFocusImpossible;
        // A maximum on the first or last usable line may belong to a peak outside the scanned
        // range. This test comes last, so its status replaces an impossible one or a bad height.
        if (cap.maximumPosition == m_x0 || cap.maximumPosition == m_xN)
            cap.status = kFocusUnreliable;
        // A vertex far past the travel is impossible all the same; bounded, it keeps its side.
        cap.position = saturated(std::clamp(std::floor(vertex + 0.5), double(-kNoVertex), double(kNoVertex)));
    }
}

// Averages the good capillaries in the middle half of all positions, which keeps outliers on
// either side from shifting the result. It gives NaN when that middle half holds no good one.
double FocusAnalysis::InterquartileMean()
{
    const int n = Count();
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [this](int a, int b) { return Cap(a).position < Cap(b).position; });
    // For 96 capillaries the ranks run from 24 to 71. Rejected capillaries take up ranks as well,
    // although they do not enter the sum.
    const int q1 = static_cast<int>(std::floor((n - 1) * 0.25 + 0.5));
    const int q3 = static_cast<int>(std::floor((n - 1) * 3 * 0.25 + 0.5));
    double sum = 0.0;
    int count = 0;
    for (int rank = 0; rank < n; ++rank) {
        Capillary& cap = Cap(order[static_cast<std::size_t>(rank)]);
        cap.inRange = rank >= q1 && rank <= q3;
        if (cap.inRange && cap.status < 1) {
            sum += cap.position;
            ++count;
        }
    }
    return count ? sum / count : std::numeric_limits<double>::quiet_NaN();
}

// Averages the good capillaries closest to m, at most half of the full count: 48 of 96. If fewer
// are good, all of those are used.
double FocusAnalysis::NearestHalfMean(int m)
{
    const int n = Count();
    std::vector<int> order(static_cast<std::size_t>(n));
    std::iota(order.begin(), order.end(), 0);
    auto distance = [this, m](int c) { return std::abs(static_cast<long long>(m) - Cap(c).position); };
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return distance(a) < distance(b); });
    m_lowUsed = 0;
    m_highUsed = 0;
    int met = 0;
    int used = 0;
    double sum = 0.0;
    for (int c : order) {
        Capillary& cap = Cap(c);
        cap.used = false;
        if (cap.status >= 1)
            continue;
        // The loop continues past the limit because it also has to clear the used mark of the
        // remaining capillaries.
        if (++met > n / 2)
            continue;
        cap.used = true;
        sum += cap.position;
        ++used;
        // The order runs outwards from m, so the last index kept on each side is the farthest used
        // capillary. A side without one keeps index 0.
        if (cap.position < m)
            m_lowUsed = c;
        else if (cap.position > m)
            m_highUsed = c;
    }
    return used ? sum / used : std::numeric_limits<double>::quiet_NaN();
}

// Averages in two steps: the interquartile mean gives a robust centre, and the mean of the
// capillaries nearest to it gives the position, rounded to whole steps. Returns -1 when either
// mean has no good capillary to work with.
int FocusAnalysis::FindFocus(int focusThreshold)
{
    FindTotalPeak();
    CapillaryFocusPositions();
    const double q = InterquartileMean();
    if (!std::isfinite(q)) {
        m_nearestHalf = q;
        return -1;
    }
    const double h = NearestHalfMean(static_cast<int>(q));
    m_nearestHalf = h;
    if (!std::isfinite(h))
        return -1;
    const int position = static_cast<int>(std::floor(h + 0.5));
    if (m_fine)
        ArrayStatistics(position, focusThreshold);
    return position;
}

// Fills the figures for the report and marks capillaries too far from the final position. The
// first pass takes every capillary with a status below 2, before the window test changes any
// status.
void FocusAnalysis::ArrayStatistics(int final, int focusThreshold)
{
    const int n = Count();
    double count = 0, sum = 0, squares = 0;
    double high = m_nearestHalf, low = m_nearestHalf;
    for (const Capillary& cap : m_caps) {
        if (cap.status >= 2)
            continue;
        count += 1;
        sum += cap.focusValue;
        squares += cap.focusValue * cap.focusValue;
        high = std::max(high, cap.focusValue);
        low = std::min(low, cap.focusValue);
    }
    m_allCount = static_cast<int>(count);
    m_allMean = count ? sum / count : 0.0;
    m_allSdev = sampleSdev(count, sum, squares);
    m_allRange = high - low;

    // A threshold of 0 or less means 150 steps; a final position of 4200 then accepts 4050 to
    // 4350, both ends included.
    const int window = focusThreshold > 0 ? focusThreshold : 150;
    m_good = 0;
    for (Capillary& cap : m_caps) {
        if (cap.status >= 1)
            continue;
        if (cap.position < final - window || cap.position > final + window)
            cap.status = kFocusTooHighLow;
        else
            ++m_good;
    }

    // Each array is a run of neighbouring capillaries, 16 for a count of 96. A remainder after
    // dividing by 6 belongs to no array.
    const int group = n / 6;
    m_misaligned = 0;
    double kc = 0, sc = 0, sc2 = 0, sy = 0, sy2 = 0, scy = 0;
    double plateHigh = m_nearestHalf, plateLow = m_nearestHalf;
    for (int g = 0; g < 6; ++g) {
        ArrayStats stats;
        double an = 0, ac = 0, ac2 = 0, ay = 0, ay2 = 0, acy = 0;
        for (int c = g * group; c < g * group + group; ++c) {
            const Capillary& cap = Cap(c);
            if (cap.status >= 1) {
                ++stats.bad;
                continue;
            }
            const double y = cap.position;
            an += 1;
            ac += c;
            ac2 += static_cast<double>(c) * c;
            ay += y;
            ay2 += y * y;
            acy += c * y;
            // The -1000 and 1000 starts only show an array without good capillaries: positions lie
            // above 1000 steps, so a start of 1000 would hide every array's real lowest position.
            stats.highest = an == 1 ? y : std::max(stats.highest, y);
            stats.lowest = an == 1 ? y : std::min(stats.lowest, y);
        }
        stats.mean = an ? ay / an : 0.0;
        stats.sdev = sampleSdev(an, ay, ay2);
        const double below = an * ac2 - ac * ac;
        // The least-squares slope of position over capillary number, times the distance from first
        // to last capillary: 2 steps per capillary across 16 gives a tilt of 30. Fewer than two
        // good capillaries have no slope and give 0.
        stats.tilt = below != 0.0 ? (group - 1) * (an * acy - ac * ay) / below : 0.0;
        // An array is aligned when its mean is within one standard deviation of the final
        // position: 10 steps off passes with a deviation of 12 but not with 8. An array with a
        // single good capillary has deviation 0 and must match exactly.
        stats.aligned = std::abs(stats.mean - final) <= std::abs(stats.sdev);
        if (!stats.aligned)
            ++m_misaligned;
        m_arrays[static_cast<std::size_t>(g)] = stats;
        // Adding up the array sums gives the plate's mean, deviation and slope without another fit
        // over the capillaries.
        kc += an;
        sc += ac;
        sc2 += ac2;
        sy += ay;
        sy2 += ay2;
        scy += acy;
    }
    for (const Capillary& cap : m_caps)
        if (cap.status < 1) {
            plateHigh = std::max(plateHigh, cap.focusValue);
            plateLow = std::min(plateLow, cap.focusValue);
        }
    // With fewer than two good capillaries the plate figures keep their previous values.
    if (kc > 1) {
        m_plateMean = sy / kc;
        m_plateSdev = sampleSdev(kc, sy, sy2);
        m_plateRange = plateHigh - plateLow;
        const double below = kc * sc2 - sc * sc;
        m_plateTilt = below != 0.0 ? (n - 1) * (kc * scy - sc * sy) / below : 0.0;
    }
}
