// ColorMapperTest.cpp -- palettes, contrast curves, value conversions and RenderImage.
#include <blotara/ColorMapper.h>

#include <imag/DiscardImage.h>

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace blotara {
namespace {

CurveTable curve(int bend, int bright, int mode)
{
    CurveTable t{};
    ZQColorMapper::BuildCurveTable(t.data(), bend, bright, mode);
    return t;
}

TEST(ColorMapper, CurveTablesAtTheirKnownPoints)
{
    const CurveTable flat = curve(0, 0, 0);
    EXPECT_EQ(flat[0], 1);
    EXPECT_EQ(flat[1], 1);
    EXPECT_EQ(flat[2], 1);
    EXPECT_EQ(flat[3], 2);
    EXPECT_EQ(flat[255], 255);
    EXPECT_EQ(curve(0, 100, 0)[255], 155);
    EXPECT_EQ(curve(0, 100, 0)[0], 0);
    EXPECT_EQ(curve(0, -100, 0)[0], 101);
    EXPECT_EQ(curve(0, -100, 0)[255], 255);
    EXPECT_EQ(curve(-100, 0, 0)[0], 100);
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
    EXPECT_EQ(s[0], 2);
    EXPECT_EQ(s[128], 128);
    EXPECT_EQ(s[255], 253);
    const CurveTable flat = curve(-100, 10, 1);
    for (std::uint8_t v : flat)
        EXPECT_EQ(v, 118);
    CurveTable untouched{};
    untouched.fill(7);
    ZQColorMapper::BuildCurveTable(untouched.data(), 0, 0, 2);
    EXPECT_EQ(untouched[100], 7);
}

TEST(ColorMapper, PalettesAndDefaults)
{
    const Palette spectrum = BuiltInPalette(kPaletteSpectrum);
    EXPECT_EQ(spectrum[143], MakeEntry(150, 245, 20));
    EXPECT_EQ(spectrum[136] >> 16 & 0xFF, 80u) << "halfway between 128:0 and 143:150";
    EXPECT_EQ(spectrum[255], MakeEntry(255, 255, 255));
    EXPECT_EQ(BuiltInPalette(kPaletteInvertedGrey)[0], MakeEntry(255, 255, 255));
    EXPECT_EQ(BuiltInPalette(9)[200], 0u);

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
    EXPECT_EQ(ZQColorMapper::PositionToValue(300, 2, 1, 1), 90000.0);
    EXPECT_EQ(ZQColorMapper::ValueToPosition(90000.0, 2, 1, 1), 300);
    EXPECT_EQ(ZQColorMapper::PositionToValue(300, 0, 1, 2), 150.0);
    EXPECT_EQ(ZQColorMapper::ValueToPosition(150.0, 0, 1, 2), 300);
    EXPECT_EQ(ZQColorMapper::PositionToValue(300, 0, 5, 0), 0.0);
    EXPECT_EQ(ZQColorMapper::ValueToPosition(150.0, 0, 5, 0), 0);
    EXPECT_EQ(ZQColorMapper::ValueToPosition(65537.0, 0, 1, 1), 1) << "kept to 16 bits";
}

// 8-bit display values served from memory.
class FixedSource : public DataSource {
public:
    FixedSource(int w, int h, std::vector<std::uint8_t> v) : m_w(w), m_h(h), m_values(std::move(v)) { }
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
    m.CopyPalettes(false);
    FixedSource a(2, 1, {255, 10});
    FixedSource b(2, 1, {255, 20});
    DataSource* sources[] = {&a, &b};
    Shown shown;
    std::vector<std::uint32_t> out(2);
    ASSERT_TRUE(m.RenderImage(out, 0, 0, 2, 1, sources, shown, true, 0));
    EXPECT_EQ(out[0], MakeEntry(255, 255, 0));
    EXPECT_EQ(out[1], MakeEntry(30, 20, 0));

    shown.flags[1] = false;
    ASSERT_TRUE(m.RenderImage(out, 0, 0, 2, 1, sources, shown, true, 0));
    EXPECT_EQ(out[0], MakeEntry(255, 0, 0)) << "a hidden channel adds nothing";

    ASSERT_TRUE(m.RenderImage(out, 1, 0, 1, 1, sources, shown, false, 1));
    EXPECT_EQ(out[0], MakeEntry(235, 235, 235));

    std::vector<std::uint32_t> tooSmall(1);
    EXPECT_FALSE(m.RenderImage(tooSmall, 0, 0, 2, 1, sources, shown, true, 0));
}

} // namespace
} // namespace blotara
