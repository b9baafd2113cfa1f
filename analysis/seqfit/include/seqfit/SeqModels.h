// SeqModels.h -- the smooth models a read's bases are judged against: spacing and peak width along the read, and base quality.
#pragma once

#include <seqfit/adapter/ZQBandEvent.h>
#include <seqfit/ZQBaseList.h>

#include <traceanl/ZQCap.h>

#include <math/ZQdbTensor.h>

#include <array>
#include <span>
#include <vector>

namespace seqfit {

/// Ridge-regularised least squares of a Legendre expansion P_0 .. P_order at positions t in
/// [-1, 1]: add() accumulates A += p p^T and b += y p, solve() raises every diagonal element of A
/// by trace(A) / (order + 1) x 0.0001000001 and gives A^-1 b.
class LegendreRidge {
public:
    explicit LegendreRidge(int order);

    void add(double t, double y);
    /// Writes order + 1 coefficients: 1, or 0 (coef untouched) when A cannot be inverted.
    int solve(std::span<double> coef) const;
    int getOrder() const { return order; }

private:
    int order;
    /// A's upper triangle row by row ((order + 1)^2 entries, those below the diagonal unused) and b.
    std::vector<double> sumA;
    std::vector<double> sumB;
};

/// The spacing model at scan x: t = 2 (x - from) / (to - from) - 1 clamped into [-1, 1] (t = -1 for
/// an empty range), the expansion raised to 3.000001 when below.
double calculateSpacing(int from, int to, double x, std::span<const double> coef, int order);

/// sum coef_i x^i for i = 0 .. order, raised to minValue when below.
double synthesize(std::span<const double> coef, int order, double x, double minValue);

/// The peak-width model over widths.size() positions (scan signalStart + i): from each channel's
/// events in scan order, the isolated one-peak events of a normal height give their width at half
/// height at their middle; with prior, events far from it are left out. widths[i] = scale x the
/// order-2 expansion. 0 (widths untouched) under two positions, when a channel gives fewer than 3
/// events, or when the fit cannot be solved.
int modelingPeakWidth(std::span<const std::vector<ZQBandEvent>> channels, int signalStart,
                      double normalizedHeight, std::span<double> widths, double scale, const double* prior);

/// What the peak-width model reads of one band event. The width at half height is asked only of an
/// event of one peak whose top lies strictly inside the normal range (see peakWidthSample).
struct PeakWidthSample {
    int start = 0;
    int end = -1;
    bool onePeak = false;
    double maxHeight = 0.0;
    double width = 0.0;
};

/// The sample of ev for a model at normalizedHeight.
PeakWidthSample peakWidthSample(const ZQBandEvent& ev, double normalizedHeight);

/// The same model over the samples of each channel's events in scan order.
int modelingPeakWidth(std::span<const std::vector<PeakWidthSample>> channels, int signalStart,
                      double normalizedHeight, std::span<double> widths, double scale, const double* prior);

/// A fitted peak-width model over n positions, read where it is needed: callers that look at a few
/// scans need not have it evaluated at every one.
struct PeakWidthModel {
    std::array<double, 3> coef{};
    int n = 0;
    double scale = 1.0;
    /// The width at position i (held flat past n - 1): the value modelingPeakWidth writes there.
    double at(int i) const;
    /// at(i) for every position of widths (at most n), a block of positions at a time.
    void evaluate(std::span<double> widths) const;
    bool operator==(const PeakWidthModel&) const = default;
};

/// The fit of modelingPeakWidth over n positions into model; 0 (model untouched) where that gives 0.
int fitPeakWidth(std::span<const std::vector<PeakWidthSample>> channels, int signalStart,
                 double normalizedHeight, int n, double scale, const double* prior, PeakWidthModel& model);

/// The final confidence of every base, from the seeds (confidence exactly 1.0) and the width and
/// interval trends of the list; nothing changes without a seed.
void assignBaseQuality(ZQBaseList& list);

/// Not used by the pipeline: counts the channel maxima above minHeight in the busy stretch before
/// scan, leaving pos where the channels first fall quiet going left (or at lo + 1).
int getNumPeaksInAnIterval(const traceanl::ZQCap& cap, int scan, int& pos, int lo, double minHeight);

} // namespace seqfit
