// Base caller: the spectral-separation step of preprocessing (baseline, matrix, separation,
// attenuation, annotation, level normalisation) and the power spectrum of the lanes.
#include <algorithm>
#include <cmath>
#include <vector>

#include <numkit/Fft.h>
#include <qkcore/AttenOutliers.h>
#include <qkcore/SQSpecSep.h>
#include <qkcore/Wvfm.h>

namespace qkcore {

// Averages the windowed power spectra of half-overlapping segments of the read, one row of out per
// lane, in decibels. If n is not a power of two, or the read is too short for one segment, out
// stays all zero. A larger matrix passed in keeps its size, so only columns 1 to n carry results.
void Wvfm::psd(numkit::DMatrix& out, int n) const
{
    if (out.rows() < 4 || out.cols() < n)
        out.resize(4, n);
    out.fill(0.0);
    if (n < 2 || (n & (n - 1)) != 0 || m_pm.empty())
        return;
    const int half = n / 2;
    const int len = m_endi - m_bgni + 1;
    // Each segment starts half a window after the last, so the final one ends at offset (segments
    // + 1) * half, never past the read. With n = 256 and 1000 rows, (1000 - 128) / 128 gives 6
    // segments, which cover the first 896 rows.
    const int segments = (len - half) / half;
    if (segments <= 0 || m_bgni < 1 || m_endi > m_rows)
        return;
    const double pi = std::acos(-1.0);
    std::vector<double> w(static_cast<std::size_t>(n) + 1);
    double sumW2 = 0;
    for (int i = 1; i <= n; ++i) {
        // The raised-cosine window tapers both ends of a segment towards 0. Dividing by n + 1
        // keeps the first and last weights above 0 and the window symmetric.
        w[static_cast<std::size_t>(i)] = (1 - std::cos(2 * pi * i / (n + 1))) / 2;
        sumW2 += w[static_cast<std::size_t>(i)] * w[static_cast<std::size_t>(i)];
    }
    // Dividing by the summed squared weights undoes the power the window removes, and dividing by
    // the segment count turns the sum into a mean.
    const double norm = segments * sumW2;
    numkit::DVector z(1, 2 * n);
    for (int sgm = 0; sgm < segments; ++sgm) {
        const int start = m_bgni + sgm * half;
        for (int lane = 1; lane <= 4; ++lane) {
            // The transform works in place on interleaved pairs, real parts at odd and imaginary
            // parts at even positions, so the previous result must be cleared or its imaginary
            // parts would enter the next input.
            z.fill(0.0);
            for (int i = 1; i <= n; ++i)
                z[2 * i - 1] = w[static_cast<std::size_t>(i)] * m_pm[start + i - 1][lane];
            numkit::fft(z, n, 1);
            for (int k = 1; k <= n; ++k)
                out[lane][k] += (z[2 * k - 1] * z[2 * k - 1] + z[2 * k] * z[2 * k]) / norm;
        }
    }
    for (int lane = 1; lane <= 4; ++lane)
        for (int k = 1; k <= n; ++k)
            out[lane][k] = 10 * std::log10(out[lane][k]);
}

// Returns 1 when all steps ran and 0 with m_status set when the waveform is refused or no matrix
// could be estimated. The samples are changed in place, so the order of steps matters: each
// annotation snapshot shows the state after the step before it, and the level scaling at the end
// appears in none of them.
int Wvfm::specSep(const TestOptions& opt)
{
    // The read must lie inside the samples: a damaged waveform is refused, not read past its end.
    if (m_bgni <= 0 || m_endi <= 0 || m_endi < m_bgni || m_rows == 0 || m_cols == 0 || m_pm.empty() ||
        m_endi > m_rows || m_cols != 4) {
        m_status = STS_CORRUPT;
        return 0;
    }
    bestBaseline_();
    Annotate* ann = getAnnotation();
    if (ann) {
        ann->setMtrxDim(m_rows, m_cols);
        ann->setTraces(Annotate::TR_BASELINE, m_pm);
        numkit::DMatrix p;
        psd(p, ann->getPsdSz());
        ann->setPsd1(std::move(p));
    }
    // A matrix given with a zero derive flag is used as it stands; otherwise it is estimated from
    // the samples as the baseline step left them.
    if (m_deriveSsm) {
        SQSpecSep est(*this);
        if (est.status() != SQSpecSep::STS_SUCCESS) {
            switch (est.status()) {
            case SQSpecSep::STS_NOMEM:
                m_status = STS_NO_MEM;
                break;
            case SQSpecSep::STS_FEWPEAKS:
                m_status = STS_SST_FEWPEAKS;
                break;
            case SQSpecSep::STS_SINGULAR1:
            case SQSpecSep::STS_SINGLUAR2:
                m_status = STS_SST_SINGULAR;
                break;
            case SQSpecSep::STS_FEW_HISTO_DISTR:
                m_status = STS_SST_FEWBINS;
                break;
            case SQSpecSep::STS_EMPTY_HISTO_BIN:
                m_status = STS_SST_EMPTYBIN;
                break;
            case SQSpecSep::STS_BOGUS_SST_ELEM:
                m_status = STS_SST_BADMTRX;
                break;
            case SQSpecSep::STS_MISSING_FLUOR:
                m_status = STS_SST_BADPATRN;
                break;
            default:
                m_status = STS_SST_FAILURE;
            }
            // A depth of -1 records the failed estimate. The samples have been through the
            // baseline step by now but are not separated.
            if (ann)
                ann->setSpecSepDepth(-1);
            return 0;
        }
        if (ann)
            ann->setSpecSepDepth(est.depth());
        // With no good ratios the estimate is ignored and the matrix already in m_ssm is applied.
        if (est.goodRatios() != 0) {
            for (int i = 1; i <= 4; ++i)
                for (int j = 1; j <= 4; ++j)
                    m_ssm[i - 1][j - 1] = est.sst(i, j);
            for (int i = 0; i < 4; ++i)
                for (int j = 0; j < 4; ++j)
                    m_ispec.ratio(i, j, est.finalSstlut(i).ratio[j], est.goodRatios(), est.ratioFreq(i),
                                  est.angle(i));
        }
    }

    // Multiplies each row of samples by the matrix. The four inputs are saved first because every
    // output needs all of them. Negative results become 0: inputs 100 and 20 with factors -0.25
    // and 1 give 20 - 25 = -5, stored as 0.
    for (int r = m_bgni; r <= m_endi; ++r) {
        double old[4];
        for (int k = 0; k < 4; ++k)
            old[k] = m_pm[r][k + 1];
        for (int c = 0; c < 4; ++c) {
            double v = 0;
            for (int k = 0; k < 4; ++k)
                v += old[k] * m_ssm[k][c];
            m_pm[r][c + 1] = v < 0 ? 0.0 : v;
        }
    }

    if (ann) {
        ann->setWZOrdr(m_lnordr);
        ann->setTraces(Annotate::TR_SPECSEP, m_pm);
        // The zones are measured here so that they describe the separated signal before
        // attenuation; without an annotation they are not measured at all.
        if (m_ds == QVTX) {
            VoskarMeasurement();
            const int zones = m_ispec.wzzones();
            if (zones > 0) {
                ann->setWZlen(zones);
                for (int z = 0; z < zones; ++z)
                    ann->setWZData(z, m_ispec.wzbgn(z), m_ispec.wzend(z), m_ispec.wzsignal(0, z),
                                   m_ispec.wznoise(0, z), m_ispec.wzsignal(1, z), m_ispec.wznoise(1, z),
                                   m_ispec.wzsignal(2, z), m_ispec.wznoise(2, z), m_ispec.wzsignal(3, z),
                                   m_ispec.wznoise(3, z));
            }
        }
    }

    // The object is not used again: it is constructed for its effect on the waveform, and the next
    // snapshot depends on that.
    AttenOutliers atten(*this, 0);

    if (ann) {
        ann->setTraces(Annotate::TR_ATTENUATED, m_pm);
        ann->qualifySST(m_pm, m_bgni, m_endi);
        ann->measRawRes(m_pm, m_bgni, m_endi);
        numkit::DMatrix p;
        psd(p, ann->getPsdSz());
        ann->setPsd2(std::move(p));
    }

    if (opt.has(64)) {
        int a = m_bgni, b = m_endi;
        // A read of more than 2000 rows is judged by 1001 rows from its interior; this span test
        // also guarantees that m_bgni + 2000 is still inside the read.
        if (m_endi - m_bgni > 1999) {
            a = m_bgni + 1000;
            b = m_bgni + 2000;
        }
        std::vector<float> byLane[5];
        // Each row counts only for its highest lane, and a tie goes to the lower lane number, so
        // weak lanes do not pull down the levels.
        for (int r = a; r <= b; ++r) {
            int lane = 1;
            for (int c = 2; c <= 4; ++c)
                if (m_pm[r][c] > m_pm[r][lane])
                    lane = c;
            byLane[lane].push_back(static_cast<float>(m_pm[r][lane]));
        }
        double scale[5] = {1.0, 1.0, 1.0, 1.0, 1.0};
        for (int lane = 1; lane <= 4; ++lane) {
            auto& v = byLane[lane];
            float level = 0;
            if (v.size() >= 2) {
                // Selected rather than sorted: the same value.
                const auto at = v.begin() + static_cast<std::ptrdiff_t>(v.size() * 75 / 100);
                std::nth_element(v.begin(), at, v.end());
                level = *at;
            } else if (v.size() == 1) {
                level = v[0];
            }
            // A lane with no dominant rows, or whose level is 0, keeps the previous lane's scale.
            scale[lane] = level > 0 ? 0.6 / level : (lane == 1 ? 1.0 : scale[lane - 1]);
            // The scale comes from the sampled rows but applies to the whole read. A level of 300
            // gives 0.6 / 300 = 0.002, which brings that level to 0.6.
            for (int r = m_bgni; r <= m_endi; ++r)
                m_pm[r][lane] *= scale[lane];
        }
    }
    return 1;
}

} // namespace qkcore
