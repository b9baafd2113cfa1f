// CapReaderTest.cpp -- location over both directions, packet checks and intensities of generated strokes.
#include "capscan/ZQCapReader.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "PacketFixture.h"

using siminstrument::StrokeConfig;
using siminstrument::StrokeGenerator;

namespace {

// Feeds strokes until Initiate succeeds; returns the number of packets used (0 if it never did).
int locate(ZQCapReader& reader, StrokeGenerator& g, const int* installed, int limit = 40)
{
    // Counting from 1 keeps 0 free to mean that no stroke succeeded.
    for (int k = 1; k <= limit; ++k) {
        const auto pkt = toPacket(g.next());
        if (reader.Initiate(*pkt, installed, 1))
            return k;
    }
    return 0;
}

// Clears the whole packet before setting three header fields, so samples read as 0 until a test
// sets them. Type and length are cut to 16 bits.
void setHeader(IRSP_TYPE& p, int type, int length, char direction)
{
    std::memset(p.bytes, 0, sizeof p.bytes);
    capscan::put16(p.bytes + 24, static_cast<std::uint16_t>(type));
    capscan::put16(p.bytes + 30, static_cast<std::uint16_t>(length));
    p.bytes[74] = static_cast<std::uint8_t>(direction);
}

} // namespace

TEST(CapReader, BadPacketsGiveTheirTexts)
{
    // Each case spoils one header field and keeps the others acceptable. A length is 249 bytes
    // plus two per sample, so 1919 samples give 4087.
    struct Case {
        const char* name;
        int type, length;
        char direction;
        const char* text;
    } cases[] = {
        {"type", 13, 249 + 2 * 4000, 'F', "Wrong Header of Data Packet"},
        {"zero length", 14, 0, 'F', "Wrong Header of Data Packet"},
        {"too long", 14, 28993, 'F', "Wrong Header of Data Packet"},
        {"1919 samples", 14, 249 + 2 * 1919, 'F', "Too Few Pixels in the Scan"},
        {"direction", 14, 249 + 2 * 4000, 'X', "Illegal Scan Direction"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ZQCapReader reader;
        auto p = std::make_unique<IRSP_TYPE>();
        setHeader(*p, c.type, c.length, c.direction);
        EXPECT_EQ(reader.Initiate(*p, kAll, 1), 0);
        EXPECT_EQ(reader.getErrorMessage(), c.text);
        EXPECT_STREQ(reader.GetErrorMessage(), c.text);
        std::uint32_t out0[96], out1[96];
        // The arrays start uninitialised, so the zero checked below has to be written by
        // GetIntensity itself, even for a packet that Initiate refused.
        reader.GetIntensity(*p, out0, out1);
        EXPECT_EQ(out0[50], 0u);
    }
}

TEST(CapReader, EighthStrokeOfADirectionLocatesAndDipsMatchTheGenerator)
{
    StrokeConfig c = cleanConfig();
    c.maxJitter = 0;
    StrokeGenerator g(c);
    ZQCapReader reader;
    // Seven strokes leave the direction one short, which pins the limit exactly: the next one must
    // locate it.
    for (int k = 0; k < 7; ++k) {
        const auto pkt = toPacket(g.make('F', k, 0));
        EXPECT_EQ(reader.Initiate(*pkt, kAll, 1), 0);
        EXPECT_FALSE(reader.isLocated(0)) << k;
    }
    EXPECT_EQ(reader.getErrorMessage(), "Forward: No Enough Scans For Analysis -- Bank 1");
    // 59 characters of a longer text, in the shared buffer.
    EXPECT_EQ(std::string(reader.GetErrorMessage()), reader.getErrorMessage().substr(0, 59));
    const auto eighth = toPacket(g.make('F', 7, 0));
    EXPECT_EQ(reader.Initiate(*eighth, kAll, 1), 0); // a forward packet never succeeds
    ASSERT_TRUE(reader.isLocated(0)) << reader.getErrorMessage();

    // Stays 0 until a reverse stroke succeeds, which also ends the loop. Needing all 8 shows that
    // the forward strokes already fed do not count towards the reverse direction.
    int used = 0;
    for (int k = 0; k < 8 && !used; ++k) {
        const auto r = toPacket(g.make('R', k, 0));
        if (reader.Initiate(*r, kAll, 1))
            used = k + 1;
    }
    ASSERT_EQ(used, 8) << reader.getErrorMessage();
    EXPECT_EQ(reader.getErrorMessage(), "No Errors");

    ZQRange fwd[96], rev[96];
    reader.PeekInitialCapRanges(fwd, rev);
    for (int i = 0; i + 1 < 96; ++i) {
        if (i % 16 == 15)
            continue; // bank ends: gaps, not dips
        SCOPED_TRACE(i);
        // The border lies midway between neighbouring centres: centres at 1000 and 1040 would put
        // it at 1020. It is both the max of one range and the min of the next.
        const double dipF = 0.5 * (g.centre(i, 'F') + g.centre(i + 1, 'F'));
        EXPECT_NEAR(fwd[i].getMax(), dipF, 1.0);
        EXPECT_EQ(fwd[i].getMax(), fwd[i + 1].getMin());
        // Reverse ranges run in the mirrored order, so rev[0] belongs to capillary 95 and ends at
        // its dip towards capillary 94.
        const double dipR = 0.5 * (g.centre(95 - i, 'R') + g.centre(94 - i, 'R'));
        EXPECT_NEAR(rev[i].getMax(), dipR, 1.0);
    }
}

TEST(CapReader, UnevenBackgroundFailsWithItsText)
{
    StrokeConfig c = cleanConfig();
    c.backgroundStart = 200;
    c.backgroundEnd = 1600;
    c.backgroundPower = 8;
    StrokeGenerator g(c);
    ZQCapReader reader;
    // Four strokes are fewer than the eight per direction that locating takes, so the margin text
    // has to appear before that many are collected.
    EXPECT_EQ(locate(reader, g, kAll, 4), 0);
    EXPECT_EQ(reader.getErrorMessage(), "Forward: Uneven Margins");
}

TEST(CapReader, MissingBankSlotReadsZeroAndKeepsUnsetRanges)
{
    StrokeConfig c = cleanConfig();
    c.installed = {1, 1, 0, 1, 1, 1};
    StrokeGenerator g(c);
    ZQCapReader reader;
    // Must name the same slots as the generator's configuration, since the reader is told which
    // banks to expect.
    const int installed[6] = {1, 1, 0, 1, 1, 1};
    ASSERT_GT(locate(reader, g, installed), 0) << reader.getErrorMessage();
    for (int k = 0; k < 6; ++k) {
        auto pkt = toPacket(g.next());
        std::uint32_t out0[96], out1[96];
        reader.GetIntensity(*pkt, out0, out1);
        for (int i = 0; i < 96; ++i) {
            SCOPED_TRACE(i);
            // Slot 2 holds capillaries 2 * 16 = 32 to 47. Readings come in forward order for both
            // directions, so the same indices also fit the reverse strokes.
            if (i >= 32 && i < 48) {
                EXPECT_EQ(out0[i], 0u);
                EXPECT_EQ(out1[i], 0u);
            } else {
                EXPECT_GT(out0[i], 10000u);
            }
        }
    }
    ZQRange fwd[96], rev[96];
    reader.PeekInitialCapRanges(fwd, rev);
    // The unset ranges are mirrored too: forward 32 to 47 correspond to reverse 63 down to 48.
    for (int i = 32; i < 48; ++i) {
        EXPECT_EQ(fwd[i], ZQRange(-1, -1));
        EXPECT_EQ(rev[95 - i], ZQRange(-1, -1));
    }
}

// The rate-1 window as the scan task uses it, written out from its definition.
const double kWindow1[29] = {0,      0,     0.017,  0.067, 0.1464, 0.25,  0.3706, 0.5,   0.6294, 0.75,
                             0.8536, 0.933, 0.983,  1,     1,      1,     0.983,  0.933, 0.8536, 0.75,
                             0.6294, 0.5,   0.3706, 0.25,  0.1464, 0.067, 0.017,  0,     0};

TEST(CapReader, IntensitiesComeWithinOnePercentInForwardOrder)
{
    StrokeConfig c = cleanConfig();
    c.backgroundStart = c.backgroundEnd = 100;
    c.noiseSigma = 2; // a noiseless line has no noise level to find
    c.maxJitter = 0;
    for (int i = 0; i < 96; ++i) {
        // Channel 0 climbs from 1000 to 2900 while channel 1 falls from 2500 to 1075, and no
        // capillary has equal heights in both, so swapped channels show up as well.
        c.intensity[0][i] = 1000 + 20 * i; // a different height per capillary shows the order
        c.intensity[1][i] = 2500 - 15 * i;
    }
    StrokeGenerator g(c);
    ZQCapReader reader;
    ASSERT_GT(locate(reader, g, kAll), 0) << reader.getErrorMessage();
    for (char dir : {'F', 'R'}) {
        // Record 20 must match the number given to expectedSample below, or the two would describe
        // different strokes.
        auto pkt = toPacket(g.make(dir, 20, 0));
        std::uint32_t out[2][96];
        reader.GetIntensity(*pkt, out[0], out[1]);
        for (int i = 0; i < 96; ++i) {
            for (int ch = 0; ch < 2; ++ch) {
                SCOPED_TRACE(testing::Message() << dir << " capillary " << i << " channel " << ch);
                // Window centred on the generated centre of the capillary in this stroke.
                const int centre = static_cast<int>(std::lround(g.centre(i, dir)));
                double expected = 0;
                // Weight 14 is the middle of the 29, so the window reaches 14 pixels to each side:
                // centre 1000 covers pixels 986 to 1014.
                for (int k = 0; k < 29; ++k)
                    expected += kWindow1[k] * g.expectedSample(dir, 20, centre - 14 + k, ch);
                // A bank's first and last capillary end where its signal starts: the range is cut
                // there and the window loses part of the outer flank.
                const bool bankEnd = i % 16 == 0 || i % 16 == 15;
                EXPECT_NEAR(static_cast<double>(out[ch][i]), expected, (bankEnd ? 0.06 : 0.01) * expected);
            }
        }
    }
}

TEST(CapReader, OuterSlotsMissingStillLocate)
{
    StrokeConfig c = cleanConfig();
    c.installed = {0, 1, 1, 1, 1, 0};
    StrokeGenerator g(c);
    ZQCapReader reader;
    const int installed[6] = {0, 1, 1, 1, 1, 0};
    ASSERT_GT(locate(reader, g, installed), 0) << reader.getErrorMessage();
    ZQRange fwd[96], rev[96];
    reader.PeekInitialCapRanges(fwd, rev);
    for (int i = 0; i < 96; ++i) {
        // Slots 1 to 4 hold capillaries 16 to 79. An unset range has a negative min, so its sign
        // tells whether the slot was located.
        const bool present = i >= 16 && i < 80;
        EXPECT_EQ(fwd[i].getMin() >= 0, present) << i;
        EXPECT_EQ(rev[95 - i].getMin() >= 0, present) << i;
    }
}

TEST(StackedScan, FlatLineHasNoNoiseToFind)
{
    ZQStackedScan scan;
    const int installed[6] = {1, 1, 1, 1, 1, 1};
    // 7200 interleaved samples are 3600 pixels of two channels, all at 300, so there is no
    // variation from which a noise level could be derived.
    std::vector<std::uint16_t> flat(7200, 300);
    scan.init(16, 6, 2, 7200, installed, 24100.0f / 3600);
    EXPECT_EQ(scan.initDipRange(flat.data(), 7200, installed), 0);
    EXPECT_EQ(scan.getErrorMessage(), "Zero Noise Detected");
}

namespace {
// The using declaration makes the inherited findDip public in this struct, so a test can call it
// without a full location run.
struct DipProbe : ZQCapReader {
    using ZQCapReader::findDip;
};
} // namespace

TEST(CapReader, BrightPixelsAreNeverTakenForTheDip)
{
    // Two channels of 20000 sum to 40000: above the 16-bit signed range, yet the brightest pixel.
    IRSP_TYPE p;
    setHeader(p, 14, 249 + 2 * 2000, 'F');
    // setHeader left all samples at 0, which would be darker than the planted dip, so all 1000
    // pixels are first raised to a sum of 10000.
    for (int x = 0; x < 1000; ++x)
        for (int ch = 0; ch < 2; ++ch)
            capscan::setSample(p, 2 * x + ch, 5000);
    // Pixel 100 sums to 40000, which as a signed 16-bit value would be -25536 and seem darker than
    // pixel 103 with its sum of 200.
    capscan::setSample(p, 2 * 100, 20000);
    capscan::setSample(p, 2 * 100 + 1, 20000);
    capscan::setSample(p, 2 * 103, 100);
    capscan::setSample(p, 2 * 103 + 1, 100);
    DipProbe probe;
    // The dip sits on the last pixel of the searched range 97 to 103, so the upper bound has to be
    // included.
    EXPECT_EQ(probe.findDip(p, 2000, 97, 103), 103);
}
