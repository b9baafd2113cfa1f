// The host side shared by bench_callplug and callplug_digest: the plug-in's exports bound by name as
// a host binds them, and one sample handed over as the batch caller hands it.
#pragma once

#include <benchpeer/CpuClock.h>
#include <callplug/PluginAbi.h>
#include <qksynth/SynthTrace.h>

#include <dlfcn.h>

#include <cmath>
#include <cstddef>
#include <string>
#include <type_traits>
#include <vector>

namespace callplughost {

struct Plugin {
    void* handle = nullptr;
    callplug::SetNumSamplesFn SetNumSamples = nullptr;
    callplug::SetRawDataFn SetRawData = nullptr;
    callplug::SetSignalRangeFn SetSignalRange = nullptr;
    callplug::SetApproxiamtePeakWidthFn SetApproxiamtePeakWidth = nullptr;
    callplug::SetSpecSepMatrixFn SetSpecSepMatrix = nullptr;
    callplug::ExecuteProcedureFn ExecuteProcedure = nullptr;
    callplug::PeekProcessedTraceFn PeekProcessedTrace = nullptr;
    callplug::ReportSequenceFn ReportSequence = nullptr;
    callplug::ReportSpecSeparatnMatrixUsedFn ReportSpecSeparatnMatrixUsed = nullptr;
    callplug::ReportSignalRangeForRawDataFn ReportSignalRangeForRawData = nullptr;
    callplug::CleanUpFn CleanUp = nullptr;

    bool open(const std::string& path)
    {
        handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
        if (!handle)
            return false;
        auto bind = [&](auto& fn, const char* name) {
            fn = reinterpret_cast<std::remove_reference_t<decltype(fn)>>(dlsym(handle, name));
            return fn != nullptr;
        };
        return bind(SetNumSamples, "SetNumSamples") && bind(SetRawData, "SetRawData") &&
               bind(SetSignalRange, "SetSignalRange") &&
               bind(SetApproxiamtePeakWidth, "SetApproxiamtePeakWidth") &&
               bind(SetSpecSepMatrix, "SetSpecSepMatrix") && bind(ExecuteProcedure, "ExecuteProcedure") &&
               bind(PeekProcessedTrace, "PeekProcessedTrace") && bind(ReportSequence, "ReportSequence") &&
               bind(ReportSpecSeparatnMatrixUsed, "ReportSpecSeparatnMatrixUsed") &&
               bind(ReportSignalRangeForRawData, "ReportSignalRangeForRawData") && bind(CleanUp, "CleanUp");
    }
};

// One sample handed to the plug-in as sample 0: the rounded raw counts and the current in buffers of
// its own (which the plug-in may write back into, so they live as long as this object), the default
// start at 800 s of a 2.89 Hz scan and an identity separation matrix.
struct HostSample {
    std::vector<std::vector<double>> buffers;
    std::vector<double*> ptr;
    float rows[4][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}, {0, 0, 0, 1}};
    const float* matrix[4] = {rows[0], rows[1], rows[2], rows[3]};

    HostSample(const Plugin& pl, const qksynth::SynthTrace& t)
    {
        const int n = static_cast<int>(t.observed.size());
        buffers.assign(5, std::vector<double>(static_cast<std::size_t>(n), 0.0));
        for (int i = 0; i < n; ++i) {
            for (std::size_t c = 0; c < 4; ++c)
                buffers[c][static_cast<std::size_t>(i)] =
                    std::round(t.observed[static_cast<std::size_t>(i)][c]);
            buffers[4][static_cast<std::size_t>(i)] =
                t.current.empty() ? 0.0 : t.current[static_cast<std::size_t>(i)];
        }
        for (auto& b : buffers)
            ptr.push_back(b.data());
        const float rate = 2.89f;
        const int start = static_cast<int>(static_cast<double>(rate) * 800.0);
        pl.SetNumSamples(1);
        pl.SetRawData(0, ptr.data(), 4, n, rate, "ACGT");
        pl.SetSignalRange(0, start, n - 1);
        pl.SetApproxiamtePeakWidth(0, -1);
        pl.SetSpecSepMatrix(0, matrix);
    }
    HostSample(const HostSample&) = delete;
    HostSample& operator=(const HostSample&) = delete;
};

// The letters the plug-in calls for one read through procedures 0 to 5, empty when one fails; each
// procedure's CPU milliseconds are added to stageMs when given.
inline std::string callAll(const Plugin& pl, const qksynth::SynthTrace& t, double* stageMs = nullptr)
{
    std::string calls;
    HostSample sample(pl, t);
    bool ok = true;
    for (short p = 0; p <= 5 && ok; ++p) {
        const double start = stageMs ? benchpeer::processCpuMs() : 0;
        ok = pl.ExecuteProcedure(0, p, 0) != 0;
        if (stageMs)
            stageMs[p] += benchpeer::processCpuMs() - start;
    }
    if (ok) {
        int num = 0, first = 0, last = 0;
        float quality = 0;
        const callplug::CalledBaseRecord* r = pl.ReportSequence(0, &num, &first, &last, &quality);
        for (int i = 0; i < num; ++i)
            calls += r[i].letter;
    }
    pl.CleanUp();
    return calls;
}

} // namespace callplughost
