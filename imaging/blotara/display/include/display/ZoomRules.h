// display/ZoomRules.h -- the zoom arithmetic of the image display: the fraction search, the zoom
// steps, fitting to a window, the physical factor of an image and the texts that show a zoom.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace blotara {

/// A canvas zoom: window pixels per `denominator` image pixels.
struct ZoomFraction {
    int numerator = 1;
    int denominator = 1;
    double value() const { return static_cast<double>(numerator) / denominator; }
    bool operator==(const ZoomFraction&) const = default;
};

/// The walk over a/b towards `f` until a/b is within `tolerance` × f of it; values of 1 and above
/// are searched through their inverse. Nothing for a zero, negative or non-finite `f`, for which
/// the walk would never end, nor when a term would leave the int range.
std::optional<ZoomFraction> ZoomToFraction(double f, double tolerance);

/// The tolerance of every display zoom search.
inline constexpr double kZoomTolerance = 1e-7;
/// The largest magnification a zoom may ask for.
inline constexpr double kMaxZoom = 9999999.0;
/// The widest or highest canvas a zoom step may make, in window pixels.
inline constexpr int kMaxCanvasSide = 32767;

/// The canvas zoom one zoom step leads to. `storedFactor` is the view's factor (canvas zoom ÷
/// `physical`); `canvasWidth` and `canvasHeight` the canvas window's outer size. Nothing when the
/// step cannot go anywhere (a zoom-in on a canvas already at the side limit, or no valid factor).
std::optional<ZoomFraction> ZoomStepTarget(double storedFactor, double physical, int canvasWidth,
                                           int canvasHeight, int direction);

/// The canvas zoom that fits the image into a view: `canvasImageW/H` is the canvas's client area
/// and `viewImageW/H` the view's client area, both converted to image pixels.
std::optional<ZoomFraction> FitToWindowZoom(double canvasZoom, int canvasImageW, int canvasImageH,
                                            int viewImageW, int viewImageH);

/// The screen pixels per image pixel that show the image at its physical size, snapped to a
/// fraction, and the image's pixels per inch on each axis.
struct PhysicalScale {
    double factor = 1.0;
    double resolutionX = 1.0;
    double resolutionY = 1.0;
};

/// From the screen's pixels per inch and the image's resolution record (unit 2 inch, 3
/// centimetre, anything else no unit). A zero denominator, a zero resolution or no unit gives one
/// pixel per inch.
PhysicalScale ComputePhysicalScale(int screenPixelsPerInch, std::uint32_t xNumerator,
                                   std::uint32_t xDenominator, std::uint32_t yNumerator,
                                   std::uint32_t yDenominator, int resolutionUnit);

/// The page pixels per image pixel of a printed image: the image at its physical size (its pixels
/// per inch `ppiX`, `ppiY`) times the view's zoom factor, on a page of `pageWidth` x `pageHeight`
/// device pixels measuring `pageWidthMm` x `pageHeightMm`; the smaller of the two axes' scales.
double PrintPageScale(int imageWidth, int imageHeight, double ppiX, double ppiY, double zoomFactor,
                      int pageWidth, int pageHeight, double pageWidthMm, double pageHeightMm);

/// The percentage a zoom shows, "150%", from the canvas zoom and the physical factor.
std::string ZoomPercentText(ZoomFraction zoom, double physical);

/// The status text of a zoom, "Zoom factor: 150%".
std::string ZoomFactorText(ZoomFraction zoom, double physical);

} // namespace blotara
