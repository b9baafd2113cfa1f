// SelectionGraphs.cpp -- line profiles and region histograms of the selected draw objects.
#include "shell/SelectionGraphs.h"

#include "shell/ProfileSampler.h"

#include <drawobj/CBgCorrectionSettings.h>
#include <drawobj/MDrawObject.h>
#include <drawobj/MGroup.h>
#include <graphs/CBlotaraGraphDoc.h>
#include <graphs/CBlotaraHistogramDoc.h>
#include <graphs/CImageHistogramData.h>
#include <imag/DiscardImage.h>
#include <imag/Img.h>
#include <plotkit/ImageLineData.h>
#include <quant/QntCoordinator.h>
#include <ui/MessageBox.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <new>
#include <string>
#include <vector>

namespace blotara {

// These number the titles of the graph and histogram documents. They are raised before the
// selection is looked at, so a call that adds nothing still uses up a number.
int g_nLineGraphCount = 0;
int g_nHistogramCount = 0;

namespace {

// Widths beyond what an object can be given come only from a file.
constexpr int kMaxLineWidth = 99;

// A group counts as soon as one member does, at whatever depth, since the test calls itself on the
// members. Null members are passed over.
bool isProfileObject(const MDrawObject& object)
{
    const int type = object.getType();
    if (type == kObjectLine || type == kObjectPolyline)
        return true;
    if (const auto* group = dynamic_cast<const MGroup*>(&object))
        return std::any_of(group->members().begin(), group->members().end(),
                           [](const std::unique_ptr<MDrawObject>& m) { return m && isProfileObject(*m); });
    return false;
}

// The cache keeps the strips a profile crosses while one object is sampled, then lets them go.
class PrivilegedCache {
public:
    explicit PrivilegedCache(DiscardImage& cache) : m_cache(cache) { m_cache.vSetPrivilegeLevel(1); }
    // Runs when an exception leaves the scope too, so running out of memory while sampling still
    // takes the cache back to level 0 and reloads it.
    ~PrivilegedCache()
    {
        m_cache.vSetPrivilegeLevel(0);
        m_cache.vReload();
    }
    PrivilegedCache(const PrivilegedCache&) = delete;
    PrivilegedCache& operator=(const PrivilegedCache&) = delete;

private:
    DiscardImage& m_cache;
};

// Turns the object's own points into image coordinates, which the sampler reads by. Null points
// are left out, so the result can be shorter than the object's list and callers must check its
// size.
std::vector<CPoint> imagePoints(MDrawObject& object)
{
    std::vector<CPoint> points;
    for (const CPoint* p : object.getPoints())
        if (p != nullptr)
            points.push_back(object.localToImage(*p));
    return points;
}

// One object's profile appended to `doc`; false when it gives none. Objects that are no lines
// are skipped (true).
bool addProfile(MDrawObject& object, CBlotaraGraphDoc& doc, DiscardImage& cache, Img& image)
{
    const int type = object.getType();
    if (type != kObjectLine && type != kObjectPolyline)
        return true;
    const std::vector<CPoint> vertices = imagePoints(object);
    // An object without length is refused here. The sampler would otherwise answer equal vertices
    // with a single sample, which makes no profile.
    if (vertices.size() < 2 ||
        std::all_of(vertices.begin(), vertices.end(), [&](const CPoint& p) { return p == vertices.front(); }))
        return false;
    if (type == kObjectLine && vertices.size() != 2)
        return false;
    // 0 selects the plain one-pixel profile. Any other width is the distance sampled to each side
    // of the line.
    const int w = std::clamp(object.getLineWidth(), 0, kMaxLineWidth);
    std::vector<double> samples;
    std::vector<CPoint> pixels;
    {
        // The block ends the cache's raised level as soon as samples and pixels are taken, before
        // the graph data is built from them.
        PrivilegedCache privileged(cache);
        ProfileSampler sampler(image, cache);
        samples = w > 0 ? sampler.SampleWidePolyline(vertices, w) : sampler.SamplePolyline(vertices);
        if (!samples.empty())
            pixels = CImageLineData::GetPolylinePixels(vertices);
    }
    // The graph data gets one count for both arrays, so there must be exactly one pixel for each
    // sample. Empty samples mean the sampler refused the profile, for instance for its length.
    if (samples.empty() || pixels.size() != samples.size())
        return false;
    ImgInfo info;
    image.getImgInfo(info);
    auto values = std::make_unique<double[]>(samples.size());
    std::copy(samples.begin(), samples.end(), values.get());
    // The width handed on is that of the whole band: w pixels to each side and the line itself, so
    // w = 3 gives 7.
    doc.Add(new CImageLineData(static_cast<int>(samples.size()), values.release(),
                               static_cast<int>(vertices.size()), vertices.data(), 2 * w + 1,
                               MDrawObject::makeObjectKey(&object), info, pixels.data()));
    return true;
}

// The x of stored value i in the image's measured units.
double histogramX(std::size_t i, int dataType, const Rational& scale)
{
    const double v = static_cast<double>(i);
    const double num = scale.numerator;
    const double den = scale.denominator;
    // Kind 2 is squared before scaling, as ProfileSampler does: value 30 at a scale of 1/4 stands
    // at 225. Kind 128 is scaled without squaring, and other kinds keep the stored value as x.
    switch (dataType) {
    case 128:
        return den == 0 ? 0.0 : v * num / den;
    case 2:
        return den == 0 ? 0.0 : v * v * num / den;
    default:
        return v;
    }
}

} // namespace

BOOL SelectionHasProfileObjects(std::span<MDrawObject* const> selection)
{
    return std::any_of(selection.begin(), selection.end(),
                       [](const MDrawObject* object) { return object && isProfileObject(*object); })
               ? TRUE
               : FALSE;
}

// One line, polyline, grid, group or text rules out the whole selection, wherever it stands: a
// rectangle with a text gives FALSE. Null entries and types not listed count neither way, so a
// selection of nothing else gives FALSE as well.
BOOL SelectionHasAreaObjects(std::span<MDrawObject* const> selection)
{
    bool area = false;
    for (const MDrawObject* object : selection) {
        if (object == nullptr)
            continue;
        switch (object->getType()) {
        case kObjectRectangle:
        case kObjectPolygon:
        case kObjectEllipse:
        case kObjectRegion:
            area = true;
            break;
        case kObjectLine:
        case kObjectPolyline:
        case kObjectGrid:
        case kObjectGroup:
        case kObjectText:
            return FALSE;
        default:
            break;
        }
    }
    return area ? TRUE : FALSE;
}

// Adds one profile for each line or polyline, going into groups by calling itself. The first one
// that fails ends the call with FALSE, and the profiles added before it stay in the document.
// Other objects are passed over, so a selection of rectangles gives TRUE with nothing added.
BOOL AddLineProfiles(std::span<MDrawObject* const> selection, CBlotaraGraphDoc& doc, DiscardImage& cache,
                     Img& image)
{
    ++g_nLineGraphCount;
    doc.SetTitle(("Line Graph " + std::to_string(g_nLineGraphCount)).c_str());
    if (selection.empty())
        return FALSE;
    for (MDrawObject* object : selection) {
        if (object == nullptr)
            continue;
        if (auto* group = dynamic_cast<MGroup*>(object)) {
            // Plain pointers for the nested call; the group goes on owning its members. An empty
            // group makes that call fail, and this one with it.
            std::vector<MDrawObject*> members;
            for (const auto& member : group->members())
                members.push_back(member.get());
            if (!AddLineProfiles(members, doc, cache, image))
                return FALSE;
            continue;
        }
        try {
            if (!addProfile(*object, doc, cache, image))
                return FALSE;
        } catch (const std::bad_alloc&) {
            // Running out of memory ends like any other failed profile.
            return FALSE;
        }
    }
    return TRUE;
}

// Adds one series for each object that is neither null nor a group, cut to the range of values
// that occur in it. A failure ends the call, but the series added before it stay.
BOOL AddHistograms(std::span<MDrawObject* const> selection, CBlotaraHistogramDoc& doc, Img& image,
                   QntCoordinator* coordinator)
{
    ImgInfo info;
    image.getImgInfo(info);
    const int dataType = info.dataType & 0xFFFF;
    ++g_nHistogramCount;
    doc.SetTitle(("Histogram " + std::to_string(g_nHistogramCount)).c_str());
    if (selection.empty() || coordinator == nullptr)
        return FALSE;
    for (MDrawObject* object : selection) {
        if (object == nullptr || object->getType() == kObjectGroup)
            continue;
        std::vector<std::uint32_t> counts;
        try {
            // One counter for each 16-bit value. The counters start from zero for each object, so
            // no series carries over counts of the one before.
            counts.assign(65536, 0);
        } catch (const std::bad_alloc&) {
            AfxMessageBox("Unable to create histogram.", MB_ICONEXCLAMATION | MB_OK);
            return FALSE;
        }
        const CBgCorrectionSettings settings;
        if (!coordinator->countObjectValues(object, &settings, &image, counts))
            return FALSE;
        const auto nonZero = [](std::uint32_t c) { return c != 0; };
        const auto first = std::find_if(counts.begin(), counts.end(), nonZero);
        if (first == counts.end()) {
            AfxMessageBox("All histogram values are zero.", MB_ICONEXCLAMATION | MB_OK);
            return FALSE;
        }
        // base() of the reverse search points one past the last counter in use. With counts from
        // 100 to 103, from is 100 and k is 4. As first was found, k is at least 1.
        const auto last = std::find_if(counts.rbegin(), counts.rend(), nonZero).base();
        const std::size_t from = static_cast<std::size_t>(first - counts.begin());
        const std::size_t k = static_cast<std::size_t>(last - first);
        auto x = std::make_unique<double[]>(k);
        auto y = std::make_unique<double[]>(k);
        for (std::size_t i = 0; i < k; ++i) {
            // The x value comes from the stored value from + i, not from the place i in the cut
            // series.
            x[i] = histogramX(from + i, dataType, info.scalePixel);
            y[i] = counts[from + i];
        }
        CRect box;
        object->getBoundingRect(box);
        ImgInfo seriesInfo;
        image.getImgInfo(seriesInfo);
        // Until release() the arrays belong to the unique pointers, so an exception in the calls
        // before this one frees them.
        doc.Add(new CImageHistogramData(static_cast<int>(k), x.release(), y.release(), seriesInfo,
                                        MDrawObject::makeObjectKey(object), box.left, box.top, box.right,
                                        box.bottom));
    }
    return TRUE;
}

} // namespace blotara
