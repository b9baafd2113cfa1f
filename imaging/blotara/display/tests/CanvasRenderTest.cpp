// CanvasRenderTest.cpp -- the canvas picture of a two-channel 16-bit gel against numpy, and the
// strip arithmetic that reads only what a damaged area needs.
#include <display/CanvasRender.h>

#include <imag/DiscardImage.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

namespace blotara {
namespace {

TEST(CanvasRender, StripRegionsAreWholeWordsInsideTheStrip)
{
    StripRegion g;
    // One pixel around the damage, widened to the right.
    ASSERT_TRUE(StripRegionFor(CRect(0, 0, 104, 50), 101, 10, 5, 15, 8, g));
    // Damage columns 10 to 15 with one pixel around them give 9 to 16, seven wide. The width goes
    // up to the next multiple of four, so right becomes 17. Rows take only the margin: 5 to 8
    // becomes 4 to 9.
    EXPECT_EQ(g.left, 9);
    EXPECT_EQ(g.right, 17);
    EXPECT_EQ(g.top, 4);
    EXPECT_EQ(g.bottom, 9);
    // At the strip's right edge the widening moves the left edge instead.
    ASSERT_TRUE(StripRegionFor(CRect(0, 0, 102, 50), 101, 96, 0, 101, 10, g));
    // The margin gives 95 to 102, seven wide, and the strip ends at 102, so the eighth column has
    // to come from the left: 94.
    EXPECT_EQ(g.right, 102);
    EXPECT_EQ(g.left, 94);
    // Strips that do not meet the damage, and empty strips, are passed over.
    EXPECT_FALSE(StripRegionFor(CRect(0, 50, 104, 100), 101, 0, 0, 10, 50, g));
    // An empty strip is refused although its row 50 lies inside the damage. In the call before,
    // the damage ends at row 50 where the strip begins: edges are half open, and the one pixel
    // margin does not make them meet.
    EXPECT_FALSE(StripRegionFor(CRect(0, 50, 104, 50), 101, 0, 0, 10, 80, g));
    // Halves go away from zero on both sides; adding 0.5 and taking the floor would turn -2.5 into
    // -2.
    EXPECT_EQ(RoundHalfAway(2.5), 3);
    EXPECT_EQ(RoundHalfAway(-2.5), -3);
}

// Both sides are odd, so a reduction leaves a remainder: at 1/2 the canvas is 101 by 78, rounded
// down from 101.5 by 78.5.
constexpr int kW = 203;
constexpr int kH = 157;

struct Shown : ChannelShownSource {
    int ChannelCount() const override { return 2; }
    bool IsChannelShown(int) const override { return true; }
};

// Two 16-bit channels as the image document serves them: raw caches over the images and display
// caches over those, each with its range and contrast curve.
struct TwoChannelGel {
    // The members stand in order of dependence. C++ destroys them in reverse, so the display
    // caches go before the raw caches they were created over, and those before the transports and
    // images.
    std::vector<std::uint16_t> samples[2];
    std::unique_ptr<MemImg> images[2];
    ImageTransport transports[2];
    std::unique_ptr<DiscardImage> raw[2];
    std::unique_ptr<DiscardImage> display[2];
    DiscardImage* caches[2] = {};
    CurveTable curves[2];
    // Samples run from 0 to 49999, so both ends of each range clip: in channel 0 a value under 700
    // counts as 700 and one over 40000 as 40000.
    std::int32_t low[2] = {700, 300};
    std::int32_t high[2] = {40000, 20000};

    TwoChannelGel()
    {
        // The seed is fixed and the standard defines the output of mt19937, so each run draws the
        // same samples.
        std::mt19937 rng(11);
        const std::uint16_t bits = 16;
        ZQColorMapper::BuildCurveTable(curves[0].data(), -40, 5, 0);
        ZQColorMapper::BuildCurveTable(curves[1].data(), 20, 0, 1);
        for (int c = 0; c < 2; ++c) {
            for (int i = 0; i < kW * kH; ++i)
                samples[c].push_back(static_cast<std::uint16_t>(rng() % 50000));
            images[c] = std::make_unique<MemImg>(kW, kH, &bits, 1, 1);
            images[c]->setData(_irect{0, 0, kW, kH}, samples[c].data());
            transports[c].Init(images[c].get());
            CRect all{0, 0, kW, kH};
            // Small strips, so a picture spans many of them.
            raw[c] = std::make_unique<DiscardImage>(all, 2, &transports[c], 12000, 0, 0);
            CRect d = raw[c]->GetDataRect();
            display[c] = std::make_unique<DiscardImage>();
            display[c]->Create(d, 1, raw[c].get(), 3000, 1, 0);
            // High comes before low in this call; both are 32-bit integers, so the compiler would
            // not notice a swap.
            display[c]->vSetHighLowValue(high[c], low[c]);
            display[c]->SetLookupTable(curves[c].data());
            display[c]->SetSigmoidal(1);
            caches[c] = display[c].get();
        }
    }
};

// The length is passed because the data holds zero bytes, which would end a C string. Bytes keep
// the host's order, and the script reads them as little-endian.
std::string rawBytes(const void* p, std::size_t n)
{
    return std::string(static_cast<const char*>(p), n);
}

TEST(CanvasRender, PictureEqualsTheNumpyReference)
{
    if (testkit::runTool(std::string(testkit::kPython) + " -c 'import numpy' 2>/dev/null", nullptr) != 0)
        GTEST_SKIP() << "numpy missing";
    testkit::TempRoot root;
    TwoChannelGel gel;
    ZQColorMapper mapper(2);
    Shown shown;
    for (int c = 0; c < 2; ++c) {
        testkit::writeFile(root / ("ch" + std::to_string(c)),
                           rawBytes(gel.samples[c].data(), gel.samples[c].size() * 2));
        testkit::writeFile(root / ("curve" + std::to_string(c)), rawBytes(gel.curves[c].data(), 256));
        testkit::writeFile(root / ("pal" + std::to_string(c)),
                           rawBytes(mapper.ChannelPalette(c).data(), 1024));
    }
    testkit::writeFile(root / "pal4", rawBytes(mapper.CommittedPalette(kPaletteInvertedGrey).data(), 1024));

    struct Case {
        ZoomFraction zoom;
        int kind;
        int channel;
    };
    // The reference can only reduce by 1/d or enlarge by n/1: it looks at the denominator alone
    // when reducing and at the numerator alone when enlarging. A zoom such as 5/2 would need other
    // arithmetic in the script. Channel -1 is unused there, since the overlay branch loops over
    // both channels.
    const Case cases[] = {{{1, 2}, kDisplayOverlay, -1},
                          {{1, 1}, kDisplayOverlay, -1},
                          {{4, 1}, kDisplayOverlay, -1},
                          {{1, 2}, 0, 1},
                          {{1, 1}, 0, 1},
                          {{4, 1}, 0, 0}};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message()
                     << c.zoom.numerator << "/" << c.zoom.denominator << " kind " << c.kind);
        CanvasSource src;
        src.displayImages = gel.caches;
        src.mapper = &mapper;
        src.shown = &shown;
        src.displayKind = c.kind;
        src.channel = c.channel;
        src.imageWidth = kW;
        src.imageHeight = kH;
        src.zoom = c.zoom;
        const int cw = kW * c.zoom.numerator / c.zoom.denominator;
        const int ch = kH * c.zoom.numerator / c.zoom.denominator;
        CanvasPicture pic;
        pic.Resize({0, 0}, cw, ch);
        RenderCanvas(src, CRect(0, 0, cw, ch), pic);

        const std::string n = std::to_string(c.zoom.numerator);
        const std::string d = std::to_string(c.zoom.denominator);
        const std::string dir = root.path().string();
        // The script repeats the chain on whole arrays: clip, scale to 0..255 with truncation,
        // curve, palette, zoom. In channel 0 a sample of 20350 gives (20350 - 700) / 39300 * 255 =
        // 127.5, so curve entry 127. Overlay colours are joined with OR, which equals a sum only
        // while the two palettes set no common bits.
        const std::string script =
            "import numpy as np\n"
            "dir = '" +
            dir +
            "'\n"
            "low = [" +
            std::to_string(gel.low[0]) + ", " + std::to_string(gel.low[1]) +
            "]\n"
            "high = [" +
            std::to_string(gel.high[0]) + ", " + std::to_string(gel.high[1]) +
            "]\n"
            "def shown(c):\n"
            "    a = np.fromfile(f'{dir}/ch{c}', dtype='<u2').reshape(" +
            std::to_string(kH) + ", " + std::to_string(kW) +
            ").astype(np.int64)\n"
            "    v = ((np.clip(a, low[c], high[c]) - low[c]) / (high[c] - low[c]) * 255.0).astype(np.int64)\n"
            "    return np.fromfile(f'{dir}/curve{c}', dtype=np.uint8)[v]\n"
            "def scaled(p):\n"
            "    if " +
            n + " < " + d +
            ":\n"
            "        p = p[::" +
            d + ", ::" + d +
            "]\n"
            "    else:\n"
            "        p = np.repeat(np.repeat(p, " +
            n + ", axis=0), " + n +
            ", axis=1)\n"
            "    return p[:" +
            std::to_string(ch) + ", :" + std::to_string(cw) +
            "]\n"
            "kind, channel = " +
            std::to_string(c.kind) + ", " + std::to_string(c.channel) +
            "\n"
            "if kind == 1:\n"
            "    out = None\n"
            "    for c in range(2):\n"
            "        p = scaled(np.fromfile(f'{dir}/pal{c}', dtype='<u4')[shown(c)])\n"
            "        out = p if out is None else out | p\n"
            "else:\n"
            "    out = scaled(np.fromfile(f'{dir}/pal4', dtype='<u4')[shown(channel)])\n"
            "out.astype('<u4').tofile(f'{dir}/expected')\n";
        testkit::writeFile(root / "reference.py", script);
        // Each case writes the same file "expected", so a failed script must end the test here;
        // otherwise the picture would be compared with the result of the case before.
        ASSERT_EQ(
            testkit::runTool(std::string(testkit::kPython) + " " + (root / "reference.py").string(), nullptr),
            0);
        const std::string expected = testkit::readFile(root / "expected");
        // The loop below copies four bytes for each pixel, so a short file has to stop the test
        // before it.
        ASSERT_EQ(expected.size(), pic.pixels.size() * 4);
        std::size_t differing = 0;
        for (std::size_t i = 0; i < pic.pixels.size(); ++i) {
            std::uint32_t e;
            std::memcpy(&e, expected.data() + i * 4, 4);
            // Differences are counted, so a wrong picture gives one failure with a number instead
            // of one for each pixel.
            differing += e != pic.pixels[i];
        }
        EXPECT_EQ(differing, 0u);
    }
}

TEST(CanvasRender, PartialPaintsMeetWithoutSeams)
{
    TwoChannelGel gel;
    ZQColorMapper mapper(2);
    Shown shown;
    for (ZoomFraction zoom : {ZoomFraction{1, 2}, ZoomFraction{5, 2}, ZoomFraction{1, 3}}) {
        SCOPED_TRACE(zoom.numerator * 10 / zoom.denominator);
        CanvasSource src;
        src.displayImages = gel.caches;
        src.mapper = &mapper;
        src.shown = &shown;
        src.imageWidth = kW;
        src.imageHeight = kH;
        src.zoom = zoom;
        const int cw = kW * zoom.numerator / zoom.denominator;
        const int ch = kH * zoom.numerator / zoom.denominator;
        CanvasPicture whole;
        whole.Resize({0, 0}, cw, ch);
        RenderCanvas(src, CRect(0, 0, cw, ch), whole);

        // A window onto part of the canvas, painted in uneven pieces.
        CanvasPicture part;
        // The window starts at canvas point (7, 5) and ends 13 columns and 6 rows before the
        // canvas does, so paints can stick out on all four sides and must be clipped.
        part.Resize({7, 5}, cw - 20, ch - 11);
        std::mt19937 rng(5);
        // Each piece is 1 to 60 pixels wide and high, never empty, and may run past the canvas
        // edge.
        for (int k = 0; k < 40; ++k) {
            const int x = static_cast<int>(rng() % static_cast<unsigned>(cw));
            const int y = static_cast<int>(rng() % static_cast<unsigned>(ch));
            RenderCanvas(
                src, CRect(x, y, x + 1 + static_cast<int>(rng() % 60), y + 1 + static_cast<int>(rng() % 60)),
                part);
        }
        // These three paints tile the whole canvas, so the comparison does not depend on what the
        // random pieces reached. At 5/2 the canvas is 507 wide and the cut at 253 falls inside an
        // enlarged pixel: source column 101 covers 252.5 to 255.
        RenderCanvas(src, CRect(0, 0, cw / 2, ch), part);
        RenderCanvas(src, CRect(cw / 2, 0, cw, ch / 3), part);
        RenderCanvas(src, CRect(cw / 2, ch / 3, cw, ch), part);
        std::size_t differing = 0;
        for (int y = 0; y < part.height; ++y)
            for (int x = 0; x < part.width; ++x)
                differing += part.Row(y)[x] != whole.Row(y + 5)[x + 7];
        EXPECT_EQ(differing, 0u);
    }
}

TEST(CanvasRender, LensEnlargesTheSavedPictureWithThePointUnderTheCursor)
{
    // A saved picture of 10 x 10 pixels at (5, 5), each pixel telling its own place.
    CanvasPicture saved;
    saved.Resize({5, 5}, 10, 10);
    // Values run from 505 to 1414 and none repeats, so a wrong pixel tells where it came from, and
    // 0 can only mean outside the picture.
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x)
            saved.Row(y)[x] = static_cast<std::uint32_t>((y + 5) * 100 + (x + 5));
    const auto at = [](const CanvasPicture& p, int x, int y) { return p.Row(y)[x]; };

    // A 4 x 4 lens at x2 about point (10, 10): placed at (8, 8) with the source shifted by -2.
    CanvasPicture lens;
    DrawLens(saved, CRect(8, 8, 12, 12), {-2, -2}, 2, lens);
    ASSERT_EQ(lens.width, 4);
    // Lens columns 0 and 1 both show saved column 9, columns 2 and 3 show column 10, and rows go
    // the same way.
    EXPECT_EQ(at(lens, 2, 2), 1010U) << "the point under the cursor";
    EXPECT_EQ(at(lens, 1, 1), 909U);
    EXPECT_EQ(at(lens, 2, 1), 910U);
    // The frame is one pixel wide and lies over the enlarged picture; the XOR flips the three
    // colour bytes and leaves the top byte alone.
    EXPECT_EQ(at(lens, 0, 0), 909U ^ 0xFFFFFFU) << "the frame is inverted";
    EXPECT_EQ(at(lens, 3, 2), 1010U ^ 0xFFFFFFU);

    // Past the saved picture the lens is black (before the frame), never read out of bounds.
    DrawLens(saved, CRect(13, 13, 17, 17), {0, 0}, 1, lens);
    // At factor 1 lens pixel 1 is canvas point 14, the last saved one; pixel 2 is 15 and already
    // outside.
    EXPECT_EQ(at(lens, 1, 1), 1414U);
    EXPECT_EQ(at(lens, 2, 2), 0U);
    EXPECT_EQ(at(lens, 3, 3), 0xFFFFFFU);
    DrawLens(saved, CRect(-50, -50, -40, -40), {0, 0}, 9, lens);
    EXPECT_EQ(at(lens, 5, 5), 0U);
}

} // namespace
} // namespace blotara
