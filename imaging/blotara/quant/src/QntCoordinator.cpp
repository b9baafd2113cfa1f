// QntCoordinator.cpp -- a draw object's window of the image, its outline, then the worker.
#include "quant/QntCoordinator.h"

#include "quant/BgSettings.h"
#include "quant/MagicWand.h"
#include "quant/QntInspectorPane.h"
#include "quant/QntBackground.h"
#include "quant/QntWorker.h"
#include "quant/VBlobList.h"

#include <drawobj/ClipBoard.h>
#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MPolyline.h>
#include <ui/MessageBox.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <memory>
#include <optional>
#include <span>
#include <utility>

namespace {
// An image held in memory (a memory image, or a file image over its mapping) hands out its samples
// as they would be copied when reading them changes nothing: one sample per pixel, one strip, no
// byte swap and no clamp of 16-bit samples. The window is then read in place instead of copied; a
// copy of a large gel costs more than the quantitation itself, its fresh pages faulted in on every
// call. The one-pixel read of the window's last pixel proves that the image's memory holds its
// whole sample block (the image refuses the read otherwise); a file image that is not mapped has
// no memory to hand out and is copied.
QntPixels readInPlace(Img* image, const ImgInfo& info, const _irect& rect)
{
    if (!dynamic_cast<MemImg*>(image) || info.samplesPerPixel != 1 || info.stripOffsets.size() != 1)
        return {};
    const int bits = info.bitsPerSample[0];
    if (bits == 16) {
        const bool swapped = info.format == 1;
        const bool clamped = std::strcmp(info.model, "SX1") == 0 || std::strcmp(info.model, "SX2") == 0 ||
                             (info.model[0] == '\0' && info.maxSampleValue != 0);
        if (swapped || clamped)
            return {};
    }
    if (rect.x < 0 || rect.y < 0 || rect.w <= 0 || rect.h <= 0 || rect.w > info.width - rect.x ||
        rect.h > info.height - rect.y)
        return {};
    std::uint16_t probe = 0;
    if (image->getData(_irect{rect.x + rect.w - 1, rect.y + rect.h - 1, 1, 1}, &probe) <= 0)
        return {};
    const auto* data = static_cast<const std::uint8_t*>(image->MemData());
    if (!data)
        return {};
    const std::size_t stride = static_cast<std::size_t>(info.width);
    const std::size_t first = static_cast<std::size_t>(rect.y) * stride + static_cast<std::size_t>(rect.x);
    const QntPixels whole(image);
    return QntPixels::view(data + first * static_cast<std::size_t>(bits / 8), rect.w, rect.h, bits, stride,
                           whole.scale(), whole.squareRoot());
}
} // namespace

QntCoordinator::QntCoordinator()
{
    resetParameters();
    SetMagicWandDefaults();
    setHistPeakCacheStale();
}

namespace {
std::function<void(QntCoordinator&)>& endHandler();
} // namespace

QntCoordinator::~QntCoordinator()
{
    if (const auto& handler = endHandler())
        handler(*this);
    setHistPeakCacheStale();
    resetParameters();
    if (m_inspector) {
        if (auto* pane = dynamic_cast<QntInspectorPane*>(m_inspector))
            pane->detach(this);
        m_inspector = nullptr;
    }
}

void QntCoordinator::SetMagicWandDefaults()
{
    magicWandX = 100;
    magicWandY = 100;
    magicWandThreshold = 0.1;
    magicWandEnabled = 1;
}

void QntCoordinator::setImage(const std::string& name, Img* image, MDrawObjectMgr* manager)
{
    if (image && manager) {
        m_image = image;
        m_manager = manager;
        m_imageName = name;
    } else {
        m_image = nullptr;
        m_manager = nullptr;
        m_imageName.clear();
    }
}

void QntCoordinator::setInspector(CObject* pane)
{
    m_inspector = pane;
    if (auto* attached = dynamic_cast<QntInspectorPane*>(pane))
        attached->attach(this);
}

QntRef<QntResult> QntCoordinator::quantifyObject(MDrawObject& object, const CBgCorrectionSettings& settings)
{
    return quantifyObject(&object, &settings, nullptr);
}

QntRef<QntResult> QntCoordinator::measureObject(MDrawObject& object, const CBgCorrectionSettings& settings,
                                                QntMeasures measures)
{
    return quantifyObject(&object, &settings, nullptr, measures);
}

QntRef<VBlob> QntCoordinator::quantifyObject(MDrawObject* object, const CBgCorrectionSettings* settings,
                                             Img* image, QntMeasures measures)
{
    QntRef<VBlob> blob;
    measureOrCount(object, settings, image, {}, measures, blob);
    return blob;
}

int QntCoordinator::countObjectValues(MDrawObject* object, const CBgCorrectionSettings* settings, Img* image,
                                      std::span<std::uint32_t> table)
{
    if (table.empty())
        return 0;
    QntRef<VBlob> unused;
    return measureOrCount(object, settings, image, table, QntMeasures::all, unused);
}

int QntCoordinator::measureOrCount(MDrawObject* object, const CBgCorrectionSettings* settings, Img* image,
                                   std::span<std::uint32_t> table, QntMeasures measures,
                                   QntRef<VBlob>& result)
{
    if (!image)
        image = m_image;
    if (!image || !object)
        return 0;
    ImgInfo info;
    image->getImgInfo(info);
    const int bits = info.bitsPerSample.empty() ? 0 : info.bitsPerSample[0];
    if ((bits != 8 && bits != 16) || info.width <= 0 || info.height <= 0)
        return 0;
    const std::int64_t W = info.width, H = info.height;
    CRect box;
    object->getBoundingRect(box);
    const std::int64_t left = box.left, top = box.top, right = box.right, bottom = box.bottom;
    if (top < -1 || left < -1)
        return 0;
    // The window holds the outline's own columns and rows where the image has them; a side on the
    // image's right or bottom edge (x = width, y = height) lies just past its last pixel, which
    // coverage, half-open like everywhere else, still takes.
    const std::int64_t x0 = std::max<std::int64_t>(left, 0);
    const std::int64_t y0 = std::max<std::int64_t>(top, 0);
    const std::int64_t width = std::min(right, W - 1) - x0 + 1;
    const std::int64_t height = std::min(bottom, H - 1) - y0 + 1;
    if (width <= 0 || height <= 0)
        return 0;
    const _irect rect{static_cast<std::int32_t>(x0), static_cast<std::int32_t>(y0),
                      static_cast<std::int32_t>(width), static_cast<std::int32_t>(height)};
    std::unique_ptr<Img> window;
    QntPixels pixels = readInPlace(image, info, rect);
    if (!pixels.valid()) {
        window.reset(image->copyData(rect));
        if (!window) {
            AfxMessageBox("Not enough memory to perform quantitation.", MB_ICONEXCLAMATION);
            return 0;
        }
        pixels = QntPixels(window.get());
        if (!pixels.valid())
            return 0;
    }
    // Outline points outside the window (an object at -1, one wider than the image) are pulled
    // onto its edge or the line just past its last pixel: coverage then ends at the image's edge,
    // and the outline points past it are no pixels a background reads.
    std::vector<QntPoint> vertices;
    for (const CPoint* p : object->getPoints()) {
        if (!p)
            continue;
        const CPoint q = object->localToImage(*p);
        const std::int64_t x = std::clamp<std::int64_t>(q.x - x0, 0, pixels.width());
        const std::int64_t y = std::clamp<std::int64_t>(q.y - y0, 0, pixels.height());
        vertices.push_back({static_cast<std::int32_t>(x), static_cast<std::int32_t>(y)});
    }
    const int method = settings ? settings->method : CBgCorrectionSettings::kNone;
    std::unique_ptr<Img> strip;
    if (method == CBgCorrectionSettings::kHistogramPeak && table.empty())
        strip.reset(image->copyData(_irect{static_cast<std::int32_t>(x0), 0,
                                           static_cast<std::int32_t>(std::min(right - left, W - x0)),
                                           static_cast<std::int32_t>(H)}));
    for (std::size_t i = 0; i + 1 < vertices.size();) {
        if (vertices[i + 1] == vertices[i])
            vertices.erase(vertices.begin() + static_cast<std::ptrdiff_t>(i));
        else
            ++i;
    }
    linePts chain;
    const std::vector<QntPoint>& outline = chain.build(vertices);
    const CBgCorrectionSettings none;
    const CBgCorrectionSettings& use = settings ? *settings : none;
    QntWorker worker;
    if (!table.empty()) {
        const std::vector<std::uint32_t>* counts = worker.buildHistogram(pixels, image, use, vertices);
        if (!counts || counts->size() > table.size())
            return 0;
        std::copy(counts->begin(), counts->end(), table.begin());
        return 1;
    }
    QntRef<VBlob> blob = worker.quantify(pixels, image, use, outline, strip.get(), measures);
    if (!blob)
        return 0;
    const auto dx = static_cast<std::int32_t>(x0), dy = static_cast<std::int32_t>(y0);
    blob->shiftBounds(dx, dy);
    if (blob->holds(QntMeasures::all)) {
        blob->maxPosition.x += dx;
        blob->maxPosition.y += dy;
        blob->minPosition.x += dx;
        blob->minPosition.y += dy;
        blob->centroidX += dx;
        blob->centroidY += dy;
        blob->imageCentroidX += dx;
        blob->imageCentroidY += dy;
    }
    blob->name = MDrawObject::makeObjectKey(object);
    blob->comment = object->getText();
    result = std::move(blob);
    return 1;
}

QntRef<QntResultList> QntCoordinator::makeResultList()
{
    return QntRef<QntResultList>(new QntBlobList);
}

void QntCoordinator::copyVolumeReportOptions(QntResultList& list)
{
    if (auto* blobs = dynamic_cast<QntBlobList*>(&list))
        blobs->options.assign(GetVolumeReportOptions());
}

int QntCoordinator::useGridColumn()
{
    return GetVolumeReportOptions().get(CVolumeReportOptions::GridColumn);
}

int QntCoordinator::getImageSize(int& width, int& height)
{
    width = height = 0;
    if (!m_image)
        return 0;
    ImgInfo info;
    m_image->getImgInfo(info);
    width = info.width;
    height = info.height;
    return 1;
}

const CBgCorrectionSettings& QntCoordinator::userBgCorrectionSettings()
{
    return GetBgCorrectionSettings(0);
}

void QntCoordinator::doAction(unsigned action, Notifier* sender)
{
    auto* marker = dynamic_cast<DOMagicWand*>(sender);
    if (!marker || action > 1)
        return;
    const CPoint seed = marker->getSeed();
    if (action == 1) {
        if (m_manager)
            m_manager->removeFromList(marker); // ends the marker when the manager held it
        return;
    }
    if (marker->isShiftClick()) {
        if (!m_image)
            return;
        double value = 0;
        std::int32_t stored = 0;
        m_image->getPixel(seed.x, seed.y, value, 1);
        m_image->getPixel(seed.x, seed.y, stored, 1);
        magicWandThreshold = value;
        pixelThreshold = stored;
        magicWandEnabled = 0;
        showAutoTracer();
        return;
    }
    if (magicWandEnabled) {
        AfxMessageBox(kThresholdNotSet, MB_ICONEXCLAMATION);
        if (m_manager)
            m_manager->removeFromList(marker);
        return;
    }
    traceRegion(seed);
}

void QntCoordinator::traceRegion(CPoint seed)
{
    if (!m_image || !m_manager)
        return;
    ImgInfo info;
    m_image->getImgInfo(info);
    const std::int64_t w = magicWandX, h = magicWandY;
    if (info.width <= 0 || info.height <= 0 || seed.x < 0 || seed.y < 0 || seed.x >= info.width ||
        seed.y >= info.height || w < 1 || h < 1)
        return;
    const std::int64_t left = std::max<std::int64_t>(seed.x + (1 - w) / 2, 0);
    const std::int64_t top = std::max<std::int64_t>(seed.y + (1 - h) / 2, 0);
    const std::int64_t right = std::min<std::int64_t>(seed.x + w / 2, info.width - 1);
    const std::int64_t bottom = std::min<std::int64_t>(seed.y + h / 2, info.height - 1);
    magicWandWindow = {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
                       static_cast<std::int32_t>(right), static_cast<std::int32_t>(bottom)};
    // The wand grows on a copy of the search window (any image can be traced, and a large one needs
    // no copy or mask of its size); positions and the image's edges stay the image's.
    const std::unique_ptr<Img> window(m_image->copyData(
        _irect{static_cast<std::int32_t>(left), static_cast<std::int32_t>(top),
               static_cast<std::int32_t>(right - left + 1), static_cast<std::int32_t>(bottom - top + 1)}));
    if (!window)
        return;
    MagicWand wand(window.get(), {static_cast<std::int32_t>(left), static_cast<std::int32_t>(top)},
                   info.width, info.height);
    if (!wand.valid())
        return;
    wand.left = static_cast<std::int32_t>(left);
    wand.top = static_cast<std::int32_t>(top);
    wand.right = static_cast<std::int32_t>(right);
    wand.bottom = static_cast<std::int32_t>(bottom);
    const QntPoint at{seed.x, seed.y};
    const std::int32_t v = static_cast<std::int32_t>(wand.getPixel(at.x, at.y));
    wand.upper = static_cast<std::int32_t>(info.maxSampleValue) - v;
    wand.lower = std::max(v - pixelThreshold, 0);
    wand.grow(at);
    // A single pixel makes no region, nor does a region reaching the image's last column (the
    // boundary trace finds no start there).
    if (!wand.isMarked(at.x, at.y) || wand.pixelCount <= 1 || wand.xMax >= info.width - 1)
        return;
    // The region follows the grown pixels' own edges: an outline through pixel positions, moved
    // out to their corners, loses one-pixel spikes, and a seed whose boundary polygon through
    // pixel positions misses it (a thin part) gives none at all.
    auto region = std::make_unique<MCloseFreehand>();
    for (const QntPoint& p : wand.edgeOutline())
        region->addPoint(CPoint(p.x, p.y));
    region->setFlags(0xC0000); // its points cannot be dragged
    CRect box;
    region->getBoundingRect(box);
    if (box.left == 0 && box.top == 0 && box.right == 0 && box.bottom == 0)
        return;
    m_manager->addObject(std::move(region), 1);
}

namespace {
std::function<void(QntCoordinator&)>& autoTracerWindow()
{
    static std::function<void(QntCoordinator&)> window;
    return window;
}
std::function<void(QntCoordinator&)>& endHandler()
{
    static std::function<void(QntCoordinator&)> handler;
    return handler;
}
} // namespace

void QntCoordinator::setAutoTracerWindow(std::function<void(QntCoordinator&)> window)
{
    autoTracerWindow() = std::move(window);
}

void QntCoordinator::setEndHandler(std::function<void(QntCoordinator&)> handler)
{
    endHandler() = std::move(handler);
}

void QntCoordinator::showAutoTracer()
{
    if (magicWandEnabled) {
        AfxMessageBox(kThresholdNotSet, MB_ICONEXCLAMATION);
        return;
    }
    if (autoTracerWindow())
        autoTracerWindow()(*this);
}

void QntCoordinator::applyAutoTracerSettings(std::int32_t width, std::int32_t height, double threshold,
                                             std::int32_t notSet)
{
    magicWandX = width;
    magicWandY = height;
    magicWandThreshold = threshold;
    magicWandEnabled = notSet;
    pixelThreshold = 0;
    if (!m_image)
        return;
    ImgInfo info;
    m_image->getImgInfo(info);
    const Rational& r = info.scalePixel;
    const double n = r.present() ? r.numerator : 1.0, d = r.present() ? r.denominator : 1.0;
    if (n == 0)
        return; // no scale to divide by: the threshold cannot be turned into stored units
    double stored = threshold * d / n;
    if (info.dataType == 2)
        stored = std::sqrt(std::max(stored, 0.0));
    pixelThreshold = static_cast<std::int32_t>(std::clamp(std::trunc(stored), -2147483648.0, 2147483647.0));
}
