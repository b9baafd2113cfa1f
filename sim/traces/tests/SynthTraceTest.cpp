// Tests of the read generator's features and of simtraces, whose files are read back by the sample
// file library's reader.
#include <qksynth/ReadScore.h>
#include <qksynth/SynthTrace.h>

#include <qkcore/QRNQKWrap.h>

#include <sampleio/Sampleio.h>
#include <xhdr/xhdr.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

namespace {

using qksynth::ReadClass;

std::string slurp(const std::filesystem::path& p)
{
    std::ifstream f(p, std::ios::binary);
    std::ostringstream s;
    s << f.rdbuf();
    return s.str();
}

TEST(SynthTrace, IdealChannelsUndoMixingBaselineAndShifts)
{
    qksynth::SynthParams p;
    p.scans = 3000;
    p.firstBand = 300;
    p.lastBand = 2700;
    p.baseline = 250;
    p.baselineDrift = 40;
    p.dyeOffset[3] = 1.5;
    p.mobilityShift[1] = 4.0;
    p.mobilityShift[2] = -3.0;
    p.mobilityFade = 800;
    p.seed = 7;
    const auto t = qksynth::makeTrace(p);
    // Each band's dye channel peaks where the band was meant to be, not where it ran.
    int checked = 0;
    for (std::size_t k = 0; k < t.positions.size(); ++k) {
        const std::size_t d = std::string("ACGT").find(t.sequence[k]);
        const long at = std::lround(t.positions[k]) - 1;
        long best = at;
        for (long i = at - 4; i <= at + 4; ++i)
            if (t.ideal[static_cast<std::size_t>(i)][d] > t.ideal[static_cast<std::size_t>(best)][d])
                best = i;
        EXPECT_LE(std::abs(best - at), 1) << "band " << k;
        ++checked;
    }
    EXPECT_GT(checked, 150);
    // No baseline, no cross-talk left: away from the bands every channel is 0.
    for (std::size_t d = 0; d < 4; ++d)
        EXPECT_NEAR(t.ideal[100][d], 0.0, 1e-9);
}

TEST(SynthTrace, ReadClassesHaveTheShapesOfRealReads)
{
    for (ReadClass c : {ReadClass::good, ReadClass::medium, ReadClass::poor}) {
        SCOPED_TRACE(qksynth::readClassName(c));
        const auto p = qksynth::readParams(c, 3);
        const auto t = qksynth::makeTrace(p);
        ASSERT_EQ(t.sequence.size(), 800u);
        // The lead holds no band before the batch caller's default start (trunc(2.89f x 800)).
        EXPECT_GT(t.positions.front() - 3 * p.sigma, 2312.0);
        const double mean = (t.positions.back() - t.positions.front()) / 799.0;
        EXPECT_GT(mean, 11.0);
        EXPECT_LT(mean, 13.0);
        double lo = 1e9, hi = -1e9;
        for (const auto& v : t.observed)
            for (double x : v)
                lo = std::min(lo, x), hi = std::max(hi, x);
        EXPECT_GE(lo, 0.0);
        EXPECT_EQ(hi, 65535.0); // the primer saturates the detector
        EXPECT_EQ(t.current.size(), t.observed.size());
        // The same class and index give the same read; another index another one.
        EXPECT_EQ(qksynth::makeTrace(qksynth::readParams(c, 3)).observed, t.observed);
        EXPECT_NE(qksynth::makeTrace(qksynth::readParams(c, 4)).sequence, t.sequence);
    }
}

// A plain trace of a given sequence: fixed spacing and heights, no noise, no cross-talk.
qksynth::SynthParams plain(const std::string& sequence)
{
    qksynth::SynthParams p;
    p.scans = 400 + 12 * static_cast<int>(sequence.size());
    p.firstBand = 100;
    p.spacing = 12.0;
    p.heightMin = p.heightMax = 1000.0;
    p.sequence = sequence;
    for (int d = 0; d < 4; ++d)
        for (int c = 0; c < 4; ++c)
            p.crossTalk[d][c] = d == c ? 1.0 : 0.0;
    return p;
}

// The pure height of band k's dye at its centre.
double bandHeight(const qksynth::SynthTrace& t, std::size_t k)
{
    const auto dye = static_cast<std::size_t>(std::string("ACGT").find(t.sequence[k]));
    return t.pure[static_cast<std::size_t>(std::lround(t.positions[k])) - 1][dye];
}

TEST(SynthTrace, DyeBlobsAreBroadBumpsEarlyInTheReadAndLeaveTheBandsAlone)
{
    qksynth::SynthParams p = qksynth::readParams(ReadClass::good, 2);
    const auto without = qksynth::makeTrace(p);
    p.dyeBlobs = 3;
    p.blobHeight = 4000;
    const auto with = qksynth::makeTrace(p);
    EXPECT_EQ(with.sequence, without.sequence);
    EXPECT_EQ(with.positions, without.positions);
    // Every difference lies in the blobs' stretch, and it is large.
    double most = 0;
    for (std::size_t i = 0; i < with.pure.size(); ++i)
        for (std::size_t d = 0; d < 4; ++d) {
            const double extra = with.pure[i][d] - without.pure[i][d];
            if (extra > 1e-6) {
                EXPECT_GE(static_cast<int>(i), p.firstBand - 6 * 18);
                EXPECT_LE(static_cast<int>(i), p.firstBand + p.blobSpan + 6 * 18);
            }
            most = std::max(most, extra);
        }
    EXPECT_GT(most, 0.4 * p.blobHeight);
}

TEST(SynthTrace, NeighboursSetPeakHeights)
{
    qksynth::SynthParams p = plain("TAGTCGTGGTTGTGATAAT");
    p.contextDepth = 1.0;
    const auto t = qksynth::makeTrace(p);
    // The Gs at 2 (after A), 5 (after C), 8 (after G) and 11 (after T), each before a T.
    const double afterA = bandHeight(t, 2);
    for (std::size_t k : {5u, 8u, 11u}) {
        SCOPED_TRACE(k);
        EXPECT_LT(afterA, 0.7 * bandHeight(t, k));
    }
    // An A after a G stands higher than an A after an A.
    EXPECT_GT(bandHeight(t, 14), bandHeight(t, 17));
    // Without the effect every band is as high as the next.
    p.contextDepth = 0.0;
    EXPECT_NEAR(bandHeight(qksynth::makeTrace(p), 2), bandHeight(qksynth::makeTrace(p), 5), 1e-6);
}

TEST(SynthTrace, CompressionsDrawGcBandsTogether)
{
    struct Case {
        double rate;
        double gap; // scan lines from the G to the C that follows it
    };
    for (const Case c : {Case{0.0, 12.0}, Case{1.0, 6.0}}) {
        qksynth::SynthParams p = plain("AATTGCAATT");
        p.compressionRate = c.rate;
        p.compressionPull = 0.5;
        const auto t = qksynth::makeTrace(p);
        EXPECT_NEAR(t.positions[5] - t.positions[4], c.gap, 1e-9);
        // The bands after it keep their places.
        EXPECT_NEAR(t.positions[6] - t.positions[4], 24.0, 1e-9);
    }
}

TEST(SynthTrace, WideReadsStayWithinTheirRangesAndRepeat)
{
    // The ranges readParams documents for the wide variety.
    struct Range {
        const char* what;
        double lo, hi;
        double (*of)(const qksynth::SynthParams&, int k);
    };
    const Range ranges[] = {
        {"bands", 450, 1000, [](const auto& p, int) { return double(p.maxBands); }},
        {"lead", 1400, 3400, [](const auto& p, int) { return double(p.firstBand); }},
        {"primer before the lead", 300, 600,
         [](const auto& p, int) { return double(p.firstBand - p.primerAt); }},
        {"primer height", 8000, 70000, [](const auto& p, int) { return p.primerHeight; }},
        {"primer width", 25, 50, [](const auto& p, int) { return p.primerWidth; }},
        {"blobs, share of their most", 0, 1, [](const auto& p, int k) { return p.dyeBlobs / (1.0 + 2 * k); }},
        {"blob span", 200, 1200, [](const auto& p, int) { return double(p.blobSpan); }},
        {"spacing", 12.5, 14, [](const auto& p, int) { return p.spacing; }},
        {"spacing at the end", 10.5, 11.5, [](const auto& p, int) { return p.spacingEnd; }},
        {"width", 1.7, 2.3, [](const auto& p, int) { return p.sigma; }},
        {"width at the end", 2.6, 3.6, [](const auto& p, int k) { return p.sigmaEnd - 0.4 * k; }},
        {"signal's fall", 0.3, 1.0, [](const auto& p, int k) { return p.heightDecay - 0.3 * k; }},
        {"wander, share of its most", 0, 1, [](const auto& p, int k) { return p.wander / (20.0 + 30 * k); }},
        {"spikes, share of their most", 0, 1, [](const auto& p, int k) { return p.spikes / (2.0 + 3 * k); }},
        {"scans after the last band", 300, 300,
         [](const auto& p, int) { return double(p.scans - p.lastBand); }},
    };
    for (ReadClass c : {ReadClass::good, ReadClass::medium, ReadClass::poor})
        for (int i = 0; i < 6; ++i) {
            SCOPED_TRACE(std::string(qksynth::readClassName(c)) + " " + std::to_string(i));
            const int k = static_cast<int>(c);
            const auto p = qksynth::readParams(c, i, qksynth::Variety::wide);
            for (const Range& r : ranges) {
                EXPECT_GE(r.of(p, k), r.lo) << r.what;
                EXPECT_LE(r.of(p, k), r.hi) << r.what;
            }
            for (int d = 0; d < 4; ++d) {
                EXPECT_LE(std::abs(p.mobilityShift[d]), 3.0 * (1 + k));
                EXPECT_LE(std::abs(p.mobilityDrift[d]), 0.25 * (1 + 0.5 * k));
                EXPECT_LE(std::abs(std::log(p.dyeGain[d])), 0.35);
                EXPECT_LE(std::abs(std::log(p.dyeGainEnd[d] / p.dyeGain[d])), 0.3 + 1e-12);
            }
            if (i == 0) {
                // Every band fits in its read, and the same class and index give the same read.
                const auto t = qksynth::makeTrace(p);
                EXPECT_EQ(static_cast<int>(t.sequence.size()), p.maxBands);
                EXPECT_LT(t.positions.back(), p.scans - 200);
                EXPECT_EQ(qksynth::makeTrace(qksynth::readParams(c, i, qksynth::Variety::wide)).observed,
                          t.observed);
            }
        }
    // Reads differ from one another; the fixed variety is the class's read set.
    std::set<int> leads, lengths;
    for (int i = 0; i < 6; ++i) {
        const auto p = qksynth::readParams(ReadClass::good, i, qksynth::Variety::wide);
        leads.insert(p.firstBand);
        lengths.insert(p.maxBands);
    }
    EXPECT_GE(leads.size(), 5u);
    EXPECT_GE(lengths.size(), 5u);
    EXPECT_EQ(qksynth::makeTrace(qksynth::readParams(ReadClass::poor, 2, qksynth::Variety::fixed)).observed,
              qksynth::makeTrace(qksynth::readParams(ReadClass::poor, 2)).observed);
    qksynth::Variety v = qksynth::Variety::fixed;
    EXPECT_TRUE(qksynth::parseVariety("wide", v));
    EXPECT_EQ(v, qksynth::Variety::wide);
    EXPECT_FALSE(qksynth::parseVariety("broad", v));
}

TEST(SynthTrace, DyeGainsDriftWanderAndSpikesLeaveTheBandsWhereMeant)
{
    qksynth::SynthParams p = plain("ACGTACGTACGTACGTACGTACGTACGTACGTACGT");
    const auto before = qksynth::makeTrace(p);
    p.dyeGain[0] = 2.0; // A twice as high at the first band,
    p.dyeGainEnd[0] = 1.0; // as high as before at the last
    p.mobilityDrift[2] = 3.0;
    p.wander = 50;
    p.spikes = 4;
    p.spikeHeight = 4000;
    const auto t = qksynth::makeTrace(p);
    EXPECT_EQ(t.sequence, before.sequence);
    EXPECT_EQ(t.positions, before.positions);
    EXPECT_NEAR(bandHeight(t, 0), 2 * bandHeight(before, 0), 1e-6);
    EXPECT_NEAR(bandHeight(t, 1), bandHeight(before, 1), 1e-6);
    // Gs run late by the drift; the ideal channels read them back where they were meant to be.
    const std::size_t g = 34;
    const double late = p.mobilityDrift[2] * (t.positions[g] - p.firstBand) / 1000;
    ASSERT_GT(late, 1.0);
    const auto at = static_cast<std::size_t>(std::lround(t.positions[g])) - 1;
    EXPECT_LT(t.pure[at][2], t.pure[static_cast<std::size_t>(std::lround(t.positions[g] + late)) - 1][2]);
    std::size_t top = at - 3;
    for (std::size_t i = at - 3; i <= at + 3; ++i)
        if (t.ideal[i][2] > t.ideal[top][2])
            top = i;
    EXPECT_LE(top > at ? top - at : at - top, 1u);
    // Wander and spikes are in the observed channels only, and the spikes stand out.
    double most = 0;
    for (std::size_t i = 0; i < t.observed.size(); ++i)
        for (std::size_t c = 0; c < 4; ++c)
            most = std::max(most, t.observed[i][c] - before.observed[i][c]);
    EXPECT_GT(most, 0.5 * p.spikeHeight);
}

TEST(SynthTrace, WideReadsGoThroughACaller)
{
    struct Case {
        ReadClass c;
        double errorsAtMost; // share of the covered truth
    };
    for (const Case k : {Case{ReadClass::good, 0.05}, Case{ReadClass::poor, 0.25}}) {
        const ReadClass c = k.c;
        SCOPED_TRACE(qksynth::readClassName(c));
        const auto t = qksynth::makeTrace(qksynth::readParams(c, 1, qksynth::Variety::wide));
        std::vector<qkcore::QRNDataRow> rows(t.observed.size());
        for (std::size_t r = 0; r < rows.size(); ++r)
            for (std::size_t j = 0; j < 4; ++j)
                rows[r].v[j] = static_cast<float>(t.observed[r][j]);
        std::vector<float> current(t.current.begin(), t.current.end());
        qkcore::QRNQKWrap w(qkcore::Wvfm::QVTX, qkcore::QRNQKWrap::RAW);
        w.setTrace(rows.data(), static_cast<int>(rows.size()));
        w.setLaneOrder("ACGT");
        w.setCurrent(current.data(), static_cast<int>(current.size()));
        ASSERT_EQ(w.doBaseCalling(), 1);
        ASSERT_GT(w.getNumBases(), 0);
        // Most of the read is called, a good one mostly right.
        const qksynth::ReadScore s = qksynth::scoreCalls(t.sequence, w.getSequence());
        EXPECT_GT(s.truth, static_cast<long>(t.sequence.size()) / 2);
        EXPECT_LT(static_cast<double>(s.errors()), k.errorsAtMost * static_cast<double>(s.truth));
    }
}

TEST(SimTraces, WritesSampleFilesAndTruthTheSameEveryTime)
{
    testkit::TempRoot root;
    const std::string tool = SIMTRACES;
    std::string help;
    EXPECT_EQ(testkit::runTool(tool + " --help", &help), 0);
    EXPECT_NE(help.find("--class"), std::string::npos);
    EXPECT_NE(testkit::runTool(tool + " --class awful --out x 2>/dev/null", nullptr), 0);
    EXPECT_NE(testkit::runTool(tool + " --variety broad --out x 2>/dev/null", nullptr), 0);

    const auto a = root / "a", b = root / "b";
    for (const auto& dir : {a, b})
        ASSERT_EQ(
            testkit::runTool(tool + " --class medium --count 2 --first 5 --out " + dir.string(), nullptr), 0);
    for (const char* name : {"A01.rsd", "B01.rsd", "truth.fasta"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(std::filesystem::exists(a / name));
        EXPECT_EQ(slurp(a / name), slurp(b / name));
    }

    const auto t = qksynth::makeTrace(qksynth::readParams(ReadClass::medium, 6));
    const std::string fasta = slurp(a / "truth.fasta");
    EXPECT_EQ(fasta.rfind(">A01 medium_5\n", 0), 0u);
    std::string b01 = fasta.substr(fasta.find(">B01 medium_6\n"));
    b01 = b01.substr(b01.find('\n') + 1);
    b01.erase(std::remove(b01.begin(), b01.end(), '\n'), b01.end());
    EXPECT_EQ(b01, t.sequence);

    Sampleio io;
    std::uint32_t* current = nullptr;
    std::uint32_t** channels = nullptr;
    int lines = 0;
    ZQCapFileInfo header;
    CByteArray xh;
    const int n = static_cast<int>(t.observed.size());
    ASSERT_EQ(io.Read((a / "B01.rsd").c_str(), &current, &channels, 1, n, &lines, &header, &xh), 1)
        << io.GetError().ComposeText();
    ASSERT_EQ(lines, n);
    EXPECT_EQ(header.scanRate, 1);
    EXPECT_STREQ(header.baseOrder[2], "G");
    for (int i : {0, 2350, 5000, n - 1}) {
        EXPECT_EQ(current[i], 20u);
        for (int c = 0; c < 4; ++c)
            EXPECT_EQ(channels[c][i],
                      static_cast<std::uint32_t>(
                          std::lround(t.observed[static_cast<std::size_t>(i)][static_cast<std::size_t>(c)])));
    }
    xhdr_item item;
    ASSERT_NE(xhdr_find("CHEMISTRY.CHANNEL4.BASE", xh.data(), &item, nullptr, -1, xh.data() + xh.size()),
              nullptr);
    ASSERT_EQ(item.type, XHDR_ASCII);
    EXPECT_STREQ(reinterpret_cast<const char*>(item.data), "T");
}

} // namespace
