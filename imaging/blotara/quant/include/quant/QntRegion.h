// quant/QntRegion.h -- which pixels an object covers: the outline pixel chain of a vertex list, the
// even-odd polygon region as row rectangles, and the region record with its runs and sums.
#pragma once

#include <imag/Img.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <span>
#include <vector>

/// An integer pixel position.
struct QntPoint {
    std::int32_t x = 0;
    std::int32_t y = 0;
    bool operator==(const QntPoint&) const = default;
};

/// Read access to the samples of an in-memory image of 8 or 16 bits per sample.
class QntPixels {
public:
    /// Empty (valid() false) when the image has no sample memory or another depth than 8 or 16.
    explicit QntPixels(Img* image);
    QntPixels() = default;
    /// A borrowed view of `width` x `height` samples whose rows lie `stride` samples apart, with
    /// the intensity scale and square-root flag of the image they belong to.
    static QntPixels view(const void* data, std::int32_t width, std::int32_t height, int bits,
                          std::size_t stride, double scale, bool squareRoot);
    bool valid() const { return m_data != nullptr; }
    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }
    int bits() const { return m_bits; }
    /// The stored value at (x, y), which must lie inside the image.
    std::uint32_t at(std::int32_t x, std::int32_t y) const
    {
        const std::size_t i = static_cast<std::size_t>(y) * m_stride + static_cast<std::size_t>(x);
        return m_bits == 16 ? static_cast<const std::uint16_t*>(m_data)[i]
                            : static_cast<const std::uint8_t*>(m_data)[i];
    }
    const void* row(std::int32_t y) const
    {
        return static_cast<const std::uint8_t*>(m_data) +
               static_cast<std::size_t>(y) * m_stride * static_cast<std::size_t>(m_bits / 8);
    }
    /// Intensity per stored unit (ScalePixel; 1 when its denominator is 0) and square-root data.
    double scale() const { return m_scale; }
    bool squareRoot() const { return m_squareRoot; }

private:
    const void* m_data = nullptr;
    std::int32_t m_width = 0;
    std::int32_t m_height = 0;
    std::size_t m_stride = 0;
    int m_bits = 0;
    double m_scale = 1;
    bool m_squareRoot = false;
};

/// The closed digital outline of a vertex list: every segment (and the closing one) rasterised
/// along its major axis, its end point left to the next segment, repeats dropped.
class linePts {
public:
    /// The outline of `vertices`; empty for an empty list, the one point for a single vertex.
    const std::vector<QntPoint>& build(const std::vector<QntPoint>& vertices);
    const std::vector<QntPoint>& points() const { return m_points; }

private:
    void segment(QntPoint from, QntPoint to);
    std::vector<QntPoint> m_points;
};

/// A rectangle of a polygon region: left and top inclusive, right and bottom exclusive.
struct QntRect {
    std::int32_t left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const QntRect&) const = default;
};

/// The polygon region of a point list under the even-odd rule: pixel (x, y) is covered when its
/// centre (x + 0.5, y + 0.5) lies inside (a centre on a crossing counts on the crossing's right).
/// One rectangle per run, one row tall, rows from the top, runs from the left.
std::vector<QntRect> makePolygonRegion(const std::vector<QntPoint>& points);

/// One run of a region: columns [xs, xe) of a row.
struct QntRun {
    std::int32_t xs = 0;
    std::int32_t xe = 0;
    std::int32_t row = 0;
};

class QntLabeler;

/// A region record: bounds (maxima exclusive), pixel count, value-weighted and plain moments, and
/// its runs. Completed regions of a map labelling form a list through `next`, newest first; the
/// list owns its regions.
class QntRegion {
public:
    QntRegion() = default;
    QntRegion(const QntRegion&) = delete;
    QntRegion& operator=(const QntRegion&) = delete;
    /// Frees the rest of the list one region at a time (a long list must not recurse).
    ~QntRegion();

    std::int32_t id = 0;
    /// 255 for a region of the labelled value, the complement of 255 for a gap enclosed by one;
    /// the outer region has the complement of the labelled value.
    std::int32_t label = 0;
    std::int32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0;
    double pixelCount = 0;
    double sumXV = 0, sumYV = 0, sumXX = 0, sumYY = 0, sumXY = 0, sumV = 0;
    std::int32_t perimeter = 0;
    /// The enclosing region's id; -1 for the outer region. The outer region and regions left
    /// unfinished do not outlive their labelling, so the link is kept by id.
    std::int32_t parentId = -1;
    std::unique_ptr<QntRegion> next;

    /// Adds a run on `row` and its statistics from the labeller's source image; pixels outside the
    /// source weigh as zeros.
    void addRun(const QntLabeler& labeler, std::int32_t row, std::int32_t xs, std::int32_t xe);
    /// Adds a run on `row` without reading any pixel: bounds, pixel count and the plain moments.
    void addCover(std::int32_t row, std::int32_t xs, std::int32_t xe);
    /// Takes over `other`'s pixels: bounds widened (y-max excepted), counts and sums added, its runs
    /// appended after this region's; `other` is left empty.
    void absorb(QntRegion& other);
    /// The value-weighted centroid; (0, 0) without pixels.
    void centroid(double& x, double& y) const;
    /// The runs in list order (newest first, absorbed regions' runs after).
    template <class F>
    void forEachRun(F&& f) const
    {
        for (auto it = m_runs.rbegin(); it != m_runs.rend(); ++it)
            f(*it);
        for (const QntRun& run : m_absorbed)
            f(run);
    }
    std::size_t runCount() const { return m_runs.size() + m_absorbed.size(); }

private:
    std::vector<QntRun> m_runs; // this region's own runs, oldest first
    std::vector<QntRun> m_absorbed; // runs taken over from other regions, in list order
};

/// A labeller over a rectangle of its source image.
class QntLabeler {
public:
    QntLabeler(std::int32_t width, std::int32_t height);
    /// The labelling rectangle; x1 and y1 exclusive.
    void setRect(std::int32_t x0, std::int32_t y0, std::int32_t x1, std::int32_t y1);
    void setSource(const QntPixels* source) { m_source = source; }
    /// The foreground map that `labelComponents` and `rowTransitions` read; null for none.
    void setMap(const QntPixels* map) { m_map = map; }
    const QntPixels* source() const { return m_source; }
    std::int32_t x0() const { return m_x0; }
    std::int32_t y0() const { return m_y0; }
    std::int32_t x1() const { return m_x1; }
    std::int32_t y1() const { return m_y1; }
    std::int32_t width() const { return m_width; }
    std::int32_t height() const { return m_height; }

    /// One region (id 0) holding every pixel of the polygon region that lies in the labelling
    /// rectangle and in the source image, with its statistics. `eachRun`, when given, sees every
    /// run as it is added, in row order, while its samples are still in the cache.
    std::unique_ptr<QntRegion> fromRegion(const std::vector<QntRect>& region,
                                          const std::function<void(const QntRun&)>& eachRun = {}) const;
    /// The same region without its value-weighted sums (addCover): no pixel is read but by
    /// `eachRun`, and the region's centroid is (0, 0).
    std::unique_ptr<QntRegion> coverOf(const std::vector<QntRect>& region,
                                       const std::function<void(const QntRun&)>& eachRun = {}) const;
    /// Counts the 16-bit values of the labelling rectangle into `table` (cleared first), each into
    /// bin min(value, size - 1); the largest count.
    std::uint32_t histogram16(std::vector<std::uint32_t>& table) const;

    /// The connected regions of the map's pixels equal to `value` (8-connected) and of the gaps
    /// between them (4-connected), over the labelling rectangle cut to the map: the newest
    /// completed region, the list continuing through `next`. Regions still present in the last
    /// labelled row are not completed, and the outer region is never listed. Null when nothing
    /// completed or there is no map.
    std::unique_ptr<QntRegion> labelComponents(std::uint32_t value) const;
    /// Row `row`'s transitions between pixels equal to `value` and others over the labelling
    /// rectangle: -1, each x where the state changes, x1 when the row ends inside, then x1 + 2.
    /// The entry count; 0 when `out` holds fewer than (x1 - x0) + 3 entries or the row is not in
    /// the map.
    std::int32_t rowTransitions(std::int32_t row, std::span<std::int32_t> out, std::uint32_t value) const;
    /// Over the labelling rectangle cut to both images: map = `high` where source > `threshold`,
    /// else `low`. Both 16-bit; they may be the same image. False when either is not 16-bit.
    bool threshold(Img* source, Img* map, std::uint16_t low, std::uint32_t threshold,
                   std::uint16_t high) const;

private:
    std::unique_ptr<QntRegion> runsOf(const std::vector<QntRect>& region,
                                      const std::function<void(const QntRun&)>& eachRun, bool weigh) const;

    std::int32_t m_width, m_height;
    std::int32_t m_x0 = 0, m_y0 = 0, m_x1, m_y1;
    const QntPixels* m_source = nullptr;
    const QntPixels* m_map = nullptr;
};
