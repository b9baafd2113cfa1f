// Base caller: the rate test with decimation, interpolation of slowly sampled reads, the stand-alone
// rate conversion and the return to the input's sampling.
#include <qkcore/LMConvert.h>
#include <qkcore/TraceSteps.h>
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

#include <numkit/Spline.h>

namespace qkcore {

// Adapts a trace's sampling rate to its band spacing and later converts it back. rawRateCnvrt
// repairs the current, finds the read, then lets decimateP measure the spacing and thin dense
// traces, or interpolate fill in sparse ones. The change and its factor are recorded in m_ispec,
// which resize uses to run the opposite conversion, so it has to come after them. The smoothing
// here, with weights 1/4, 1/2, 1/4, steadies the signal in which decimateP counts peaks.
void smooth(numkit::DVector& x, int n)
{
    if (n < 3)
        return;
    // Smoothing is in place, so the neighbour's old value is carried along; reading x[i - 1] would
    // feed smoothed values back in. Both end samples stay as they are.
    double before = x[1];
    for (int i = 2; i < n; ++i) {
        const double here = x[i];
        x[i] = before / 4 + here / 2 + x[i + 1] / 4;
        before = here;
    }
}

int Wvfm::decimateP(int record)
{
    // With record 0 the notes go to a throwaway object, yet the trace, m_endi and m_peakSpacing
    // may still change. resize then learns nothing of the decimation.
    ObsInpSpec discarded;
    ObsInpSpec& spec = record ? m_ispec : discarded;
    const int len = m_endi - m_bgni + 1;
    int w = len / 20;
    // Reads under 6000 rows get a doubled window: 4000 rows give 200, then 400. Measuring starts
    // one window into the read.
    if (w < 300)
        w *= 2;
    const int a = m_bgni + w;
    // The range may not run past the trace.
    const int b = std::min(a + w, m_rows);
    spec.setMeasurementRange(a, a + w);
    m_peakSpacing = 0;
    // Too short a trace leaves no window: the spacing stays 0 and the caller sees no decimation.
    if (a < 1 || b <= a)
        return 0;

    double laneMin[5];
    for (int lane = 1; lane <= 4; ++lane) {
        // Each lane is measured from its own minimum, so a lane with a high background does not
        // hide the others.
        laneMin[lane] = m_pm[a][lane];
        for (int r = a; r <= b; ++r)
            laneMin[lane] = std::min(laneMin[lane], m_pm[r][lane]);
    }
    const int n = b - a + 1;
    numkit::DVector s(n);
    for (int r = a; r <= b; ++r) {
        double top = m_pm[r][1] - laneMin[1];
        for (int lane = 2; lane <= 4; ++lane)
            top = std::max(top, m_pm[r][lane] - laneMin[lane]);
        s[r - a + 1] = top;
    }
    smooth(s, n);

    // Longer reads average over more lines, so that broad late bands still stand out.
    const double alpha = 4.0 + (len > 6000 ? len / 3000 - 2 : 0);
    // The average moves 1/alpha of the way to each sample, and a peak is a run of samples above
    // it.
    double avg = s[1], sum = 0.0, sumsq = 0.0;
    int run = 0, peaks = 0, distances = 0, previous = 0;
    for (int r = a + 1; r <= b; ++r) {
        const double v = s[r - a + 1];
        avg = ((alpha - 1) * avg + v) / alpha;
        if (v > avg) {
            // Only the first row of a run counts, so distances are taken between the starts of
            // successive runs.
            if (++run == 1) {
                ++peaks;
                if (peaks >= 2) {
                    const int d = r - previous;
                    sum += d;
                    sumsq += static_cast<double>(d) * d;
                    ++distances;
                    spec.widthDataPt(peaks, static_cast<float>(d));
                }
                previous = r;
            }
        } else {
            run = 0;
        }
    }
    spec.putativePks(peaks);
    if (peaks == 0 || distances == 0)
        return 0;

    // With a window of 400 and 12 peaks the spacing is 400 / 14.4 = 27.8 and the factor int(2.78 +
    // 0.3) = 3. A factor of 2, the least that decimates, needs a spacing of about 17.
    double spacing = w / ((distances + 1) * 1.2);
    const int factor = static_cast<int>(spacing / 10.0 + 0.3);
    const double mean = sum / distances;
    spec.decimateData(distances, static_cast<int>(spacing + 0.5), static_cast<float>(mean),
                      static_cast<float>(std::sqrt(std::max(0.0, sumsq / distances - mean * mean))));
    int decimated = 0;
    if (factor > 1 && (m_ds == QVTX || m_ds == DAr3 || m_ds == DUv5)) {
        spec.rateChgAction(ObsInpSpec::RC_DECIMATE, factor);
        const int oldEnd = m_endi;
        if (len / factor < 2200)
            m_endi = std::min(m_bgni + factor * 2200, m_rows);
        spacing /= factor;
        const int m = oldEnd / factor;
        numkit::DMatrix samples;
        numkit::FVector current;
        if (m < 1 || !samples.tryResize(m, 4) || !current.tryResize(1, m)) {
            m_status = STS_NO_MEM;
        } else {
            for (int k = 1; k <= m; ++k) {
                // With factor 3, output row 2 averages rows 4 to 6. Rows left over after the last
                // full group are dropped.
                const int from = 1 + (k - 1) * factor;
                double charge = 0.0;
                // Whole-number arithmetic in doubles: the same integer mean as with integers for
                // any real trace, and no overflow for samples beyond the integer range.
                for (int lane = 1; lane <= 4; ++lane) {
                    double total = 0.0;
                    for (int r = from; r < from + factor; ++r)
                        total += std::trunc(m_pm[r][lane]);
                    // Samples 10.9, 11.2 and 12.5 count as 10, 11 and 12 and give 11. The current
                    // below keeps its fractional mean.
                    samples[k][lane] = std::trunc(total / factor);
                }
                for (int r = from; r < from + factor; ++r)
                    charge += getCurr(r);
                current[k] = static_cast<float>(charge / factor);
            }
            pm(std::move(samples), std::move(current), m, m_bgni / factor, m_endi / factor);
            decimated = 1;
        }
    } else {
        spec.rateChgAction(ObsInpSpec::RC_NO_CHANGE, 0);
    }
    m_peakSpacing = static_cast<int>(spacing + 0.5);
    return decimated;
}

int Wvfm::interpolate(bool floorSamples)
{
    const int k = m_smplRate != INTERP_BY_3 ? 2 : 3;
    m_ispec.rateChgAction(ObsInpSpec::RC_INTERPOLATE, k);
    // Rounds to whole windows of k x k samples plus one closing sample: 100 rows at k = 2 give 50
    // * 4 + 1 = 201.
    const int newRows = (m_rows + 1) / k * k * k + 1;
    numkit::DMatrix samples;
    numkit::FVector current;
    if (!samples.tryResize(newRows, 4) || !current.tryResize(1, newRows)) {
        m_status = STS_NO_MEM;
        return 0;
    }
    numkit::FVector x(4), y(4), y2(4);
    int out = 0;
    // Windows of four rows advance by k; each gives k x k samples from a cubic through the window
    // with the end slopes of its outer pairs.
    auto run = [&](auto value, auto store) {
        // Row r lands at (r - 1) * k + 1. Every run restarts from here, so the four lanes and the
        // current come out equally long.
        out = (m_bgni - 1) * k + 1;
        double lastY = 0.0;
        // The window reads rows s to s + 3, so it stops three rows before the end; the second test
        // keeps its output within the new matrix.
        for (int s = m_bgni; s <= m_endi - 3 && out + k * k <= newRows; s += k) {
            for (int i = 1; i <= 4; ++i) {
                x[i] = static_cast<float>(s + i - 1);
                y[i] = value(s + i - 1);
            }
            numkit::spline(x, y, 4, y[2] - y[1], y[4] - y[3], y2);
            for (int i = 0; i < k; ++i) {
                for (int j = 0; j < k; ++j) {
                    double v = 0.0;
                    // For k = 2 the positions are s, s + 0.5, s + 1 and s + 1.5, and the next
                    // window carries on at s + 2.
                    numkit::splint(x, y, y2, 4, static_cast<float>(s + i) + static_cast<float>(j) / k, v);
                    store(out++, v);
                }
            }
            lastY = y[4];
        }
        // One closing sample repeats the last row of the final window.
        if (out <= newRows)
            store(out, lastY);
    };
    for (int lane = 1; lane <= 4; ++lane) {
        run([&](int r) { return static_cast<float>(m_pm[r][lane]); },
            [&](int r, double v) { samples[r][lane] = floorSamples ? std::floor(v) : v; });
    }
    run([&](int r) { return getCurr(r); }, [&](int r, double v) { current[r] = static_cast<float>(v); });
    const int bgn = (m_bgni - 1) * k + 1, end = (m_endi - 1) * k + 1;
    pm(std::move(samples), std::move(current), std::min(out, newRows), bgn, end);
    return 1;
}

void Wvfm::rawRateCnvrt(const TestOptions& opt)
{
    // Comes first because the repair can shorten the trace, and the boundaries noted next use the
    // new row count.
    fixCurrent();
    m_ispec.laneOrder(m_lnordr);
    m_ispec.boundaries(1, m_rows, m_rows);
    if (!bgnEnd(opt))
        return;
    narrowToRead();
    m_ispec.boundaries(m_bgni, m_endi, m_rows);
    const int decimated = decimateP(1);
    // A spacing of 0, meaning no peaks were measured, also counts as below 8. If interpolation
    // runs out of memory, the final boundaries are not recorded.
    if (m_ds != VAd4 && !decimated && m_peakSpacing < 8 && m_smplRate != INTERP_NONE && !interpolate(false))
        return;
    m_ispec.lmBoundaries(m_bgni, m_endi, m_rows);
}

void Wvfm::resize()
{
    const ObsInpSpec::RC_ACTION action = m_ispec.action();
    const int f = m_ispec.changedBy();
    if (action == ObsInpSpec::RC_NO_CHANGE || f < 1 || m_rows < 1)
        return;
    const int n = m_rows;
    // A decimated trace is stretched by f and an interpolated one shrunk by f: 100 rows with f = 2
    // become 200 or 50.
    const bool up = action == ObsInpSpec::RC_DECIMATE;
    const int N = up ? n * f : n / f;
    numkit::DMatrix samples;
    numkit::FVector current;
    if (N < 1 || !samples.tryResize(N, 4) || !current.tryResize(1, N)) {
        m_status = STS_NO_MEM;
        return;
    }
    std::vector<float> buffer(static_cast<std::size_t>(n + 1));
    auto convert = [&](auto value, auto store) {
        for (int i = 1; i <= n; ++i)
            buffer[static_cast<std::size_t>(i - 1)] = value(i);
        // The last sample is repeated, so the buffer holds one value more than the trace has rows.
        buffer[static_cast<std::size_t>(n)] = buffer[static_cast<std::size_t>(n - 1)];
        const LMConvert conv(buffer, n, up ? f : 1, up ? 1 : f);
        // Bounded by both counts, since the converter may deliver fewer samples than the N rows
        // allotted.
        for (int i = 0; i < N && i < conv.nout(); ++i)
            store(i + 1, conv.output(i));
    };
    for (int lane = 1; lane <= 4; ++lane)
        convert([&](int r) { return static_cast<float>(m_pm[r][lane]); },
                [&](int r, float v) { samples[r][lane] = v; });
    convert([&](int r) { return getCurr(r); }, [&](int r, float v) { current[r] = v; });
    pm(std::move(samples), std::move(current), N, m_bgni, N);
    envelope(ShftVect());
}

} // namespace qkcore
