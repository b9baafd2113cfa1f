// RunFailureTest.cpp -- a run on the simulated instrument, served by the program pelix and followed
// by simclient, when a program dies under it.
#include "RunFailureScenario.h"

#include <sampleio/Sampleio.h>
#include <testkit/TempRoot.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

TEST(RunFailure, ClientFailsAndSaysWhyWhenTheInstrumentDiesMidScan)
{
    testkit::TempRoot root;
    std::string out = runfailure::runScenario(
        {runfailure::kStartRun, "wait_for sc.log 'File(s) Opened'", "kill -9 $E", "client_ends"});
    EXPECT_NE(out.find("simclient ended 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("simclient: the instrument went down during the run"), std::string::npos) << out;
    EXPECT_NE(out.find("Instrument Down ..."), std::string::npos) << out;
}

TEST(RunFailure, ClientSeesAtOnceThatPelixDied)
{
    testkit::TempRoot root;
    // The client's own time-out lies far beyond the wait for its end: only the closed pipe ends it.
    std::string out = runfailure::runScenario(
        {runfailure::kStartRun, "wait_for sc.log 'File(s) Opened'", "kill -9 $P; wait $P", "client_ends"});
    EXPECT_NE(out.find("simclient ended 1\n"), std::string::npos) << out;
    EXPECT_NE(out.find("simclient: pelix went down\n"), std::string::npos) << out;
}
