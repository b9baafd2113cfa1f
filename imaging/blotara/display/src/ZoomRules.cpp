// ZoomRules.cpp -- the zoom arithmetic of the image display.
#include "display/ZoomRules.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

namespace blotara {

// Reduces zoom factors to fractions of two ints and works out the factors for zoom steps, window
// fit, physical scale and printing. ZoomToFraction is the core: the step, fit and physical-scale
// functions each build a double and hand it over, and an empty result means no fraction was found.
// It walks numerator and denominator up from 1/1, so 0.75 goes 1/1, 1/2, 2/2, 2/3, 3/3, 3/4. The
// functions keep no state between calls.
std::optional<ZoomFraction> ZoomToFraction(double f, double tolerance)
{
    if (!std::isfinite(f) || f <= 0.0 || !std::isfinite(tolerance) || tolerance <= 0.0)
        return std::nullopt;
    // The walk takes about 1/f steps for the smaller side: a side past the int range has no answer.
    if (f < 1.0 / INT_MAX || f > INT_MAX)
        return std::nullopt;
    bool inverted = false;
    // The walk handles values up to 1 only, so larger ones go in as their reciprocal and are
    // swapped back at the end: 1.5 is searched as 0.667, found as 2/3 and returned as 3/2.
    if (f >= 1.0) {
        f = 1.0 / f;
        inverted = true;
    }
    double a = 1.0;
    double b = 1.0;
    // Both terms only grow, so a term past the int range means the tolerance cannot be met.
    while (std::fabs(a / b - f) >= tolerance * f) {
        if (std::fabs(a / b) <= f)
            a += 1.0;
        else
            b += 1.0;
        if (a > INT_MAX || b > INT_MAX)
            return std::nullopt;
    }
    ZoomFraction z{static_cast<int>(a), static_cast<int>(b)};
    if (inverted)
        std::swap(z.numerator, z.denominator);
    return z;
}

std::optional<ZoomFraction> ZoomStepTarget(double storedFactor, double physical, int canvasWidth,
                                           int canvasHeight, int direction)
{
    if (!std::isfinite(storedFactor) || storedFactor <= 0.0)
        return std::nullopt;
    double t = storedFactor;
    // A step starts from a whole factor, halves rounding up: 2.6 counts as 3, so one step down
    // gives 1.5. Direction 0 keeps the stored factor unrounded.
    if (direction != 0 && t >= 1.0 && t < 20.0)
        t = static_cast<double>(static_cast<long long>(t + 0.5));
    if (direction > 0) {
        double m = 2.0;
        if (canvasWidth > 0 && canvasWidth * 2.0 >= kMaxCanvasSide)
            m = static_cast<double>(kMaxCanvasSide / canvasWidth);
        // This tests the multiplier already cut for the width, so the height can only lower it
        // further and the tighter side decides.
        if (canvasHeight > 0 && canvasHeight * m >= kMaxCanvasSide)
            m = static_cast<double>(kMaxCanvasSide / canvasHeight);
        // A canvas already at the side limit gives no multiplier: the zoom stays.
        if (m <= 0.0)
            return std::nullopt;
        t = std::min(t * m, kMaxZoom);
    } else if (direction < 0) {
        t = std::max(t * 0.5, 0.25);
    }
    // The limits above apply to the factor before physical is multiplied in.
    return ZoomToFraction(t * physical, kZoomTolerance);
}

std::optional<ZoomFraction> FitToWindowZoom(double canvasZoom, int canvasImageW, int canvasImageH,
                                            int viewImageW, int viewImageH)
{
    // Widening to long long keeps the absolute value of INT_MIN from overflowing, and the floor of
    // 1 prevents a division by zero. A view of 801 over a canvas of 400 gives 800 / 400 = 2.
    const double rx = std::max(std::abs(static_cast<long long>(viewImageW)) - 1, 1LL) /
                      static_cast<double>(std::max(std::abs(static_cast<long long>(canvasImageW)), 1LL));
    const double ry = std::max(std::abs(static_cast<long long>(viewImageH)) - 1, 1LL) /
                      static_cast<double>(std::max(std::abs(static_cast<long long>(canvasImageH)), 1LL));
    const double fx = canvasZoom * rx;
    const double fy = canvasZoom * ry;
    // The smaller factor wins, so the image fits on both axes.
    const double f = fy < fx ? fy : fx;
    return ZoomToFraction(f <= kMaxZoom ? f : kMaxZoom, kZoomTolerance);
}

PhysicalScale ComputePhysicalScale(int screenPixelsPerInch, std::uint32_t xNumerator,
                                   std::uint32_t xDenominator, std::uint32_t yNumerator,
                                   std::uint32_t yDenominator, int resolutionUnit)
{
    PhysicalScale s;
    if (resolutionUnit == 2 || resolutionUnit == 3) {
        // A denominator of 0 is no resolution at all: that axis counts as having no unit.
        s.resolutionX = xDenominator != 0 ? static_cast<double>(xNumerator) / xDenominator : 0.0;
        s.resolutionY = yDenominator != 0 ? static_cast<double>(yNumerator) / yDenominator : 0.0;
        if (resolutionUnit == 3) {
            s.resolutionX *= 2.54000508001016;
            s.resolutionY *= 2.54000508001016;
        }
        // A zero resolution becomes 1.0, which keeps the division below finite.
        if (!(s.resolutionX > 0.0) || !std::isfinite(s.resolutionX))
            s.resolutionX = 1.0;
        if (!(s.resolutionY > 0.0) || !std::isfinite(s.resolutionY))
            s.resolutionY = 1.0;
    }
    const double raw =
        static_cast<double>(screenPixelsPerInch > 0 ? screenPixelsPerInch : 96) / s.resolutionX;
    // Only the horizontal resolution sets the factor: 96 over 192 gives 0.5. If no fraction is
    // found, the raw quotient stands.
    const auto snapped = ZoomToFraction(raw, kZoomTolerance);
    s.factor = snapped ? snapped->value() : raw;
    return s;
}

std::string ZoomPercentText(ZoomFraction zoom, double physical)
{
    char text[64];
    // Dividing by physical undoes the multiplication in ZoomStepTarget, so a value of 0.5 with
    // physical 0.25 reads 200%.
    std::snprintf(text, sizeof text, "%.0lf%%", zoom.value() / physical * 100.0);
    return text;
}

std::string ZoomFactorText(ZoomFraction zoom, double physical)
{
    return "Zoom factor: " + ZoomPercentText(zoom, physical);
}

double PrintPageScale(int imageWidth, int imageHeight, double ppiX, double ppiY, double zoomFactor,
                      int pageWidth, int pageHeight, double pageWidthMm, double pageHeightMm)
{
    if (imageWidth <= 0 || imageHeight <= 0 || !(ppiX > 0) || !(ppiY > 0) || !(zoomFactor > 0) ||
        !(pageWidthMm > 0) || !(pageHeightMm > 0))
        return 0.0;
    // Resolutions per centimetre, whatever unit the image gave them in.
    const double perCmX = ppiX / 2.54, perCmY = ppiY / 2.54;
    const double sx = imageWidth / (perCmX * 0.1 * pageWidthMm);
    const double sy = imageHeight / (perCmY * 0.1 * pageHeightMm);
    // With 254 ppi and a 200 mm page, 2000 image pixels span the page, so a width of 1000 gives sx
    // 0.5. On 4000 page pixels at zoom 1, tx is 4 * 0.5 = 2.
    const double tx = pageWidth / (imageWidth / zoomFactor) * sx;
    const double ty = pageHeight / (imageHeight / zoomFactor) * sy;
    return std::min(tx, ty);
}

} // namespace blotara
