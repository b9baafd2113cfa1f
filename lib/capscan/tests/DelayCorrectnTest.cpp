// DelayCorrectnTest.cpp -- capillary delays, their live correction on generated drift, and lag text files.
#include "capscan/ZQDelayCorrectn.h"

#include <gtest/gtest.h>

#include <testkit/TempRoot.h>

#include <filesystem>

#include "siminstrument/StrokeGenerator.h"

TEST(DelayCorrectn, DelaysFollowTheStrokePosition)
{
    ZQDelayCorrectn d;
    d.InitDelayForCaps(0.225f);
    const double k = (1 - 2 * 0.042 - 5 * 0.022) / 96;
    EXPECT_NEAR(d.getDelay(95), 0.225 + 0.55 * (0.042 + 0.5 * k), 1e-6);
    EXPECT_NEAR(d.getDelay(0), 0.225 + 0.55 * (0.042 + 5 * 0.022 + 95.5 * k), 1e-6);
    // The generator places capillaries with the same geometry.
    siminstrument::StrokeGenerator g(siminstrument::StrokeConfig{});
    for (int i : {0, 17, 50, 95})
        EXPECT_NEAR(d.getDelay(i), g.delayOf(i), 1e-6) << i;
}

TEST(DelayCorrectn, ReverseReadingsComeBackToTheForwardTime)
{
    // A capillary whose signal rises along a parabola: the reverse reading of record k is taken at
    // k + delay, and the correction interpolates it back to record 2.
    ZQDelayCorrectn d;
    d.InitDelayForCaps(0.225f);
    auto height = [](int cap, double t) { return 1000.0 + 40.0 * cap + 300.0 * t + 12.0 * t * t; };
    RawCapInfo records[10];
    RawCapInfo* window[10];
    for (int k = 0; k < 5; ++k) {
        for (int i = 0; i < 96; ++i) {
            records[2 * k].intensity0[i] = static_cast<std::uint32_t>(height(i, k) + 0.5);
            records[2 * k].intensity1[i] = 7;
            const double t = k + d.getDelay(i);
            records[2 * k + 1].intensity0[i] = static_cast<std::uint32_t>(height(i, t) + 0.5);
            records[2 * k + 1].intensity1[i] = 0;
        }
    }
    for (int k = 0; k < 10; ++k)
        window[k] = &records[k];
    d.DoCorrectn(window, window[0], window[1]);
    for (int i = 0; i < 96; ++i) {
        EXPECT_EQ(records[0].intensity0[i], static_cast<std::uint32_t>(height(i, 2) + 0.5)) << i;
        EXPECT_EQ(records[0].intensity1[i], 7u);
        EXPECT_NEAR(records[1].intensity0[i], height(i, 2), 1.0) << i;
        EXPECT_EQ(records[1].intensity1[i], 0u); // an interpolated 0 stays 0
    }
}

TEST(DelayCorrectn, OvershootAboveThirtyTwoBitsIsCut)
{
    // 0, max, max, max, 0 interpolates to about 1.02 x max between the second and third point.
    ZQDelayCorrectn d;
    d.InitDelayForCaps(0.225f);
    RawCapInfo records[10]{};
    RawCapInfo* window[10];
    for (int k = 0; k < 10; ++k)
        window[k] = &records[k];
    for (int k : {3, 5, 7})
        for (int i = 0; i < 96; ++i)
            records[k].intensity0[i] = 0xFFFFFFFFu;
    d.DoCorrectn(window, window[0], window[1]);
    for (int i = 0; i < 96; ++i) {
        EXPECT_EQ(records[1].intensity0[i], 0xFFFFFFFFu) << i;
        EXPECT_EQ(records[1].intensity1[i], 0u) << i;
    }
}

TEST(ScanLagCorrectn, TextFileRoundTripAndChannelSelection)
{
    testkit::TempRoot root;
    ZQScanLagCorrectn lag(1);
    lag.setFileName("trace.RSD");
    EXPECT_FALSE(lag.isTextFile());
    const std::string path = (root / "lag.txt").string();
    lag.setFileName(path);
    EXPECT_TRUE(lag.isTextFile());
    std::vector<std::vector<double>> trace(4, std::vector<double>(20));
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 20; ++i)
            trace[c][i] = 100 + 10 * c + 5 * i;
    lag.setTrace(4, 20, 2.89f, trace);
    lag.correctLag(7);
    const double shift = capscan::capillaryDelay(0.225, 95 - 7);
    for (int i = 0; i < 20; ++i) {
        EXPECT_DOUBLE_EQ(lag.getValue(0, i), trace[0][i]);
        EXPECT_DOUBLE_EQ(lag.getValue(1, i), trace[1][i]);
        EXPECT_NEAR(lag.getValue(2, i), trace[2][i] - 5 * shift, 1e-9); // a straight line moves exactly
    }
    ASSERT_EQ(lag.output(1), 1);
    const std::string text = testkit::readFile(path);
    EXPECT_EQ(text.substr(0, text.find('\n') + 1), "QVTX XXXX 4 20 2.890000 -1\n");
    ZQScanLagCorrectn back(1);
    back.setFileName(path);
    ASSERT_EQ(back.input(), 1);
    EXPECT_EQ(back.getNumChannels(), 4);
    EXPECT_EQ(back.getNumScans(), 20);
    EXPECT_EQ(back.getValue(3, 19), static_cast<int>(lag.getValue(3, 19) + 0.5));
    EXPECT_EQ(lag.output(7), 1);

    testkit::writeFile(path, text.substr(0, text.size() - 10));
    EXPECT_EQ(back.input(), 0);
    testkit::writeFile(path, "QVTX XXXX 99999 99999 1.0 -1\n");
    EXPECT_EQ(back.input(), 0);
    // Within the size limit, but more values than the file has bytes for: refused before allocating.
    testkit::writeFile(path, "QVTX XXXX 16 1000000 1.0 -1\n1 2 3\n");
    EXPECT_EQ(back.input(), 0);
    back.setFileName((root / "missing.txt").string());
    EXPECT_EQ(back.input(), 0);
}

TEST(ScanLagCorrectn, SampleFileRoundTrip)
{
    testkit::TempRoot root;
    std::filesystem::create_directories(root / "One");
    const std::string name = (root / "One" / "A01.RSD").string();
    ZQScanLagCorrectn lag(0);
    lag.setFileName(name);
    std::vector<std::vector<double>> trace(4, std::vector<double>(50));
    for (int c = 0; c < 4; ++c)
        for (int i = 0; i < 50; ++i)
            trace[c][i] = 1000 * c + 3 * i + 0.4;
    trace[1][7] = -5; // written as 0
    lag.setTrace(4, 50, 1.76f, trace);
    ASSERT_EQ(lag.output(0), 1);
    // The capillary's file in the run folder: the file set with the default name of capillary 0.
    std::string written;
    for (const auto& e : std::filesystem::directory_iterator(root / "One"))
        if (e.path().string() != name)
            written = e.path().string();
    ASSERT_FALSE(written.empty());
    ZQScanLagCorrectn back(0);
    back.setFileName(written);
    EXPECT_FALSE(back.isTextFile());
    ASSERT_EQ(back.input(), 1);
    EXPECT_EQ(back.getNumScans(), 50);
    EXPECT_EQ(back.getValue(1, 7), 0);
    EXPECT_EQ(back.getValue(3, 49), 3000 + 147);
    EXPECT_EQ(back.getValue(0, 0), 0);
}

TEST(ScanLagCorrectn, ValuesBeyondIntKeepTheirWidth)
{
    // The no-value marker of an integer sample file lies above the int range: a trace read from
    // such a file goes back out unchanged, and a lag text file that cannot carry it is refused.
    testkit::TempRoot root;
    std::filesystem::create_directories(root / "Wide");
    constexpr double kNoValue = 4294963200.0;
    std::vector<std::vector<double>> trace(4, std::vector<double>(10, kNoValue));
    for (int i = 0; i < 10; ++i)
        trace[0][i] = 3000000000.0 + i;
    ZQScanLagCorrectn lag(0);
    lag.setFileName((root / "Wide" / "A01.RSD").string());
    lag.setTrace(4, 10, 1.76f, trace);
    ASSERT_EQ(lag.output(0), 1);
    std::string written;
    for (const auto& e : std::filesystem::directory_iterator(root / "Wide"))
        written = e.path().string();
    ZQScanLagCorrectn back(0);
    back.setFileName(written);
    ASSERT_EQ(back.input(), 1);
    EXPECT_EQ(back.getValue(0, 9), 3000000009.0);
    EXPECT_EQ(back.getValue(3, 0), kNoValue);

    const std::string text = (root / "wide.txt").string();
    testkit::writeFile(text, "kept");
    lag.setFileName(text);
    EXPECT_EQ(lag.output(1), 0);
    EXPECT_EQ(testkit::readFile(text), "kept");
}
