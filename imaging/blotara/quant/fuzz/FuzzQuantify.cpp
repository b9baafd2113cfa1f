// FuzzQuantify.cpp -- a small image and an object outline from the bytes, measured in volume and
// in histogram mode with the background method the bytes choose; the image also labelled as a map
// and clicked with the magic wand at the first vertex.
#include "quant/QntCoordinator.h"

#include <drawobj/ClipBoard.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MPolyline.h>
#include <ui/MessageBox.h>

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

namespace {
// Keeps what the magic wand adds without a view to place it in.
class Keeper : public MDrawObjectMgr {
public:
    int addObject(std::unique_ptr<MDrawObject> object, int) override
    {
        kept.push_back(std::move(object));
        return 1;
    }
    std::vector<std::unique_ptr<MDrawObject>> kept;
};
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const bool quiet = [] {
        ui::setMessageBoxHandler([](std::string_view, unsigned) { return IDOK; });
        return true;
    }();
    (void)quiet;
    if (size < 6)
        return 0;
    // Header: width, height (1 to 64), depth flag, method, scale numerator, FileTag flag.
    const int width = 1 + data[0] % 64;
    const int height = 1 + data[1] % 64;
    const std::uint16_t bits = (data[2] & 1) ? 16 : 8;
    CBgCorrectionSettings settings;
    settings.method = data[3] % 7;
    settings.value = data[3];
    const std::uint32_t num = data[4];
    const int fileTag = (data[5] & 1) ? 2 : 0;
    data += 6;
    size -= 6;

    MemImg image(width, height, &bits, 1, 1);
    if (image.getError() != 0)
        return 0;
    ImgInfo info;
    image.getImgInfo(info);
    info.scalePixel = Rational{num, 3};
    info.dataType = fileTag;
    image.setImgInfo(info);
    const std::size_t bytes = static_cast<std::size_t>(width) * height * (bits / 8);
    const std::size_t take = size < bytes ? size : bytes;
    auto* pixels = static_cast<std::uint8_t*>(image.MemData());
    for (std::size_t i = 0; i < take; ++i)
        pixels[i] = data[i];
    data += take;
    size -= take;

    // The rest: vertices as signed byte pairs, reaching past every edge of the image.
    std::vector<CPoint> points;
    for (std::size_t i = 0; i + 1 < size && points.size() < 64; i += 2)
        points.emplace_back(static_cast<std::int8_t>(data[i]), static_cast<std::int8_t>(data[i + 1]));
    PointList list;
    for (CPoint& p : points)
        list.push_back(&p);
    MPolygon polygon(list);
    QntCoordinator coordinator;
    coordinator.quantifyObject(&polygon, &settings, &image);
    // One table for the run, cleared per input: building 65536 counts afresh cost more than the
    // measurement of a small image.
    static std::vector<std::uint32_t> table(65536);
    std::memset(table.data(), 0, table.size() * sizeof table[0]);
    coordinator.countObjectValues(&polygon, &settings, &image, table);

    const QntPixels map(&image);
    QntLabeler labeler(width, height);
    labeler.setMap(&map);
    labeler.setSource(&map);
    labeler.labelComponents(map.valid() ? map.at(0, 0) : 0);

    if (!points.empty()) {
        Keeper manager;
        coordinator.setImage("fuzz", &image, &manager);
        coordinator.magicWandX = 1 + (num % 70);
        coordinator.magicWandY = 1 + (static_cast<int>(settings.value) % 70);
        coordinator.pixelThreshold = static_cast<std::int32_t>(settings.value);
        coordinator.magicWandEnabled = 0;
        DOMagicWand marker(points.front(), 0);
        coordinator.doAction(0, &marker);
        coordinator.setImage("", nullptr, nullptr);
    }
    return 0;
}
