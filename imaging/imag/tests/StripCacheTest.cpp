// StripCacheTest.cpp -- strip caches: geometry, the display mapping (checked with numpy), sub-sampling,
// the strip table's discarding, and written strips saved back to their image.
#include "GelFixture.h"

#include <imag/DiscardImage.h>
#include <imag/TiffImg.h>

#include <core/MemoryStatus.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <random>
#include <string>
#include <vector>

namespace {

/// A source of known samples: value (x + 3 y) mod 256, or 16-bit (x * 7 + y * 131) mod 65536.
class Pattern : public DataSource {
public:
    // The rectangle reported by GetDataRect is exactly w by h, with no rounding. A cache built on
    // it may ask for more, since it rounds its own width up.
    Pattern(int w, int h, std::int16_t bytes) : m_w(w), m_h(h), m_bytes(bytes) { }
    // Values wrap at the sample size: at (99, 999) with two bytes, 693 + 130869 = 131562, which
    // leaves 490. Neighbouring columns and rows differ, so a strip fetched from the wrong place
    // shows up as wrong values.
    static std::uint32_t at(int x, int y, int bytes)
    {
        return bytes == 1 ? static_cast<std::uint32_t>(x + 3 * y) % 256
                          : static_cast<std::uint32_t>(x * 7 + y * 131) % 65536;
    }
    // Fills the buffer row by row with no padding between rows, so it must hold Width * Height *
    // m_bytes bytes for r. The right and bottom edges are exclusive. Two-byte samples are the low
    // half of v as it lies in memory, which is the first two bytes on a little-endian machine.
    void vGetData(void* buffer, CRect& r) override
    {
        ++reads;
        auto* out = static_cast<std::uint8_t*>(buffer);
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x, out += m_bytes) {
                // A request may reach past the source, because caches round widths up. Those
                // samples are delivered as 0, and the tests on padding columns count on it.
                const std::uint32_t v = x < m_w && y < m_h ? at(x, y, m_bytes) : 0;
                if (m_bytes == 1)
                    out[0] = static_cast<std::uint8_t>(v);
                else
                    std::memcpy(out, &v, 2);
            }
    }
    void vSetData(void*, CRect&) override { ++writes; }
    std::int16_t sGetDataLength() override { return m_bytes; }
    CRect GetDataRect() override { return {0, 0, m_w, m_h}; }
    int reads = 0;
    int writes = 0;

private:
    int m_w, m_h;
    std::int16_t m_bytes;
};

/// Paging memory as a test sets it.
struct Memory {
    // Static, so that the probe, which captures nothing, can read it and a test can change it
    // while its cache is alive. It starts equal to the totals given below, so memory does not look
    // short until a test lowers it.
    static inline std::uint64_t available = 1ull << 40;
    Memory()
    {
        CORE_SetMemoryProbe([] {
            MemoryFigures f;
            f.totalPhysical = f.totalPaging = 1ull << 40;
            f.availablePhysical = f.availablePaging = available;
            return f;
        });
    }
    // The probe and the figure belong to the whole process. Both are reset here so that a shortage
    // set by one test does not reach the next.
    ~Memory()
    {
        available = 1ull << 40;
        CORE_SetMemoryProbe(nullptr);
    }
};

// Checks the arithmetic of strips: 1001 columns are rounded up to 1004, a budget of 200000 bytes
// holds 200000 / 1004 = 199 rows, and the strip count is 500 / 199 + 1 = 3. The last strip has the
// remaining 500 - 2 * 199 = 102 rows.
TEST(StripCache, GeometryAndDisplayValues)
{
    Pattern source(1001, 500, 1);
    CRect r{0, 0, 1001, 500};
    DiscardImage cache(r, 1, &source, 200000, 0, 0);
    EXPECT_EQ(cache.GetDataRect().Width(), 1004);
    EXPECT_EQ(cache.iGetOriginalWidth(), 1001);
    EXPECT_EQ(cache.iGetLinesPerStrip(), 199);
    EXPECT_EQ(cache.iGetNumStrip(), 3);
    EXPECT_EQ(cache.GetRectOfStrip(2).Height(), 102);
    // The high end comes first, then the low. Values are scaled to 0..255 and truncated, so 500 of
    // 1000 gives 127.5 and then 127; values outside the range are clamped to its ends.
    cache.vSetHighLowValue(1000, 0);
    EXPECT_EQ(cache.CalcCollapse(500), 127);
    EXPECT_EQ(cache.CalcCollapse(2000), 255);
    EXPECT_EQ(cache.CalcCollapse(-5), 0);
    cache.vSetHighLowValue(7, 7);
    EXPECT_EQ(cache.CalcCollapse(9), 0) << "an empty range maps everything to 0";

    // A budget below one row still gives one row per strip; the rows read back whole.
    DiscardImage thin(r, 1, &source, 10, 0, 0);
    EXPECT_EQ(thin.iGetLinesPerStrip(), 1);
    // The count is rows / rows per strip + 1, so an exact division leaves one strip more than the
    // rows need: 500 / 1 + 1. Row 499 is therefore in strip 499, not in the last one.
    EXPECT_EQ(thin.iGetNumStrip(), 501);
    const auto* line = static_cast<const std::uint8_t*>(thin.pvGetLinePtr(499, 0));
    ASSERT_NE(line, nullptr);
    EXPECT_EQ(line[1000], Pattern::at(1000, 499, 1));
    EXPECT_EQ(line[1001], 0) << "the columns of the rounded width stay empty";

    Pattern big(1000, 900, 1);
    CRect b{0, 0, 1000, 900};
    DiscardImage skip(b, 1, &big, 200000, 0, 0);
    // Skips divide the size, 1000 / 2 and 900 / 3. A skip below 1 would enlarge the image and is
    // raised to 1 instead.
    skip.vSetSkipFactor(2.0, 3.0);
    EXPECT_EQ(skip.GetDataRect().Width(), 500);
    EXPECT_EQ(skip.GetDataRect().Height(), 300);
    skip.vSetSkipFactor(0.5, 0.5);
    EXPECT_EQ(skip.GetXSkip(), 1.0);
    EXPECT_EQ(skip.GetYSkip(), 1.0);
}

// A raw row takes 200 bytes, so 20000 bytes make strips of 100 rows. A strip id of 0 means that
// the strip is not held.
TEST(StripCache, RawSixteenBitStripsGoAsTheFetchMovesOnDisplayStripsStay)
{
    Pattern source(100, 1000, 2);
    CRect r{0, 0, 100, 1000};
    DiscardImage raw(r, 2, &source, 20000, 0, 0);
    // The strip count is shared by all caches, so it is compared with the count taken before the
    // first fetch rather than with a fixed number.
    const std::size_t before = DiscardImage::StripCount();
    raw.pvGetStripPtr(0, 0);
    EXPECT_NE(raw.StripId(0), 0u);
    raw.pvGetStripPtr(1, 0);
    EXPECT_EQ(raw.StripId(0), 0u);
    EXPECT_NE(raw.StripId(1), 0u);
    EXPECT_EQ(DiscardImage::StripCount(), before + 1);

    // This cache uses the raw cache as its source. It is declared after it and so destroyed before
    // it; a display cache must not outlive the cache it reads from.
    DiscardImage display;
    display.vSetPrivilegeLevel(1);
    CRect d = raw.GetDataRect();
    display.Create(d, 1, &raw, 20000, 1, 0);
    display.vSetHighLowValue(65535, 0);
    display.pvGetStripPtr(0, 0);
    display.pvGetStripPtr(1, 0);
    EXPECT_NE(display.StripId(0), 0u);
    EXPECT_NE(display.StripId(1), 0u);
}

TEST(StripCache, OldestUnlockedStripGoesWhenPagingMemoryIsBelowATenth)
{
    Memory memory;
    // Static, so that the clock function below can read it without a capture.
    static std::uint32_t now = 1000;
    DiscardImage::SetStampClock([] { return now; });
    Pattern source(40, 40, 1);
    CRect r{0, 0, 40, 40};
    DiscardImage cache(r, 1, &source, 40, 0, 0); // one row per strip
    cache.vSetPrivilegeLevel(1);
    DiscardImage::ReadingMode(); // stamps stay as allocated
    const std::size_t before = DiscardImage::StripCount();
    for (int s = 0; s < 5; ++s) {
        // The stamps become 1010, 1011, 1000, 1013 and 1014. Strip 2 is fetched third but has the
        // smallest stamp, which tells discarding by stamp apart from discarding by order of fetch
        // or by strip number.
        now = 1000 + static_cast<std::uint32_t>(s == 2 ? 0 : 10 + s);
        cache.pvGetStripPtr(s, 0);
    }
    // Fetching a strip that is already held adds none, so the count stays five above the start.
    cache.pvGetStripPtr(4, 0);
    ASSERT_EQ(DiscardImage::StripCount(), before + 5);
    // A twentieth of the total, below the tenth at which strips are discarded. It has to be set
    // after the five fetches, or those would already push strips out.
    Memory::available = (1ull << 40) / 20;
    now = 2000;
    cache.pvGetStripPtr(5, 0); // allocating makes room first
    EXPECT_EQ(cache.StripId(2), 0u) << "the smallest stamp goes first";
    EXPECT_NE(cache.StripId(0), 0u);
    // One strip went and one came, so the total is unchanged.
    EXPECT_EQ(DiscardImage::StripCount(), before + 5);
    // Available memory is still a twentieth here. After the reload and four fetches the count is
    // four above the start, not five.
    cache.vReload();
    for (int s = 0; s < 4; ++s)
        cache.pvGetStripPtr(s, 0);
    cache.pvGetStripPtr(3, 0);
    EXPECT_EQ(DiscardImage::StripCount(), before + 4);
    // The mode and the clock are static settings that outlast this cache, so they are changed back
    // before the next test.
    DiscardImage::ViewingingMode();
    DiscardImage::SetStampClock(nullptr);
}

TEST(StripCache, WrittenStripsAreSavedToTheImage)
{
    const std::uint16_t bits = 16;
    MemImg image(10, 6, &bits, 1, 1);
    ImageTransport transport;
    transport.Init(&image);
    CRect r{0, 0, 10, 6};
    {
        // The width of 10 is rounded to 12, so a row takes 24 bytes and a strip holds two rows.
        // The block written below therefore spans three strips. The image and the transport are
        // declared outside this scope because the strips are saved through them when the cache is
        // destroyed.
        DiscardImage cache(r, 2, &transport, 24 * 2, 0, 0);
        std::vector<std::uint16_t> block(10 * 6);
        for (std::size_t i = 0; i < block.size(); ++i)
            block[i] = static_cast<std::uint16_t>(i + 1);
        CRect all{0, 0, 10, 6};
        cache.vSetData(block.data(), all);
        std::vector<std::uint16_t> back(10 * 6);
        cache.vGetData(back.data(), all);
        EXPECT_EQ(back, block);
    }
    // Sample (9, 5) is number 5 * 10 + 9 = 59 of the block, and its value is one more.
    EXPECT_EQ(image.getPixelInt32(9, 5), 60) << "saved when the cache let its strips go";
    EXPECT_EQ(image.getPixelInt32(0, 0), 1);
}

TEST(StripCache, ColumnStripsServeTheSameRectanglesAndSaveBack)
{
    const std::uint16_t bits = 16;
    MemImg image(37, 23, &bits, 1, 1);
    std::vector<std::uint16_t> all(37 * 23);
    // The largest value is 850 * 13 + 5 = 11055, so nothing wraps and each sample is unique. A
    // swapped row and column cannot pass unnoticed.
    for (std::size_t i = 0; i < all.size(); ++i)
        all[i] = static_cast<std::uint16_t>(i * 13 + 5);
    image.setData(_irect{0, 0, 37, 23}, all.data());
    ImageTransport transport;
    transport.Init(&image);
    CRect r{0, 0, 37, 23};
    DiscardImage rows(r, 2, &transport, 200, 0, 0);
    DiscardImage columns(r, 2, &transport, 200, 0, 0);
    // Direction 0 cuts the image into strips of whole columns. It is set before the first fetch,
    // while no strip of the other shape is held.
    columns.vSetDirectionFlag(0);
    // A column takes 2 * 23 = 46 bytes, so a strip holds four columns. The rectangle below,
    // columns 5 to 28, crosses several strips in both caches.
    EXPECT_EQ(columns.iGetLinesPerStrip(), 200 / (2 * 23));
    CRect part{5, 3, 29, 20};
    std::vector<std::uint16_t> a(24 * 17), b(24 * 17);
    // The calls take their rectangle by non-const reference, so each gets its own copy and part
    // stays as it is for the later ones.
    CRect p1 = part, p2 = part;
    rows.vGetData(a.data(), p1);
    columns.vGetData(b.data(), p2);
    EXPECT_EQ(a, b);
    EXPECT_EQ(a[0], all[3 * 37 + 5]);
    const auto* column = static_cast<const std::uint16_t*>(columns.pvGetLinePtr(7, 0));
    EXPECT_EQ(column[11], all[11 * 37 + 7]) << "a line of column strips is a column";

    // A display cache of rows over the column cache, and written columns saved to the image.
    DiscardImage display;
    CRect d = columns.GetDataRect();
    display.Create(d, 1, &columns, 1000, 1, 0);
    display.vSetHighLowValue(65535, 0);
    const auto* line = static_cast<const std::uint8_t*>(display.pvGetLinePtr(4, 0));
    // The sample is 157 * 13 + 5 = 2046, which on a range of 0 to 65535 gives 7.96 and is
    // truncated to 7.
    EXPECT_EQ(line[9], display.CalcCollapse(all[4 * 37 + 9]));
    std::vector<std::uint16_t> ones(24 * 17, 1);
    CRect p3 = part;
    columns.vSetData(ones.data(), p3);
    // Reloading saves the written strips before letting them go, so the image can be checked while
    // the cache is still alive.
    columns.vReload();
    EXPECT_EQ(image.getPixelInt32(5, 3), 1);
    EXPECT_EQ(image.getPixelInt32(28, 19), 1);
    // Column 29 is the exclusive right edge of the rectangle, so its sample must still be the
    // original 732 * 13 + 5 = 9521.
    EXPECT_EQ(image.getPixelInt32(29, 19), static_cast<std::int32_t>(all[19 * 37 + 29]));
}

TEST(StripCache, ReusedStripMemoryReadsAsZerosWhereTheImageEnds)
{
    // 37 columns in a cache 40 wide, five rows per strip, and a last strip of three image rows:
    // its block, full of samples from an earlier strip, must read as a fresh one. Below the image
    // nothing is delivered; the image's last row keeps what the block held past column 36.
    const std::uint16_t bits = 16;
    MemImg image(37, 23, &bits, 1, 1);
    std::vector<std::uint16_t> all(37 * 23, 0xBEEF);
    image.setData(_irect{0, 0, 37, 23}, all.data());
    ImageTransport transport;
    transport.Init(&image);
    CRect r{0, 0, 37, 23};
    DiscardImage raw(r, 2, &transport, 2 * 40 * 5, 0, 0);
    ASSERT_EQ(raw.iGetNumStrip(), 5);
    // The second pass starts again at strip 0 after the last strip, so blocks are also reused in
    // that direction. Rows 23 and 24 lie in the last strip but below the image.
    for (int pass = 0; pass < 2; ++pass)
        for (int y = 0; y < 25; ++y) {
            SCOPED_TRACE(testing::Message() << "pass " << pass << ", row " << y);
            const auto* line = static_cast<const std::uint16_t*>(raw.pvGetLinePtr(y, 0));
            ASSERT_NE(line, nullptr);
            EXPECT_EQ(line[0], y < 23 ? 0xBEEF : 0);
            EXPECT_EQ(line[36], y < 23 ? 0xBEEF : 0);
            // From the image's last row on, the three padding columns must be zero; nothing is
            // checked about them in the rows above. The OR is zero only if all three are.
            if (y >= 22) {
                EXPECT_EQ(line[37] | line[38] | line[39], 0);
            }
        }
}

TEST(StripCache, DisplayValuesAtEveryZoomStepFollowTheRangeAndTheCurveInForce)
{
    // Each display value against CalcCollapse of the sample the sub-sampling picks: column
    // round(x0) + round(x - x0) of a 1-byte source, round(x0) + trunc(x - x0) of a 2-byte one, with
    // x = x0 + i * skip; row trunc(y), y counted up by the skip from each strip's top.
    for (std::int16_t bytes : {std::int16_t{1}, std::int16_t{2}})
        for (double skip : {1.0, 2.0, 1 / 0.3, 2.5}) {
            SCOPED_TRACE(testing::Message() << bytes << " byte(s), skip " << skip);
            Pattern source(203, 157, bytes);
            CRect r{0, 0, 203, 157};
            DiscardImage raw(r, bytes, &source, 3000, 0, 0);
            DiscardImage display;
            CRect d = raw.GetDataRect();
            display.Create(d, 1, &raw, 700, 1, 0);
            display.vSetHighLowValue(bytes == 1 ? 200 : 20000, bytes == 1 ? 30 : 900);
            display.vSetSkipFactor(skip, skip);
            display.SetSigmoidal(1);
            // The curve is changed in place after the range was set: the next fill uses it.
            std::uint8_t* curve = display.pGetLookupTable();
            // The curve falls from 255 to 128 and never gives 0, so a mapped value cannot be
            // mistaken for the zeros expected in rows past the source.
            for (int i = 0; i < 256; ++i)
                curve[i] = static_cast<std::uint8_t>(255 - i / 2);
            const int sourceLine = raw.GetDataRect().Width();
            int mismatches = 0;
            for (int n = 0; n < display.iGetNumStrip(); ++n) {
                const CRect strip = display.GetRectOfStrip(n);
                // The row position is restarted for each strip and then added up, as in the cache.
                // Computing row * skip each time could differ in the last bits for 1 / 0.3 and
                // truncate to another row. With skip 2.5 and top 3, the rows are 7, 10 and 12.
                double y = strip.top * skip;
                for (int row = strip.top; row < strip.bottom; ++row, y += skip) {
                    const auto* line = static_cast<const std::uint8_t*>(display.pvGetLinePtr(row, 0));
                    ASSERT_NE(line, nullptr);
                    const double x0 = strip.left * skip;
                    for (int i = 0; i < strip.Width(); ++i) {
                        const double x = x0 + i * skip;
                        // With x0 = 0 and skip 2.5, the second sample lies at 2.5: a 1-byte source
                        // picks column 3, as lround takes halves away from zero, and a 2-byte
                        // source picks column 2.
                        const long picked =
                            std::lround(x0) + (bytes == 1 ? std::lround(x - x0) : static_cast<long>(x - x0));
                        // Rounding up can step past the end of the row, so the pick is held to the
                        // last column of the raw cache, padding included.
                        const int sx = static_cast<int>(std::min<long>(picked, sourceLine - 1));
                        const int sy = static_cast<int>(y);
                        // A padding column holds a sample of 0 that still goes through
                        // CalcCollapse, unlike the rows past the end, which are compared with a
                        // plain 0.
                        const std::int32_t v =
                            sx < 203 && sy < 157 ? static_cast<std::int32_t>(Pattern::at(sx, sy, bytes)) : 0;
                        // Rows past the source's last are left as the strip began: zeros.
                        mismatches += line[i] != (sy < 157 ? display.CalcCollapse(v) : 0);
                    }
                }
            }
            EXPECT_EQ(mismatches, 0);
        }
}

TEST(StripCache, DisplayCacheMatchesNumpyAtSkipOneAndFour)
{
    if (testkit::runTool("/usr/bin/python3 -c 'import numpy, tifffile' 2>/dev/null", nullptr) != 0)
        GTEST_SKIP() << "numpy or tifffile missing";
    testkit::TempRoot root;
    geltest::Gel g;
    g.width = 301;
    g.height = 203;
    g.gelTags = false;
    // A fixed seed gives the same samples in every run. They range from 0 to 4999, so both ends of
    // the display range 700 to 4000 are clamped.
    std::mt19937 rng(3);
    for (std::uint32_t i = 0; i < g.width * g.height; ++i)
        g.samples.push_back(rng() % 5000);
    const std::string file = (root / "d.tif").string();
    geltest::write(file, g);
    TiffImg image(file.c_str(), 1);
    ASSERT_EQ(image.getError(), 0);
    ImageTransport transport;
    transport.Init(&image);
    CRect all{0, 0, 301, 203};
    DiscardImage raw(all, 2, &transport, 200000, 0, 0);
    for (double skip : {1.0, 4.0}) {
        SCOPED_TRACE(skip);
        DiscardImage display;
        display.vSetPrivilegeLevel(1);
        CRect d = raw.GetDataRect();
        display.Create(d, 1, &raw, 20000, 1, 0);
        display.vSetHighLowValue(4000, 700);
        display.vSetSkipFactor(skip, skip);
        const CRect shown = display.GetDataRect();
        // The columns that hold image pixels: the raw cache's width was already rounded up.
        const int w = std::min(display.iGetOriginalWidth(),
                               (301 + static_cast<int>(skip) - 1) / static_cast<int>(skip));
        std::string mine;
        for (int y = 0; y < shown.Height(); ++y) {
            const auto* line = static_cast<const std::uint8_t*>(display.pvGetLinePtr(y, 0));
            for (int x = 0; x < w; ++x)
                mine += std::to_string(line[x]) + " ";
        }
        const std::string s = std::to_string(static_cast<int>(skip));
        // The script is passed to the shell inside double quotes, so it may contain only single
        // ones. Its astype truncates as the cache does: 2350 gives 1650 / 3300 * 255 = 127.5 and
        // then 127. It prints a space after each value, so the two texts can be compared directly.
        const std::string script =
            "import numpy as np, tifffile, sys\n"
            "a = tifffile.imread('" +
            file +
            "').astype(np.int64)\n"
            "a = a[::" +
            s + ", ::" + s + "][:" + std::to_string(shown.Height()) + ", :" + std::to_string(w) +
            "]\n"
            "d = ((np.clip(a, 700, 4000) - 700) / (4000 - 700) * 255.0).astype(np.int64)\n"
            "sys.stdout.write(''.join(str(v) + ' ' for v in d.ravel()))\n";
        std::string out;
        ASSERT_EQ(testkit::runTool("/usr/bin/python3 -c \"" + script + "\"", &out), 0);
        EXPECT_EQ(mine, out);
    }
}

} // namespace
