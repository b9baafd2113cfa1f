// FakePlugin.cpp -- a base-calling plug-in for the tests: it writes every call it gets, one line
// each, to the file $FAKEPLUG_LOG and answers as the FAKEPLUG_ variables say. With
// $FAKEPLUG_SAMPLES it adds a line per sample to that file, its process's parent id, and crashes
// the process at sample $FAKEPLUG_CRASH_AT counted over every process that shares the file. Built three ways:
// plain (the exports of the system's plug-in), with the optional host entries
// (FAKEPLUG_OPTIONAL), and lacking a required export (FAKEPLUG_BROKEN).
#include <callplug/PluginAbi.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

// Stands in for a base caller so that tests can steer what the host gets back. SetRawData stores
// the host's channel pointer and resets the scan range, SetSignalRange may narrow it, and the
// reports then read both from one global state. The sample number passed to each call is only
// logged, so the state belongs to the sample loaded last. Pointers returned from the state hold
// until the next report refills it or CleanUp replaces it.
#define EXPORT extern "C" __attribute__((visibility("default")))

using namespace callplug;

namespace {

// The channels are borrowed from the host and not freed here. Records point into peaks and rows
// point into matrix, so those members must stay in place while the host reads a report.
struct State {
    double** channels = nullptr;
    int scans = 0;
    int start = 0;
    int end = 0;
    std::vector<CalledBaseRecord> records;
    std::vector<PeakRecord> peaks;
    float matrix[4][4] = {};
    float* rows[4] = {};
};
State state;

// Opens and closes the file for each line, so what was logged before a crash is already on disk.
// Without the variable, or when the file cannot be opened, the line is dropped.
void Note(const std::string& line)
{
    if (const char* path = std::getenv("FAKEPLUG_LOG"))
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%s\n", line.c_str());
            std::fclose(f);
        }
}

// An unset or empty variable gives the fallback; text that is not a number gives 0, as atoi does.
int Setting(const char* name, int fallback)
{
    const char* v = std::getenv(name);
    return v && *v ? std::atoi(v) : fallback;
}

// Reads numbers parted by commas and stops at the first other character: "1.5,2" gives 1.5 and 2,
// and "1,,2" gives 1, 0 and 2. The only caller is ReportSequence, which the broken build leaves
// out, hence maybe_unused.
[[maybe_unused]] std::vector<float> List(const char* name)
{
    std::vector<float> out;
    const char* v = std::getenv(name);
    while (v && *v) {
        char* next = nullptr;
        out.push_back(std::strtof(v, &next));
        v = *next == ',' ? next + 1 : nullptr;
    }
    return out;
}

} // namespace

EXPORT const char* GetProgramName()
{
    const char* name = std::getenv("FAKEPLUG_NAME");
    return name ? name : "ZQBaseCaller";
}

EXPORT const char* GetBaseCallerCod()
{
    Note("GetBaseCallerCod");
    const char* code = std::getenv("FAKEPLUG_CODE");
    return code ? code : "M";
}

EXPORT int GetNumOfProcedures()
{
    return Setting("FAKEPLUG_PROCEDURES", 6);
}

EXPORT void SetNumSamples(int n)
{
    Note("SetNumSamples(" + std::to_string(n) + ")");
}

EXPORT void SetRawData(int s, double** channels, int numChnls, int numScans, float rate, const char* order)
{
    char text[64];
    // Nine significant digits are enough to tell any two float values apart.
    std::snprintf(text, sizeof text, "%.9g", rate);
    // The channel order is read as exactly four characters, so it needs no terminating zero.
    Note("SetRawData(" + std::to_string(s) + ", " + std::to_string(numChnls) + ", " +
         std::to_string(numScans) + ", " + text + ", " + std::string(order, 4) + ")");
    if (const char* path = std::getenv("FAKEPLUG_SAMPLES")) {
        // Counts the samples that came before this one, one line each; a file that does not exist
        // yet counts as 0.
        int seen = 0;
        if (FILE* f = std::fopen(path, "r")) {
            for (int c; (c = std::fgetc(f)) != EOF;)
                seen += c == '\n' ? 1 : 0;
            std::fclose(f);
        }
        // The line is added before the crash below, so a process started afterwards counts past
        // this sample. With FAKEPLUG_CRASH_AT at 3, the crash comes when two lines were there
        // already, and the next sample is number 4.
        if (FILE* f = std::fopen(path, "a")) {
            std::fprintf(f, "%d\n", static_cast<int>(::getppid()));
            std::fclose(f);
        }
        // A crash as a wild pointer gives one, past any handler a sanitizer has put in place.
        if (seen + 1 == Setting("FAKEPLUG_CRASH_AT", 0)) {
            (void)std::signal(SIGSEGV, SIG_DFL);
            (void)std::raise(SIGSEGV);
        }
    }
    state.channels = channels;
    state.scans = numScans;
    state.start = 0;
    // The end is the last scan itself, not one past it: 400 scans give 0 to 399.
    state.end = numScans - 1;
    // Procedures write into the host's arrays: the first channel goes negative at scan 0.
    channels[0][0] = -3.5;
}

EXPORT int SetSignalRange(int s, int start, int end)
{
    Note("SetSignalRange(" + std::to_string(s) + ", " + std::to_string(start) + ", " + std::to_string(end) +
         ")");
    state.start = start;
    state.end = end;
    return 0;
}

EXPORT int SetApproxiamtePeakWidth(int s, int width)
{
    Note("SetApproxiamtePeakWidth(" + std::to_string(s) + ", " + std::to_string(width) + ")");
    return width;
}

// Logs one diagonal and one off-diagonal cell, so a transposed matrix shows when [1][2] and [2][1]
// differ.
EXPORT void SetSpecSepMatrix(int s, const float* const* m)
{
    char text[64];
    std::snprintf(text, sizeof text, "%g %g", m[0][0], m[1][2]);
    Note("SetSpecSepMatrix(" + std::to_string(s) + ", " + text + ")");
}

EXPORT unsigned char ExecuteProcedure(int s, short p, int reserved)
{
    Note("ExecuteProcedure(" + std::to_string(s) + ", " + std::to_string(p) + ", " +
         std::to_string(reserved) + ")");
    // A slow caller, so that a test can stop a batch in the middle of its plate.
    if (const int ms = Setting("FAKEPLUG_DELAY_MS", 0); ms > 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
    // The default of -1 matches no procedure numbered from 0 up, so each one succeeds unless a
    // test names the one to fail.
    return p == Setting("FAKEPLUG_FAIL_AT", -1) ? 0 : 1;
}

// Hands back the host's own arrays, not a copy. The range is the stored one unless a test
// overrides either end, which is not checked against the scan count.
EXPORT double** PeekProcessedTrace(int s, int* numScans, int* start, int* end)
{
    Note("PeekProcessedTrace(" + std::to_string(s) + ")");
    *numScans = state.scans;
    *start = Setting("FAKEPLUG_PEEK_START", state.start);
    *end = Setting("FAKEPLUG_PEEK_END", state.end);
    return state.channels;
}

#ifndef FAKEPLUG_BROKEN // lacks ReportSequence, which a host calls unchecked
EXPORT CalledBaseRecord* ReportSequence(int s, int* numBases, int* firstGood, int* lastGood, float* quality)
{
    Note("ReportSequence(" + std::to_string(s) + ")");
    const int n = Setting("FAKEPLUG_BASES", 12);
    std::vector<float> locations = List("FAKEPLUG_LOCATIONS");
    std::vector<float> confidences = List("FAKEPLUG_CONFIDENCES");
    // Both vectors get their full size before the loop, because each record keeps the address of
    // its peak and later growth would move the peaks.
    state.records.assign(static_cast<std::size_t>(n), CalledBaseRecord{});
    state.peaks.assign(static_cast<std::size_t>(n), PeakRecord{});
    for (int i = 0; i < n; ++i) {
        PeakRecord& p = state.peaks[static_cast<std::size_t>(i)];
        p.traceCode = i % 4;
        // Bases beyond the given list fall back to 100, 110, 120 and so on by their index, not by
        // the last location listed.
        p.location =
            i < static_cast<int>(locations.size()) ? locations[static_cast<std::size_t>(i)] : 100.0f + 10 * i;
        p.startPnt = static_cast<int>(p.location) - 3;
        p.endPnt = static_cast<int>(p.location) + 3;
        CalledBaseRecord& r = state.records[static_cast<std::size_t>(i)];
        r.letter = "ACGT"[i % 4];
        r.numPeaks = 1;
        r.peaks = &p;
        r.confidence =
            i < static_cast<int>(confidences.size()) ? confidences[static_cast<std::size_t>(i)] : 0.5f;
        r.probability[i % 4] = 0.8f;
    }
    *numBases = n;
    *firstGood = Setting("FAKEPLUG_FIRST_GOOD", 1);
    *lastGood = Setting("FAKEPLUG_LAST_GOOD", n - 2);
    *quality = 0.75f;
    return state.records.data();
}
#endif

// Cell [r][c] holds 4r + c + 0.5, so [1][2] is 6.5 and [2][1] is 9.5; no two cells are equal, and
// a swapped index shows up.
EXPORT float** ReportSpecSeparatnMatrixUsed(int s)
{
    Note("ReportSpecSeparatnMatrixUsed(" + std::to_string(s) + ")");
    if (std::getenv("FAKEPLUG_NO_MATRIX"))
        return nullptr;
    for (int r = 0; r < 4; ++r) {
        for (int c = 0; c < 4; ++c)
            state.matrix[r][c] = static_cast<float>(r * 4 + c) + 0.5f;
        state.rows[r] = state.matrix[r];
    }
    return state.rows;
}

// Leaves 11 scans off each end, both limits included: 400 scans give 11 to 388.
EXPORT int ReportSignalRangeForRawData(int s, int* start, int* end)
{
    Note("ReportSignalRangeForRawData(" + std::to_string(s) + ")");
    *start = 11;
    *end = state.scans - 12;
    return *end;
}

EXPORT void CleanUp()
{
    Note("CleanUp");
    // Frees the records and peaks, so a sequence reported earlier must not be read after this.
    state = State{};
}

#ifdef FAKEPLUG_OPTIONAL
EXPORT void SetIfAnnotate(int on)
{
    Note("SetIfAnnotate(" + std::to_string(on) + ")");
}

EXPORT const char* ReportProblem(int, int*, int*)
{
    Note("ReportProblem");
    return std::getenv("FAKEPLUG_NULL_PROBLEM") ? nullptr : "Signal too weak";
}

// The arrays are static so that the pointers outlive the call. Two zones are reported, with two
// entries each in the first array and eight each in the second.
EXPORT int ReportSignalToNoise(int, int** zones, int** values)
{
    static int z[4] = {10, 20, 30, 40};
    static int v[16] = {1, 2, 3, 4, 5, 6, 7, 8, 11, 12, 13, 14, 15, 16, 17, 18};
    *zones = z;
    *values = v;
    return 2;
}

EXPORT int ReportNumCurrFix(int)
{
    return 3;
}

EXPORT int ReportSpecSepQual(int, float* overall, float* q)
{
    *overall = 0.5f;
    for (int i = 0; i < 4; ++i)
        q[i] = static_cast<float>(i);
    return 0;
}
#endif
