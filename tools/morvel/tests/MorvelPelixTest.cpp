// MorvelPelixTest.cpp -- the window-less link against the real scan controller: pelix -debug
// serving the simulated instrument, both on a clock twenty times faster than real time.
#include <morvel/HostRecord.h>
#include <morvel/MorvelLink.h>

#include "PelixRun.h"

#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <string>

using morveltest::waitUntil;

TEST(MorvelWithPelix, SclLineThroughTheExportsRunsInTheScanController)
{
    testkit::TempRoot root;
    morveltest::PelixRun run(root.path());
    ASSERT_TRUE(run.StartPelix("log"));

    ASSERT_EQ(CoInitPelix(), 1);
    EXPECT_TRUE(waitUntil([] { return GetHostStatus(nullptr) == 1; }));
    int queued = -1;
    EXPECT_TRUE(waitUntil([&] { return (queued = CoDoSclCmd("hv 5000")) == 0; })) << queued;
    EXPECT_TRUE(waitUntil([&] { return run.LogHas("\"hv 5000\" completed."); })) << run.Log();
    EXPECT_EQ(CoUnInitPelix(), 1);
}
