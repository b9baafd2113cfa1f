// ZQTraceEnds.cpp -- valleys, first events, the signal ends, and the two baseline removals of the trace.
#include <traceanl/ZQTrace.h>

#include "MinimaPairs.h"
#include "QuietBlocks.h"

#include <math/SeqBaseline.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <span>
#include <vector>

namespace traceanl {

void ZQTrace::extendBoundaries(int& start, int& end, double level) const
{
    // Walks outward (d = -1 to the left, +1 to the right) to the first valley below level, or to
    // the signal range's end.
    auto walk = [&](int from, int limit, int d) {
        bool falling = true;
        for (int i = from; i != limit; i += d) {
            if (at(i) >= at(i + d)) {
                falling = true;
            } else {
                if (falling && at(i) < level)
                    return i;
                falling = false;
            }
        }
        return d < 0 ? signalStartPnt : signalEndPnt;
    };
    if (start > signalStartPnt)
        start = walk(start, signalStartPnt, -1);
    if (end < signalEndPnt)
        end = walk(end, signalEndPnt, 1);
}

int ZQTrace::detectFirstEvent(int& from, int& to, double level, int direction)
{
    if (from >= to)
        return 0;
    const int d = direction >= 0 ? 1 : -1;
    int p = d == 1 ? from : to;
    int q = d == 1 ? to : from;
    for (int i = p; d == 1 ? i <= q : i >= q; i += d) {
        if (at(i) > level) {
            p = i;
            break;
        }
    }
    for (int i = p + d; d == 1 ? i <= q : i >= q; i += d) {
        if (at(i) < level) {
            q = i;
            break;
        }
    }
    if (d == 1) {
        from = p;
        to = q;
    } else {
        from = q;
        to = p;
    }
    extendBoundaries(from, to, 1e100);
    return 1;
}

void ZQTrace::markTheEnds(double fraction, int findStart)
{
    // The reference height: the K-th smallest local maximum (or the largest, with fewer).
    const int K = std::min(static_cast<int>(getSignalLength() * 0.05f), 50);
    std::vector<double> list;
    list.reserve(std::max(K, 0));
    // Once the list is full, a sample not below its largest cannot enter it, whatever its
    // neighbours: that test comes first, sparing most scans the unpredictable maximum test.
    double bar = std::numeric_limits<double>::quiet_NaN();
    bool full = false;
    auto enter = [&](double v) {
        auto pos = std::find_if(list.begin(), list.end(), [&](double e) { return e > v; });
        if (pos != list.end()) {
            list.insert(pos, v);
            if (static_cast<int>(list.size()) > K)
                list.pop_back();
        } else if (static_cast<int>(list.size()) < K) {
            list.push_back(v);
        }
        full = static_cast<int>(list.size()) >= K;
        if (full)
            bar = list.back();
    };
    // The walks read their scans in place when all of them lie inside the samples, else through
    // at(), which holds them inside.
    const double* data = m_data;
    auto inPlace = [data](int i) { return data[i]; };
    auto held = [this](int i) { return at(i); };
    auto inside = [this](int a, int b) { return a >= 0 && b < m_numData; };
    auto maximaOf = [&](auto read) {
        auto visit = [&](int i) {
            const double v = read(i);
            if ((v < bar || !full) && v > read(i + 1) && v > read(i - 1))
                enter(v);
        };
        if (K <= 0)
            return;
        // Once the list is full, a scan not below its largest changes nothing (the bar only moves
        // when one enters).
        visitPassingQuietBlocks(
            signalStartPnt + 1, signalEndPnt - 2, [&](int k) { return full && !(read(k) < bar); }, visit);
    };
    if (inside(signalStartPnt, signalEndPnt - 1))
        maximaOf(inPlace);
    else
        maximaOf(held);
    const double w = sampleRate * 80.0;

    if (findStart) {
        const int m = signalStartPnt + static_cast<int>((signalEndPnt - signalStartPnt) * fraction);
        auto quarterTopOf = [&](auto read) {
            // Four running maxima from 0.0: the largest is the same in any order, NaNs are passed
            // over in every lane, and no zero ever replaces the +0.0 they start from.
            double lane[4] = {0.0, 0.0, 0.0, 0.0};
            int i = signalStartPnt;
            for (; i + 3 <= m - 1; i += 4)
                for (int k = 0; k < 4; ++k)
                    lane[k] = std::max(lane[k], read(i + k));
            for (; i <= m - 1; ++i)
                lane[0] = std::max(lane[0], read(i));
            double top = lane[0];
            for (int k = 1; k < 4; ++k)
                top = std::max(top, lane[k]);
            return 0.25 * top;
        };
        auto quarterTop = [&] {
            return inside(signalStartPnt, m - 1) ? quarterTopOf(inPlace) : quarterTopOf(held);
        };
        int from = signalStartPnt;
        int to = signalEndPnt;
        if (detectFirstEvent(from, to, quarterTop(), 1)) {
            for (;;) {
                if (to <= signalStartPnt)
                    break; // no progress: the event ends where the start already is
                signalStartPnt = to;
                if (signalStartPnt >= m)
                    break;
                const double level2 = quarterTop();
                int f1 = to + 1, t1 = signalEndPnt;
                int e = signalEndPnt;
                if (detectFirstEvent(f1, t1, level2, 1)) {
                    int f2 = t1 + 1, t2 = signalEndPnt;
                    if (detectFirstEvent(f2, t2, level2, 1))
                        e = t2;
                }
                if (e - signalStartPnt < 2 * w)
                    break;
                from = signalStartPnt;
                to = e;
                if (!detectFirstEvent(from, to, level2, 1))
                    break;
            }
        }
    }

    // Without a local maximum there is no reference height, and the end stays where it is.
    if (list.empty())
        return;
    const double t = 2.5 * list.back();
    auto lastHighOf = [&](auto read) {
        int last = signalEndPnt;
        int run = 0;
        auto visit = [&](int j) {
            if (read(j) >= t) {
                last = j;
                run = 0;
                return true;
            }
            return ++run <= w;
        };
        int j = signalStartPnt + 1;
        // Eight scans none of which is high lengthen the run by eight: where in them it grew too
        // long does not matter, as the last high scan stays where it was.
        for (; j + 7 <= signalEndPnt; j += 8) {
            int any = 0;
            for (int k = 0; k < 8; ++k)
                any |= static_cast<int>(read(j + k) >= t);
            if (any == 0) {
                run += 8;
                if (run > w)
                    return last;
                continue;
            }
            for (int k = 0; k < 8; ++k)
                if (!visit(j + k))
                    return last;
        }
        for (; j <= signalEndPnt; ++j)
            if (!visit(j))
                break;
        return last;
    };
    const int last = inside(signalStartPnt + 1, signalEndPnt) ? lastHighOf(inPlace) : lastHighOf(held);
    int from = signalStartPnt;
    int to = last;
    if (detectFirstEvent(from, to, t, -1))
        signalEndPnt = from;
}

int ZQTrace::getSteepestPnt(int a, int b) const
{
    return ::getSteepestPnt(std::span<const double>(m_data, m_data ? m_numData : 0), a, b);
}

int ZQTrace::deBaseline(int k)
{
    const int w = static_cast<int>(sampleRate * 5.0) * k;
    // A window of no scans cannot advance along the trace.
    if (w <= 0 || 2 * w > getSignalLength())
        return 0;
    deAnomaliousDip(w);
    const int S = signalStartPnt;
    const int E = signalEndPnt;
    double* x = m_data;
    auto subtractLine = [&](int r, double yr, int q, double yq) {
        for (int i = r; i <= q - 1; ++i)
            x[i] -= yr + (yq - yr) * (i - r) / (q - r);
    };
    const int p = getSteepestPnt(S, std::min(S + w / 2, E));
    const double b = x[p];
    for (int i = S; i <= p - 1; ++i)
        x[i] -= b;
    int q = getSteepestPnt(p, std::min(p + w, E));
    subtractLine(p, b, q, x[q]);
    while (E - q > w) {
        const int r = q;
        q = getSteepestPnt(r, r + w);
        subtractLine(r, x[r], q, x[q]);
    }
    const double m = getMinData(q, E);
    for (int i = q; i <= E; ++i)
        x[i] -= m;
    return 1;
}

void ZQTrace::deAnomaliousDip(int w)
{
    if (w <= 0)
        return;
    const int n = getSignalLength() / w;
    if (n < 1)
        return;
    double* x = m_data;
    // The dips of a noisy trace are unpredictable, so the tests are folded without branches. The
    // first pass keeps the dips' values and the scans of every sample below both its neighbours by
    // the later passes' margin; those passes read only them. The sums take the same values in the
    // same order (leaving out a 0.0 leaves a sum as it was: it starts at +0.0 and never becomes
    // -0.0).
    std::vector<double> dips;
    std::vector<int> lows;
    std::vector<int> belowMean;
    int i0 = signalStartPnt;
    for (int seg = 0; seg < n; ++seg) {
        const int i1 = seg == n - 1 ? signalEndPnt : i0 + w;
        const auto span = static_cast<std::size_t>(std::max(i1 - i0 + 1, 0));
        dips.resize(span);
        lows.resize(span);
        belowMean.resize(span);
        // Both margins are kept only by samples below both neighbours (rounding is monotonic:
        // r - 1e-7 rounds to r at most, v + 1e-8 to v at least), so the walk packs those scans
        // alone and the margins are tested on them, in scan order, the list packed in place.
        int numMinima = 0;
        auto visit = [&](int j, double v, double l, double r) {
            lows[static_cast<std::size_t>(numMinima)] = j;
            numMinima += (v < r) & (v < l);
        };
        const int inner = std::max(i0, 1);
        forEachWithNeighbours(i0, std::min(i1, inner - 1), visit);
        int* packed = lows.data() + numMinima;
        const int j =
            forMinimaInPairs(x, inner, std::min(i1, m_numData - 2), [&](int k, double, double, int minima) {
                *packed = k;
                packed += minima & 1;
                *packed = k + 1;
                packed += minima >> 1;
            });
        numMinima = static_cast<int>(packed - lows.data());
        forEachWithNeighbours(j, i1, visit);
        // A sample below both neighbours has one on each side: a scan at an array end is read as
        // its own neighbour there, and no sample is below itself.
        int count = 0;
        int numLows = 0;
        for (int k = 0; k < numMinima; ++k) {
            const int j = lows[static_cast<std::size_t>(k)];
            const double v = x[j];
            const double l = x[j - 1];
            const double r = x[j + 1];
            dips[static_cast<std::size_t>(count)] = v;
            count += (v < r - 1e-7) & (v < l - 1e-7);
            const double up = v + 1e-8;
            lows[static_cast<std::size_t>(numLows)] = j;
            numLows += (up < r) & (up < l);
        }
        if (count > 0) {
            double sum = 0.0;
            double low = x[i0];
            for (int k = 0; k < count; ++k) {
                const double v = dips[static_cast<std::size_t>(k)];
                sum += v;
                low = v < low - 1e-7 ? v : low;
            }
            const double avg = sum / count;
            double sum2 = 0.0;
            int c2 = 0;
            for (int k = 0; k < numLows; ++k) {
                const int j = lows[static_cast<std::size_t>(k)];
                const double x0 = x[j];
                const int dip = x0 + 1e-8 < avg;
                sum2 += dip != 0 ? x0 : 0.0;
                belowMean[static_cast<std::size_t>(c2)] = j;
                c2 += dip;
            }
            if (c2 > 0) {
                const double avg2 = sum2 / c2;
                const double thr = avg2 - (avg2 - low) * 0.40000001;
                // Only a few deep dips in a segment are anomalies; many are the signal itself.
                const float few = c2 * 0.050001f;
                // Below a bar no higher than the mean, a low is among those below the mean (the same
                // sum is compared), so only they are asked. The count only grows: once it reaches
                // the bound the segment is settled, which is asked after every eight.
                const bool belowTheMean = thr <= avg;
                const int* asked = belowTheMean ? belowMean.data() : lows.data();
                const int numAsked = belowTheMean ? c2 : numLows;
                int c3 = 0;
                for (int k = 0; k < numAsked && c3 < few; k += 8) {
                    const int stop = std::min(k + 8, numAsked);
                    for (int m = k; m < stop; ++m) {
                        const int j = asked[m];
                        c3 += (j > i0) & (j < i1) & (x[j] + 1e-8 < thr);
                    }
                }
                if (c3 < few)
                    for (int j = i0; j <= i1; ++j)
                        if (x[j] < thr)
                            x[j] = thr;
            }
        }
        i0 = i1;
    }
}

void ZQTrace::deBaselineSeq()
{
    ::deBaselineSeq(std::span<double>(m_data, m_data ? m_numData : 0), signalStartPnt, signalEndPnt,
                    sampleRate);
}

int ZQTrace::findWidestGap(int a, int b, double fraction, int& gapStart, int& gapEnd) const
{
    return ::findWidestGap(std::span<const double>(m_data, m_data ? m_numData : 0), a, b, fraction, gapStart,
                           gapEnd);
}

} // namespace traceanl
