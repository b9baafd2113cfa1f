// AdjustModelTest.cpp -- the arithmetic behind the Gray/Color Adjust window: histograms and their
// picture, typed values, slider ranges and the preview's fit and picture.
#include <display/AdjustRules.h>
#include <display/ChannelHistogram.h>
#include <display/ColorMapper.h>
#include <display/PreviewPicture.h>

#include <imag/DiscardImage.h>
#include <imag/Img.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

namespace blotara {
namespace {

// One channel image in memory with a raw strip cache over it, as a document holds them.
struct Channel {
    Channel(int w, int h, std::uint16_t bits, const std::vector<std::uint16_t>& values)
    {
        image = std::make_unique<MemImg>(w, h, &bits, 1, 1);
        if (bits == 8) {
            std::vector<std::uint8_t> bytes(values.begin(), values.end());
            image->setData(_irect{0, 0, w, h}, bytes.data());
        } else {
            std::vector<std::uint16_t> copy = values;
            image->setData(_irect{0, 0, w, h}, copy.data());
        }
        transport.Init(image.get());
        CRect all{0, 0, w, h};
        raw = std::make_unique<DiscardImage>(all, static_cast<std::int16_t>(bits / 8), &transport, 200000, 0,
                                             0);
    }
    std::unique_ptr<MemImg> image;
    ImageTransport transport;
    std::unique_ptr<DiscardImage> raw;
};

TEST(ChannelHistogram, BinsOfKnownValues)
{
    // Over a 16-bit range 0..65535, k = 255/65535: 256 falls in bin 0 and 258 in bin 1.
    Channel wide(4, 1, 16, {0, 256, 258, 65535});
    ChannelHistogram h;
    ASSERT_TRUE(h.Compute(*wide.raw, CRect(0, 0, 4, 1), 1.0 / 256));
    EXPECT_EQ(h.binCount, 256);
    EXPECT_EQ(h.dataMin, 0);
    EXPECT_EQ(h.dataMax, 65535);
    EXPECT_EQ(h.bins[0], 2) << "the minimum and 256";
    EXPECT_EQ(h.bins[1], 1) << "258";
    EXPECT_EQ(h.bins[255], 1) << "the maximum lands in the last bin, exactly";

    // An 8-bit region of only 10 and 20: 10 stays in bin 0 with its raw count; 20 fills bin 255,
    // whose ten pixels count as their rounded square root, 3.
    std::vector<std::uint16_t> v(16, 10);
    for (int i = 0; i < 10; ++i)
        v[static_cast<std::size_t>(i)] = 20;
    Channel narrow(8, 2, 8, v);
    ASSERT_TRUE(h.Compute(*narrow.raw, CRect(0, 0, 8, 2), 1.0 / 256));
    EXPECT_EQ(h.dataMin, 10);
    EXPECT_EQ(h.dataMax, 20);
    EXPECT_EQ(h.bins[0], 6);
    EXPECT_EQ(h.bins[255], 3);
    EXPECT_EQ(h.largest, 3);
    EXPECT_EQ(h.smallest, 0);

    // A region partly outside is clipped; one wholly outside or a bad bin width counts nothing.
    ASSERT_TRUE(h.Compute(*narrow.raw, CRect(6, 1, 50, 9), 1.0 / 256));
    EXPECT_EQ(h.dataMin, 10);
    EXPECT_FALSE(h.Compute(*narrow.raw, CRect(20, 20, 30, 30), 1.0 / 256));
    EXPECT_TRUE(h.bins.empty());
    EXPECT_FALSE(h.Compute(*narrow.raw, CRect(0, 0, 8, 2), 0.0));
}

std::uint32_t at(const std::vector<std::uint32_t>& px, int w, int x, int y)
{
    return px[static_cast<std::size_t>(y * w + x)];
}

TEST(ChannelHistogram, PictureOfBarsAndCurve)
{
    ChannelHistogram h;
    h.binCount = 4;
    h.bins = {50, 4, 0, 2};
    h.dataMin = 0;
    h.dataMax = 4;
    h.largest = 4;
    const Palette grey = BuiltInPalette(kPaletteGrey);
    HistogramLook look;
    look.rangeStart = 0;
    look.rangeEnd = 4;
    look.low = 0;
    look.high = 4;
    look.palette = &grey;
    const int w = 10, hgt = 10; // plot: x 1..9 (width 8), y 0..8 (height 8)
    std::vector<std::uint32_t> px(w * hgt);
    ASSERT_TRUE(DrawHistogram(px, w, hgt, h, look));
    // Bin 1 at v = 0 (x = 1), 4 high in 8 plot rows over a largest count of 4: rows 8..1 coloured
    // with entry 0 (black at value 0), its top pixel black. Bin 3 at v = 2 (x = 5) half as high,
    // coloured with entry (2 ÷ 4) · 255 = 127.
    EXPECT_EQ(at(px, w, 5, 8), 0x7F7F7Fu);
    EXPECT_EQ(at(px, w, 5, 5), 0x7F7F7Fu);
    EXPECT_EQ(at(px, w, 5, 4), 0x000000u);
    EXPECT_EQ(at(px, w, 5, 3), 0xFFFFFFu);
    EXPECT_EQ(at(px, w, 3, 8), 0x000000u) << "bin 2 is empty: only its top pixel";
    EXPECT_EQ(at(px, w, 3, 7), 0xFFFFFFu);
    EXPECT_EQ(at(px, w, 0, 5), 0x000000u) << "frame";

    // A curve inverts what lies under it: the identity from (1, 8) to (9, 0) crosses white.
    CurveTable identity{};
    for (int i = 0; i < 256; ++i)
        identity[static_cast<std::size_t>(i)] = static_cast<std::uint8_t>(i);
    look.curve = &identity;
    std::vector<std::uint32_t> withCurve(w * hgt);
    ASSERT_TRUE(DrawHistogram(withCurve, w, hgt, h, look));
    EXPECT_EQ(at(withCurve, w, 7, 2), 0x000000u) << "white under the curve is inverted";
    EXPECT_EQ(at(px, w, 7, 2), 0xFFFFFFu);

    // Nothing to scale by: only the framed white field.
    const auto blank = [&](const ChannelHistogram& hh, const HistogramLook& l) {
        std::vector<std::uint32_t> p(w * hgt);
        EXPECT_TRUE(DrawHistogram(p, w, hgt, hh, l));
        for (int y = 1; y < hgt - 1; ++y)
            for (int x = 1; x < w - 1; ++x)
                if (at(p, w, x, y) != 0xFFFFFFu)
                    return false;
        return true;
    };
    ChannelHistogram zero = h;
    zero.bins = {9, 0, 0, 0};
    zero.largest = 0;
    EXPECT_TRUE(blank(zero, look)) << "all counts 0";
    HistogramLook same = look;
    same.high = same.low = 2;
    EXPECT_TRUE(blank(h, same)) << "high equals low";
    HistogramLook empty = look;
    empty.rangeEnd = empty.rangeStart;
    EXPECT_TRUE(blank(h, empty)) << "empty displayed range";
    // A display range far outside the shown one clips the curve instead of walking to it.
    HistogramLook far = look;
    far.low = -2000000000;
    far.high = 2000000000;
    EXPECT_FALSE(blank(h, far));
    std::vector<std::uint32_t> small(3);
    EXPECT_FALSE(DrawHistogram(small, w, hgt, h, look));
}

TEST(AdjustRules, TypedValuesWaitForADigitAfterThePoint)
{
    const struct {
        const char* text;
        bool waits;
    } cases[] = {{"", true},     {"12.", true}, {"12.50", true}, {"12.5", false}, {"1250", false},
                 {"120", false}, {"0.0", true}, {"7", false},    {".", true},     {"12.05", false}};
    for (const auto& c : cases)
        EXPECT_EQ(EditTextWaits(c.text), c.waits) << '"' << c.text << '"';
}

TEST(AdjustRules, ShownValuesAndSliderRanges)
{
    EXPECT_EQ(FormatTwoDecimals(12.349), "12.34");
    EXPECT_EQ(FormatTwoDecimals(90000.0), "90000.00");
    EXPECT_EQ(FormatTwoDecimals(-1.239), "-1.23");
    // Values of a scale of 1/100: the product's binary error must not cost the last digit.
    for (int position : {29, 57, 1234, 4095})
        EXPECT_EQ(FormatTwoDecimals(ZQColorMapper::PositionToValue(position, 1, 1, 100)),
                  std::to_string(position / 100) + "." + (position % 100 < 10 ? "0" : "") +
                      std::to_string(position % 100))
            << position;
    EXPECT_EQ(TruncateTwoDecimals(0.29), 0.29);
    const SliderRange r = SliderRangeFor(100, 200, 10, 4095);
    EXPECT_EQ(r.lo, 10);
    EXPECT_EQ(r.hi, 4095);
    EXPECT_EQ(r.step, (4095 - 10) / 256 + 1);
    EXPECT_EQ(SliderRangeFor(0, 255, 10, 20).step, 1);
}

TEST(AdjustRules, PreviewFitsTheClient)
{
    // Wider than tall in a square client: the width sets the factor; the width is a multiple of 4.
    PreviewFit f = FitPreview(CRect(0, 0, 1000, 250), 150, 150);
    EXPECT_DOUBLE_EQ(f.factor, 1000.0 / 150);
    EXPECT_EQ(f.fitted.Width() % 4, 0);
    EXPECT_EQ(f.fitted.Width(), 152);
    EXPECT_EQ(f.fitted.Height(), 37);
    const CRect placed = PreviewPlacement(f.fitted.Width(), f.fitted.Height(), 150, 150);
    EXPECT_EQ(placed.left, 0);
    EXPECT_EQ(placed.top, (150 - placed.Height()) / 2) << "centred vertically";
    // Smaller than the client: factor 1, stretched up to the smaller client side.
    f = FitPreview(CRect(10, 10, 50, 30), 200, 100);
    EXPECT_DOUBLE_EQ(f.factor, 1.0);
    EXPECT_EQ(PreviewPlacement(40, 20, 200, 100), CRect(0, 0, 200, 100));
    EXPECT_EQ(PreviewPlacement(0, 20, 200, 100), CRect());
}

TEST(AdjustRules, PreviewChannelThroughRangeAndPalette)
{
    std::vector<std::uint16_t> v(16 * 4);
    for (std::size_t i = 0; i < v.size(); ++i)
        v[i] = static_cast<std::uint16_t>(i % 16 < 8 ? 100 : 4000);
    Channel c(16, 4, 16, v);
    CRect region{0, 0, 16, 4};
    DiscardImage preview(region, 2, c.raw.get(), 100000, 0, 0);
    preview.vSetSkipFactor(2, 2);
    CurveTable curve{};
    const Palette red = BuiltInPalette(kPaletteRed);
    const auto px = RenderPreviewChannel(preview, 100, 4000, false, curve, red);
    ASSERT_EQ(px.size(), 8u * 2u);
    EXPECT_EQ(px[0], MakeEntry(0, 0, 0)) << "at low";
    EXPECT_EQ(px[7], MakeEntry(255, 0, 0)) << "at high";
    // A one-value range has no mapping: entry 0 throughout.
    for (std::uint32_t p : RenderPreviewChannel(preview, 500, 500, false, curve, red))
        EXPECT_EQ(p, 0u);
}

} // namespace
} // namespace blotara
