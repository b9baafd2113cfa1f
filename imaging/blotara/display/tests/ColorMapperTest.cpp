// ColorMapperTest.cpp -- palettes, contrast curves, value conversions and RenderImage.
#include <display/ColorMapper.h>

#include <imag/DiscardImage.h>
#include <imag/ImgDoc.h>

#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace blotara {
namespace {

CurveTable curve(int bend, int bright, int mode)
{
    // The table starts zeroed because BuildCurveTable leaves it as it was for a mode it does not
    // know.
    CurveTable t{};
    ZQColorMapper::BuildCurveTable(t.data(), bend, bright, mode);
    return t;
}

TEST(ColorMapper, CurveTablesAtTheirKnownPoints)
{
    // Neutral settings do not give the identity: 0 becomes 1 and 3 becomes 2, while 255 stays.
    // Code that looks for a display value must go through the table.
    const CurveTable flat = curve(0, 0, 0);
    EXPECT_EQ(flat[0], 1);
    EXPECT_EQ(flat[1], 1);
    EXPECT_EQ(flat[2], 1);
    EXPECT_EQ(flat[3], 2);
    EXPECT_EQ(flat[255], 255);
    // A positive brightness is taken off the entry: 255 - 100 = 155, and 1 - 100 stops at 0. A
    // negative one adds, 1 + 100 = 101, and stops at 255.
    EXPECT_EQ(curve(0, 100, 0)[255], 155);
    EXPECT_EQ(curve(0, 100, 0)[0], 0);
    EXPECT_EQ(curve(0, -100, 0)[0], 101);
    EXPECT_EQ(curve(0, -100, 0)[255], 255);
    EXPECT_EQ(curve(-100, 0, 0)[0], 100);
    // A positive bend holds the start of the table at 0, here up to entry 99, where the negative
    // one above lifts entry 0 to 100.
    const CurveTable up = curve(100, 0, 0);
    EXPECT_EQ(up[99], 0);
    EXPECT_EQ(up[100], 1);

    // A stored bend of -256: scale 1 and a nearly flat table.
    const CurveTable low = curve(-256, 0, 0);
    EXPECT_EQ(low[0], 248);
    EXPECT_EQ(low[9], 253);
    for (int i = 10; i < 255; ++i)
        EXPECT_EQ(low[static_cast<std::size_t>(i)], 254) << i;
    EXPECT_EQ(low[255], 255);
    // +256 would divide by zero; it is taken as 255.
    EXPECT_EQ(curve(256, 0, 0), curve(255, 0, 0));
}

TEST(ColorMapper, SigmoidalCurveAndUnknownModes)
{
    const CurveTable s = curve(0, 0, 1);
    // Mode 1 runs from 2 to 253 about a middle of 128, so it does not reach either end of the byte
    // range.
    EXPECT_EQ(s[0], 2);
    EXPECT_EQ(s[128], 128);
    EXPECT_EQ(s[255], 253);
    // At bend -100 the slope is gone and each entry is the middle less the brightness: 128 - 10 =
    // 118.
    const CurveTable flat = curve(-100, 10, 1);
    for (std::uint8_t v : flat)
        EXPECT_EQ(v, 118);
    CurveTable untouched{};
    // Filled with 7 so that a write by the unknown mode 2 would show.
    untouched.fill(7);
    ZQColorMapper::BuildCurveTable(untouched.data(), 0, 0, 2);
    EXPECT_EQ(untouched[100], 7);
}

TEST(ColorMapper, PalettesAndDefaults)
{
    const Palette spectrum = BuiltInPalette(kPaletteSpectrum);
    EXPECT_EQ(spectrum[143], MakeEntry(150, 245, 20));
    // Red sits in bits 16 to 23. Entry 136 is 8 of the 15 steps from 128 to 143, so 150 * 8 / 15 =
    // 80.
    EXPECT_EQ(spectrum[136] >> 16 & 0xFF, 80u) << "halfway between 128:0 and 143:150";
    EXPECT_EQ(spectrum[255], MakeEntry(255, 255, 255));
    EXPECT_EQ(BuiltInPalette(kPaletteInvertedGrey)[0], MakeEntry(255, 255, 255));
    EXPECT_EQ(BuiltInPalette(9)[200], 0u);

    // The default palette depends on the channel count as well as the channel: channel 1 is green
    // among four but red among two.
    const ZQColorMapper four(4);
    EXPECT_EQ(four.CommittedIndex(0), kPaletteBlue);
    EXPECT_EQ(four.CommittedIndex(1), kPaletteGreen);
    EXPECT_EQ(four.CommittedIndex(2), kPaletteYellow);
    EXPECT_EQ(four.CommittedIndex(3), kPaletteRed);
    EXPECT_EQ(ZQColorMapper(1).CommittedIndex(0), kPaletteInvertedGrey);
    ZQColorMapper two(2);
    EXPECT_EQ(two.WorkingIndex(1), kPaletteRed);
    two.SetWorkingIndex(1, kPaletteYellow);
    EXPECT_EQ(two.CommittedIndex(1), kPaletteRed) << "the canvases keep the committed copy";
    two.CopyPalettes(false);
    EXPECT_EQ(two.CommittedIndex(1), kPaletteYellow);
}

TEST(ColorMapper, PositionsAndValues)
{
    // A second argument of 2 squares the position before the scale is applied, 300 * 300 * 1 / 1;
    // with 0 the scale alone counts, 300 * 1 / 2 = 150.
    EXPECT_EQ(ZQColorMapper::PositionToValue(300, 2, 1, 1), 90000.0);
    EXPECT_EQ(ZQColorMapper::ValueToPosition(90000.0, 2, 1, 1), 300);
    EXPECT_EQ(ZQColorMapper::PositionToValue(300, 0, 1, 2), 150.0);
    EXPECT_EQ(ZQColorMapper::ValueToPosition(150.0, 0, 1, 2), 300);
    // A zero denominator gives 0 in both directions instead of a division by zero.
    EXPECT_EQ(ZQColorMapper::PositionToValue(300, 0, 5, 0), 0.0);
    EXPECT_EQ(ZQColorMapper::ValueToPosition(150.0, 0, 5, 0), 0);
    EXPECT_EQ(ZQColorMapper::ValueToPosition(65537.0, 0, 1, 1), 1) << "kept to 16 bits";
}

// 8-bit display values served from memory.
class FixedSource : public DataSource {
public:
    FixedSource(int w, int h, std::vector<std::uint8_t> v) : m_w(w), m_h(h), m_values(std::move(v)) { }
    // Rows are written one after another without padding. Nothing is clipped, so the rectangle
    // must lie inside GetDataRect and the buffer must hold width times height bytes.
    void vGetData(void* buffer, CRect& r) override
    {
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                *out++ = m_values[static_cast<std::size_t>(y * m_w + x)];
    }
    void vSetData(void*, CRect&) override { }
    std::int16_t sGetDataLength() override { return 1; }
    CRect GetDataRect() override { return CRect(0, 0, m_w, m_h); }

private:
    int m_w, m_h;
    std::vector<std::uint8_t> m_values;
};

struct Shown : ChannelShownSource {
    int count = 2;
    bool flags[4] = {true, true, true, true};
    int ChannelCount() const override { return count; }
    bool IsChannelShown(int c) const override { return flags[c]; }
};

TEST(ColorMapper, RenderImageAddsWithSaturationOrShowsOneChannelGrey)
{
    ZQColorMapper m(2);
    m.SetWorkingIndex(0, kPaletteRed);
    m.SetWorkingIndex(1, kPaletteYellow);
    // Setting a working index leaves the committed palette unchanged, so the choice is copied over
    // before rendering.
    m.CopyPalettes(false);
    FixedSource a(2, 1, {255, 10});
    FixedSource b(2, 1, {255, 20});
    DataSource* sources[] = {&a, &b};
    Shown shown;
    std::vector<std::uint32_t> out(2);
    ASSERT_TRUE(m.RenderImage(out, 0, 0, 2, 1, sources, shown, true, 0));
    // Both palettes give red 255 here and the sum stops at 255; in the next pixel red is 10 + 20 =
    // 30 and green is 20 from the yellow channel alone.
    EXPECT_EQ(out[0], MakeEntry(255, 255, 0));
    EXPECT_EQ(out[1], MakeEntry(30, 20, 0));

    shown.flags[1] = false;
    ASSERT_TRUE(m.RenderImage(out, 0, 0, 2, 1, sources, shown, true, 0));
    EXPECT_EQ(out[0], MakeEntry(255, 0, 0)) << "a hidden channel adds nothing";

    // Channel 1 is still hidden, yet it is drawn when asked for by itself. Column 1 holds 20,
    // which inverted grey shows as 255 - 20 = 235, and it lands at the start of the output.
    ASSERT_TRUE(m.RenderImage(out, 1, 0, 1, 1, sources, shown, false, 1));
    EXPECT_EQ(out[0], MakeEntry(235, 235, 235));

    std::vector<std::uint32_t> tooSmall(1);
    EXPECT_FALSE(m.RenderImage(tooSmall, 0, 0, 2, 1, sources, shown, true, 0));
}

// Two 16-bit channels in memory, with the document's caches; a memory image has no file to write.
struct TwoChannelDoc : ImgDoc {
    TwoChannelDoc()
    {
        const std::uint16_t bits = 16;
        for (int c = 0; c < 2; ++c) {
            auto* image = new MemImg(8, 4, &bits, 1, 1);
            ImgInfo r;
            // The record is read, changed and written back, so the fields not set here keep their
            // values.
            image->getImgInfo(r);
            r.colorTableCount = 17;
            r.colorTable[2] = static_cast<std::uint16_t>(100 + c);
            r.colorTable[14] = 3000;
            // The table is unsigned, so -40 is stored as 65496 and has to be read back as a signed
            // 16-bit number.
            r.colorTable[3] = static_cast<std::uint16_t>(-40);
            r.colorTable[4] = 300; // out of range: 0
            r.colorTable[5] = 7; // no such mode: 0
            image->setImgInfo(r);
            ImgList().push_back(image);
            pGetImagSrc()[c].Init(image);
            CRect all{0, 0, 8, 4};
            auto raw = std::make_unique<DiscardImage>(all, 2, &pGetImagSrc()[c], 200000, 0, 0);
            CRect d = raw->GetDataRect();
            auto display = std::make_unique<DiscardImage>();
            display->Create(d, 1, raw.get(), 200000, 1, 0);
            // A range unlike the stored 100..3000, so the test can tell whether an apply has
            // reached the cache.
            display->vSetHighLowValue(10, 0);
            // Moving the unique_ptr does not move the cache itself, so the pointer given to the
            // display cache above stays good.
            pGetImageArray()->push_back(std::move(raw));
            pGetDiscImage()->push_back(std::move(display));
        }
        SetActiveImage(0);
    }
};

TEST(ColorMapper, LoadAndApplyThroughTheImagesAndTheirCaches)
{
    std::vector<std::string> messages;
    // The handler collects the texts and answers OK, so no dialog waits for a user and the
    // messages can be counted.
    const auto previous = ui::setMessageBoxHandler([&](std::string_view text, unsigned) {
        messages.emplace_back(text);
        return IDOK;
    });
    TwoChannelDoc doc;
    ZQColorMapper m(2);
    m.LoadSettings(doc);
    EXPECT_EQ(m.Low(1), 101);
    EXPECT_EQ(m.High(0), 3000);
    EXPECT_EQ(m.Bend(0), -40);
    EXPECT_EQ(m.Bright(0), 0);
    EXPECT_EQ(m.CurveMode(0), 0);
    EXPECT_EQ(m.Curve(0), curve(-40, 0, 0));

    // Two channels on one palette: refused, nothing written.
    m.SetWorkingIndex(1, m.WorkingIndex(0));
    m.SetRange(0, 200, 2000);
    EXPECT_FALSE(m.ApplyColorMap(doc));
    ASSERT_EQ(messages.size(), 1u);
    EXPECT_EQ(messages[0], "At least two channels have the same color!\nCan not do apply!");
    std::int32_t high = 0, low = 0;
    (*doc.pGetDiscImage())[0]->GetHighLowValue(high, low);
    // Still the 10 from the setup: the refusal comes before the caches are touched.
    EXPECT_EQ(high, 10);

    // Apply: the display caches take range and curve; the file write fails once and is not tried again.
    m.SetWorkingIndex(1, kPaletteYellow);
    ASSERT_TRUE(m.ApplyColorMap(doc));
    (*doc.pGetDiscImage())[0]->GetHighLowValue(high, low);
    EXPECT_EQ(high, 2000);
    EXPECT_EQ(low, 200);
    // The flag is 1 although the loaded curve mode is 0, so it does not tell which kind of curve
    // is in use.
    EXPECT_EQ((*doc.pGetDiscImage())[0]->GetSigmoidal(), 1);
    EXPECT_EQ(m.CommittedIndex(1), kPaletteYellow);
    ImgInfo r;
    doc.GetAt(0)->getImgInfo(r);
    EXPECT_EQ(r.colorTable[2], 200);
    EXPECT_EQ(r.colorTable[14], 2000);
    EXPECT_TRUE(ZQColorMapper::WriteFailed());
    const std::size_t afterFirst = messages.size();
    // One message is the refusal above, the other the failed write; the second channel adds none.
    EXPECT_EQ(afterFirst, 2u) << "one message for the first failed write";
    m.SetRange(0, 300, 2000);
    ASSERT_TRUE(m.ApplyColorMap(doc));
    EXPECT_EQ(messages.size(), afterFirst) << "no further file writes";
    (*doc.pGetDiscImage())[0]->GetHighLowValue(high, low);
    EXPECT_EQ(low, 300);
    m.LoadSettings(doc);
    // The failure mark is static, shared by all mappers, and loading settings clears it.
    EXPECT_FALSE(ZQColorMapper::WriteFailed());
    ui::setMessageBoxHandler(previous);
}

TEST(ColorMapper, OverlayMarksAndInvertedPalettes)
{
    ZQColorMapper m(1);
    m.SetCurve(0, 0, 0, 0); // T[0] = 1, T[255] = 255
    // The marks go where the curve sends the ends of the range: value 0 comes out as 1, so entry 1
    // turns blue, and entry 255 turns red.
    m.UpdateOverlayMarks(false, true);
    EXPECT_EQ(m.WorkingPalette(kPaletteInvertedGrey)[1], MakeEntry(0, 0, 255));
    EXPECT_EQ(m.WorkingPalette(kPaletteInvertedGrey)[255], MakeEntry(255, 0, 0));
    m.UpdateOverlayMarks(false, false);
    EXPECT_EQ(m.WorkingPalette(kPaletteInvertedGrey)[1], MakeEntry(254, 254, 254));
    EXPECT_EQ(m.WorkingPalette(kPaletteInvertedGrey)[255], MakeEntry(0, 0, 0));

    // A copy, not a reference, because InvertPalettes reverses the entries in place.
    const Palette before = m.WorkingPalette(kPaletteSpectrum);
    m.InvertPalettes();
    EXPECT_EQ(m.WorkingPalette(kPaletteSpectrum)[0], before[255]);
    EXPECT_EQ(m.WorkingPalette(kPaletteRed)[0], MakeEntry(255, 0, 0));
    m.InvertPalettes();
    EXPECT_EQ(m.WorkingPalette(kPaletteSpectrum), before);
}

} // namespace
} // namespace blotara
