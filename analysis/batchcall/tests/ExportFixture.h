// ExportFixture.h -- a loaded sample with a processed trace and called bases set by the test, for
// the exporters, and the outside readers that check what they write.
#pragma once

#include "BatchFixture.h"

#include <batchcall/CapSample.h>

#include <ruvex/Ruvex.h>
#include <scfserver/Scfserver.h>
#include <testkit/ToolRunner.h>

#include <cstdlib>
#include <ctime>
#include <functional>
#include <map>
#include <sstream>

namespace fixture {

/// 3 February 2001, 14:05:09 UTC; the tests run in UTC.
inline constexpr std::uint32_t kRunStart = 981209109;

class ExportTest : public BatchTest {
protected:
    std::unique_ptr<batchcall::BatchContext> c;
    std::filesystem::path plate = root / "run" / "p1";
    std::filesystem::path plateOut = output / "p1_M_ZQ1";
    batchcall::CapSample* sample = nullptr;
    batchcall::TraceHolder* holder = nullptr;
    batchcall::CProcessedTrace* trace = nullptr;
    std::string previousTz;

    void SetUp() override
    {
        BatchTest::SetUp();
        if (const char* tz = std::getenv("TZ"))
            previousTz = tz;
        ::setenv("TZ", "UTC", 1);
        ::tzset();
        // As the program does at start-up.
        scfserver::registerClassObject();
        ruvex::registerClassObject();
        c = context();
        ASSERT_EQ(c->manager->Init("fakeplug.so"), 1);
        ZQCapFileInfo h = rawHeader();
        h.numLines = 400;
        writeSample(plate / "A01.rsd", h, 400,
                    ExtHeader()
                        .text("SAMPLE NAME", "S1")
                        .text("WELL ID", "A01")
                        .text("MACHINE ID", "M7")
                        .text("CHEMISTRY.NAME", "Dye Set")
                        .bytes());
        c->OpenListing(plate.string(), c->listing);
        ASSERT_EQ(c->manager->PrepareListing(*c->listing), 1);
        ASSERT_EQ(c->listing->LoadSample((plate / "A01.rsd").string(), false), 1);
        sample = c->listing->current.get();
        holder = sample->AddTrace((plateOut / "A01.esd").string(), true, c->manager->current);
        sample->currentProcessed = holder;
        trace = DYNAMIC_DOWNCAST_TO<batchcall::CProcessedTrace>(holder->trace.get());
        sample->record.runStartTime = kRunStart;
        sample->record.runStopTime = kRunStart + 3600;
    }
    void TearDown() override
    {
        c.reset();
        if (previousTz.empty())
            ::unsetenv("TZ");
        else
            ::setenv("TZ", previousTz.c_str(), 1);
        ::tzset();
        BatchTest::TearDown();
    }

    /// A processed trace of `n` scans from scan `start`; channel c at index i is value(c, i).
    void setTrace(int start, int n, const std::function<double(int, int)>& value)
    {
        trace->processingStart = start;
        trace->processingEnd = start + n;
        trace->scanCount = static_cast<std::uint32_t>(n);
        trace->current.assign(static_cast<std::size_t>(n), 15.9);
        for (int ch = 0; ch < 4; ++ch) {
            trace->channels[ch].resize(static_cast<std::size_t>(n));
            for (int i = 0; i < n; ++i)
                trace->channels[ch][static_cast<std::size_t>(i)] = value(ch, i);
        }
    }
    /// Called bases: letter k at scan locations[k], descriptor descriptors[k] (0 when not given).
    void setBases(const std::string& letters, const std::vector<float>& locations,
                  const std::vector<int>& descriptors = {})
    {
        trace->calledBases.Clear();
        for (std::size_t k = 0; k < letters.size(); ++k) {
            callplug::PeakRecord peak{};
            peak.location = locations[k];
            callplug::CalledBaseRecord r{};
            r.letter = letters[k];
            r.numPeaks = 1;
            r.peaks = &peak;
            r.confidence = 40;
            r.descriptor = k < descriptors.size() ? descriptors[k] : 0;
            trace->calledBases.Append(batchcall::CalledBaseNode(r));
        }
        trace->calledBases.goodFirst = 0;
        trace->calledBases.goodLength = static_cast<std::int32_t>(letters.size());
    }
    /// `n` letters ACGT... at scans 10, 20, ... from the trace's start.
    void setEvenBases(int n)
    {
        std::string letters;
        std::vector<float> locations;
        for (int k = 0; k < n; ++k) {
            letters += "ACGT"[k % 4];
            locations.push_back(static_cast<float>(trace->processingStart + 10 * (k + 1)));
        }
        setBases(letters, locations);
    }
    std::string basecallLog() const { return testkit::readFile(plate / "basecall.log"); }
    std::string logXml() const { return testkit::readFile(plate / "log.xml"); }
};

inline const char* const kPython = "/usr/bin/python3";

inline bool haveBiopython()
{
    return std::filesystem::exists(kPython) &&
           testkit::runTool(std::string(kPython) + " -c 'import Bio.SeqIO' 2>/dev/null", nullptr) == 0;
}

/// Runs a Python script on a file; its standard output, or "" when it failed.
inline std::string python(const std::string& script, const std::filesystem::path& file)
{
    std::string out;
    const int status =
        testkit::runTool(std::string(kPython) + " -c '" + script + "' '" + file.string() + "' 2>&1", &out);
    return status == 0 ? out : "FAILED: " + out;
}

} // namespace fixture
