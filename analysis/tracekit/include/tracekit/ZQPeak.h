// ZQPeak.h -- one Gaussian peak of one dye channel, as both generations of base caller keep it.
#pragma once

namespace tracekit {

/// A plain value: the scans a peak covers, its channel, centre, height, width and the baseline
/// under it. Scan positions are sample indices of a trace. Getters do not check their fields, so
/// the sigma -1.0 of an empty peak gives negative widths and areas.
/// The one peak of both generations: the first generation reads the channel as getTraceCode(), the
/// second as getChnl(), and only the second asks for the half width.
class ZQPeak {
public:
    /// Empty: every field 0 except sigma -1.0.
    ZQPeak() = default;
    ZQPeak(const ZQPeak&) = default;
    ZQPeak& operator=(const ZQPeak&) = default;
    ~ZQPeak() = default;

    int getStartPnt() const { return m_startPnt; }
    int getEndPnt() const { return m_endPnt; }
    int getTraceCode() const { return m_traceCode; }
    int getChnl() const { return getTraceCode(); }
    double getLocatn() const { return m_location; }
    double getHeight() const { return m_height; }
    double getBase() const { return m_base; }
    double getSigma() const { return m_sigma; }
    double getVariance() const { return m_variance; }
    /// Half width at half maximum: sigma x 1.17741.
    double getHalfWidth() const;
    /// height / (2 sigma).
    double getNarrowness() const;
    /// The Gaussian area, baseline not removed: sigma x height x 2.5066283.
    double getArea() const;
    /// Triangle estimate: (height - base) x (end - start + 1) x 0.5.
    double getApproximateArea() const;

    void setStartPnt(int p) { m_startPnt = p; }
    void setEndPnt(int p) { m_endPnt = p; }
    void setTraceCode(int c) { m_traceCode = c; }
    void setLocatn(double v) { m_location = v; }
    void setHeight(double v) { m_height = v; }
    void setSigma(double v) { m_sigma = v; }
    void setBase(double v) { m_base = v; }
    void setVariance(double v) { m_variance = v; }

    /// Splits an over-wide peak into two neighbours one scan apart: this peak keeps the left half
    /// and the returned one (owned by the caller) the right half, both with variance -1.0. A peak
    /// covering fewer than 3 scans is not split: null, and this peak is unchanged.
    ZQPeak* split();
    /// Adds height x exp(-z^2/2) + base, z = (i - location) / sigma, to trace[i] for every covered
    /// scan; trace is indexed by absolute scan and must cover the end point. The int is unused.
    void synthetic(double* trace, int) const;

private:
    int m_startPnt = 0;
    int m_endPnt = 0;
    int m_traceCode = 0;
    double m_variance = 0.0;
    double m_height = 0.0;
    double m_location = 0.0;
    double m_sigma = -1.0;
    double m_base = 0.0;
};

} // namespace tracekit
