// ProceduresTest.cpp -- procedures 0 to 2 on a synthetic run, through the loaded module and on the
// well itself: success, data changed in place, the measured separation against the known cross-talk.
#include "PluginModule.h"
#include "SynthSample.h"

#include <callplug/adapter/ZQCapSequen.h>

#include <testkit/ToolRunner.h>

#include <gtest/gtest.h>

#include <cmath>
#include <sstream>

using callplug::ZQCapSequen;
using callplug::test::PluginModule;
using callplug::test::SynthSample;

namespace {

// Drives one synthetic sample through procedures 0 to 4 as a host would, checks the separation
// matrix against the mixing the sample was built with, and then reloads the same slot with new
// data.
TEST(Procedures, FirstThreeRunInOrderThroughTheModule)
{
    PluginModule m;
    SynthSample sample;
    // A deep copy taken before the first call, because the procedures overwrite the sample's own
    // rows.
    const auto raw = sample.data;
    const int n = sample.params.scans;
    const float identity[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float* matrix[4] = {identity[0], identity[1], identity[2], identity[3]};
    m.SetNumSamples(1);
    m.SetRawData(0, sample.rows, 4, n, static_cast<float>(SynthSample::kRate), "ACGT");
    EXPECT_EQ(m.SetSignalRange(0, 0, n - 1), 1);
    EXPECT_EQ(m.SetApproxiamtePeakWidth(0, -1), -1);
    m.SetSpecSepMatrix(0, matrix);
    for (short p = 0; p <= 2; ++p) {
        SCOPED_TRACE(p);
        EXPECT_EQ(m.ExecuteProcedure(0, p, 0), 1);
        EXPECT_EQ(m.ExecuteProcedure(0, p, 0), 0); // already done
    }
    EXPECT_EQ(m.ExecuteProcedure(0, 3, 0), 1);
    EXPECT_EQ(m.ExecuteProcedure(0, 3, 0), 0); // already done
    EXPECT_EQ(m.ExecuteProcedure(0, 4, 0), 1);

    int scans = 0, start = 0, end = 0;
    double** processed = m.PeekProcessedTrace(0, &scans, &start, &end);
    EXPECT_EQ(processed, sample.rows);
    EXPECT_EQ(scans, n);
    EXPECT_LT(start, end);
    EXPECT_NE(sample.data[0], raw[0]); // written in place

    // Separation times mixing: each dye back in its own channel.
    float** used = m.ReportSpecSeparatnMatrixUsed(0);
    ASSERT_NE(used, nullptr);
    double worst = 0.0;
    for (int r = 0; r < 4; ++r)
        for (int d = 0; d < 4; ++d) {
            // v is element (r, d) of the used matrix times the mixing, with column d of the mixing
            // divided by its diagonal. A dye giving 2.0 in its own channel and 0.4 in another
            // counts as 1 and 0.2.
            double v = 0.0;
            for (int c = 0; c < 4; ++c)
                v += used[r][c] * sample.mixing(c, d) / sample.mixing(d, d);
            // A perfect separation gives the identity, so the largest distance from 1 on the
            // diagonal or 0 off it measures the cross-talk that is left.
            worst = std::max(worst, std::fabs(v - (r == d ? 1.0 : 0.0)));
        }
    EXPECT_LT(worst, 0.1);

    // The same product by an outside reference.
    if (testkit::haveTool("python3") &&
        testkit::runTool("python3 -c 'import numpy' 2>/dev/null", nullptr) == 0) {
        // The program stands between single quotes for the shell, so its text must contain none.
        // Python accepts the trailing commas, and x/np.diag(x) divides each column by its diagonal
        // element, as the loop above does.
        std::ostringstream script;
        script << "python3 -c 'import numpy as np; u=np.array([";
        for (int r = 0; r < 4; ++r)
            for (int c = 0; c < 4; ++c)
                script << used[r][c] << ",";
        script << "]).reshape(4,4); x=np.array([";
        for (int c = 0; c < 4; ++c)
            for (int d = 0; d < 4; ++d)
                script << sample.mixing(c, d) << ",";
        script << "]).reshape(4,4); x=x/np.diag(x); print(np.abs(u@x-np.eye(4)).max())'";
        std::string out;
        ASSERT_EQ(testkit::runTool(script.str(), &out), 0);
        EXPECT_LT(std::stod(out), 0.1);
    }

    // New data starts the steps again.
    SynthSample again(6000, 8);
    m.SetRawData(0, again.rows, 4, n, static_cast<float>(SynthSample::kRate), "ACGT");
    // Procedure 1 was already done on the old data, so its refusal alone would prove nothing.
    // Procedure 0 succeeding a second time is what shows the restart.
    EXPECT_EQ(m.ExecuteProcedure(0, 1, 0), 0);
    EXPECT_EQ(m.ExecuteProcedure(0, 0, 0), 1);
}

// Calls the well directly, without the module's step checks, so the test itself has to keep the
// order baseline, separation, normalisation.
TEST(Procedures, WellKeepsWidthAndReferenceHeight)
{
    SynthSample sample;
    ZQCapSequen well(4, sample.params.scans, sample.rows, SynthSample::kRate);
    ASSERT_TRUE(well.baselineRemove());
    EXPECT_GE(well.getApproxiamtePeakWidth(), 3);
    EXPECT_LE(well.getDataEndPnt(), well.getSignalEndPnt());
    float values[16];
    // Row r starts at values + 4 * r, which gives one block of 16 floats the row-pointer form that
    // specSep takes.
    float* rows[4] = {values, values + 4, values + 8, values + 12};
    ASSERT_TRUE(well.specSep(rows));
    ASSERT_TRUE(well.normalize(-1));
    EXPECT_GT(well.getRefHeight(), 0.0);
    for (int c = 0; c < 4; ++c)
        EXPECT_GT(well.getTrace(c).getXTalkRatio(), 0.0) << c;
}

TEST(Procedures, BaselineRefusesLessThan150SecondsBeforeAnyChange)
{
    SynthSample sample(3000);
    const auto raw = sample.data;
    // The start set below leaves one scan less than 150 s. At 5 scans per second, for example, it
    // is 3000 - 750 + 1 = 2251, and scans 2251 to 2999 are 749.
    ZQCapSequen well(4, 3000, sample.rows, SynthSample::kRate);
    // A start with 150 s of scans beyond the run.
    well.setSignalStartPnt(3000 - static_cast<int>(150 * SynthSample::kRate) + 1);
    // Copied after the start is set, so the comparison covers baselineRemove alone and not
    // anything the setter may do to the samples.
    const auto afterStart = sample.data;
    EXPECT_FALSE(well.baselineRemove());
    EXPECT_EQ(sample.data, afterStart);
    (void)raw;
}

// 2000 scans at 5 per second are 400 s, so it is the all-zero signal that is tested here and not a
// short run.
TEST(Procedures, NormalizationFailsWithoutPositiveSignal)
{
    std::vector<std::vector<double>> zero(4, std::vector<double>(2000, 0.0));
    double* rows[4] = {zero[0].data(), zero[1].data(), zero[2].data(), zero[3].data()};
    ZQCapSequen well(4, 2000, rows, 5.0);
    EXPECT_FALSE(well.normalize(-1));
    EXPECT_EQ(well.getRefHeight(), 0.0);
    // Dividing by a zero height would turn the samples into NaN, which compares unequal to 0.0 and
    // would fail here.
    for (const auto& c : zero)
        for (double v : c)
            ASSERT_EQ(v, 0.0);
}

} // namespace
