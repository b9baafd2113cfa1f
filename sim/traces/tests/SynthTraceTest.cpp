// Tests of the read generator's features and of simtraces, whose files are read back by the sample
// file library's reader.
#include <qksynth/SynthTrace.h>

#include <sampleio/Sampleio.h>
#include <xhdr/xhdr.h>

#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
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

TEST(SimTraces, WritesSampleFilesAndTruthTheSameEveryTime)
{
    testkit::TempRoot root;
    const std::string tool = SIMTRACES;
    std::string help;
    EXPECT_EQ(testkit::runTool(tool + " --help", &help), 0);
    EXPECT_NE(help.find("--class"), std::string::npos);
    EXPECT_NE(testkit::runTool(tool + " --class awful --out x 2>/dev/null", nullptr), 0);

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
