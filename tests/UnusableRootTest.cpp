// UnusableRootTest.cpp -- when the root folder cannot be made, every library that touches files
// returns its own failure result; nothing throws.
#include <capscan/ZQCapDetectn.h>
#include <capscan/ZQDelayCorrectn.h>
#include <os/Profile.h>
#include <os/Regstore.h>
#include <os/Root.h>
#include <sampleio/Sampleio.h>
#include <sclutil/Scl.h>
#include <testkit/TempRoot.h>

#include <array>
#include <cstdlib>
#include <functional>
#include <gtest/gtest.h>
#include <string>

namespace {

// Pairs a call with its own check, because the libraries report failure differently: some return 0
// or false, ParseSCL returns a nonzero value and a profile read hands back its default.
struct Case {
    const char* name;
    std::function<bool()> fails; // true when the call returned its failure result
};

// One entry for each call tried. Each lambda builds its own objects and buffers, so the same table
// can run again under the second root without anything left from the first.
const Case kCases[] = {
    {"Regstore: read a string",
     [] {
         // The buffer holds known text beforehand, so the second check proves that a failed read
         // leaves the caller's buffer as it was.
         char buffer[64] = "unchanged";
         return _GetRegStr("Corvex", "SclPath", buffer, sizeof buffer) == 0 &&
                std::string(buffer) == "unchanged";
     }},
    {"Regstore: create a key", [] { return _SetRegKey("Corvex\\Test") == 0; }},
    {"Profile: write a key", [] { return !WritePrivateProfileString("S", "k", "v", "C:\\Corvex\\x.ini"); }},
    {"Profile: read a key",
     [] {
         char buffer[16] = {};
         // A profile read has no error result: it copies the default and returns its length
         // without the terminator, so "dflt" gives 4.
         return GetPrivateProfileString("S", "k", "dflt", buffer, sizeof buffer, "C:\\Corvex\\x.ini") == 4 &&
                std::string(buffer) == "dflt";
     }},
    {"Capscan: save the locator state",
     [] {
         ZQCapDetectn detector;
         return detector.SaveCurrentState("C:\\Corvex\\state.txt", "C:\\Corvex\\fwd.txt",
                                          "C:\\Corvex\\rev.txt") == 0;
     }},
    {"Capscan: load the locator history",
     [] {
         ZQCapDetectn detector;
         return detector.LoadHistory("C:\\Corvex\\state.txt", "C:\\Corvex\\fwd.txt", "C:\\Corvex\\rev.txt") ==
                0;
     }},
    {"Capscan: read a lag file",
     [] {
         ZQScanLagCorrectn lag(1);
         lag.setFileName("C:\\Corvex\\lag.txT");
         return lag.input() == 0;
     }},
    {"Capscan: write a lag file",
     [] {
         ZQScanLagCorrectn lag(1);
         lag.setFileName("C:\\Corvex\\lag.txT");
         lag.setTrace(4, 2, 1.0f, {{1, 2}, {3, 4}, {5, 6}, {7, 8}});
         return lag.output(1) == 0;
     }},
    {"Sclutil: look up a script",
     [] {
         std::array<std::uint8_t, kSclOutputSize> out{};
         // Success is 0 here, the reverse of the calls above, so any nonzero value counts as the
         // failure.
         return ParseSCL("MYSCRIPT", nullptr, out.data(), nullptr) != 0;
     }},
    {"Sampleio: open a run for writing",
     [] {
         Sampleio run;
         return run.Open("C:\\Corvex\\Run1", 1, 0, 1) == 0;
     }},
    {"Sampleio: open a finished run",
     [] {
         Sampleio run;
         return run.Open("C:\\Corvex\\Run1", 0, 1, 1) == 0;
     }},
};

TEST(UnusableRoot, EveryLibraryReturnsItsFailureAndNothingThrows)
{
    testkit::TempRoot scratch; // restores CORVEX_ROOT afterwards
    // The file must exist before the loop, because the second root lies beneath it: a path that
    // runs through a regular file cannot become a folder.
    testkit::writeFile(scratch / "a-file", "x");
    // A root under /proc cannot be made; one below a regular file is not a folder at all.
    for (const std::string& root :
         {std::string("/proc/corvex-unusable"), (scratch / "a-file" / "root").string()}) {
        ::setenv("CORVEX_ROOT", root.c_str(), 1);
        std::error_code ec;
        // rootDir still returns the configured path when it cannot be made, and reports the
        // trouble through ec alone.
        EXPECT_EQ(os::rootDir(&ec), root);
        EXPECT_TRUE(ec) << root;
        for (const Case& c : kCases) {
            SCOPED_TRACE(std::string(c.name) + " under " + root);
            // Starts as false so that a call that throws, and therefore never assigns it, fails
            // the check below too.
            bool failed = false;
            EXPECT_NO_THROW(failed = c.fails());
            EXPECT_TRUE(failed);
        }
    }
}

} // namespace
