// RunFolderChecks.h -- what the whole-run tests read back after a recorded plate: the plate ID in
// every well's sample file, by an independent reader, and the spooler's report of its jobs.
#pragma once

#include <sampleio/CapNaming.h>
#include <testkit/TempRoot.h>
#include <testkit/ToolRunner.h>

#include <chrono>
#include <filesystem>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <thread>

namespace runchecks {

// The wells whose plate rows name the base caller: one batch caller run takes seconds under the
// sanitizers, so the plate asks for base calling on these alone.
inline const std::set<std::string> kCalledWells = {"A01", "B01", "C01", "D01"};

inline std::string wellId(int well)
{
    return CSampleioNaming::GetCapFileSuffix(well, true);
}

// Sample name -> "standard extended" plate IDs of every sample file of the run folder; the reader's
// whole listing (or its error) goes to LISTING. Empty when the reader fails.
inline std::map<std::string, std::string> plateIdsOf(const std::filesystem::path& runFolder,
                                                     std::string& listing)
{
    std::map<std::string, std::string> plates;
    if (testkit::runTool(std::string(testkit::kPython) + " '" + CORVEX_TEST_DATA + "/plate_ids.py' '" +
                             std::string(CORVEX_SOURCE_ROOT) + "/runcontrol/platewise/tests/data' '" +
                             runFolder.string() + "' " + CSampleioNaming::GetCapFileExtension(),
                         &listing) != 0)
        return plates;
    std::istringstream lines(listing);
    for (std::string name, standard, extended; lines >> name >> standard >> extended;)
        plates[name] = standard + " " + extended;
    return plates;
}

// The spooler's report once it names its last job of JOBS, or as it stands after three minutes.
inline std::string awaitSpooledJobs(const std::filesystem::path& report, std::size_t jobs)
{
    const std::string last = "job " + std::to_string(jobs) + " of ";
    std::string text;
    const auto spooled = std::chrono::steady_clock::now() + std::chrono::minutes(3);
    while (text.find(last) == std::string::npos && std::chrono::steady_clock::now() < spooled) {
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        text = testkit::readFile(report);
    }
    return text;
}

} // namespace runchecks
