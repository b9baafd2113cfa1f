// ExportScf.cpp -- one SCF trace file per sample, filled through the SCF server.
#include "ComCall.h"
#include "ExportSupport.h"

#include "batchcall/BaseCallerManager.h"
#include "batchcall/CapSample.h"

#include <com/ErrorInfo.h>
#include <comerrs/Comerrs.h>
#include <os/Root.h>
#include <scfserver/Scfserver.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>

namespace batchcall {

std::string ComErrorText(HRESULT code)
{
    const char* text = nullptr;
    DecodeHResult(code, nullptr, &text);
    std::string out = text ? text : "";
    if (out.size() >= 2 && out.compare(out.size() - 2, 2, "\r\n") == 0)
        out.resize(out.size() - 2);
    if (!out.empty())
        return out;
    char buffer[64];
    const auto value = static_cast<std::uint32_t>(code);
    const unsigned number = (value & 0xFFFFu) - 0x200u;
    if (value >= 0x80040200u && value < 0x80050000u && number != 0)
        std::snprintf(buffer, sizeof buffer, "IDispatch error #%u", number);
    else
        std::snprintf(buffer, sizeof buffer, "Unknown error 0x%0lX", static_cast<unsigned long>(value));
    return buffer;
}

std::string ComFailureText(HRESULT code)
{
    const std::string detail = com::takeErrorText();
    return detail.empty() ? ComErrorText(code) : ComErrorText(code) + ": " + detail;
}

namespace {

// A failed server call: the code's text in the log, on a line of its own; with the server's own
// description, when it left one, and the path on standard error. The export has failed.
void ReportScfFailure(SampleListing& listing, const std::string& path, HRESULT code)
{
    const std::string why = ComFailureText(code);
    listing.Log(ComErrorText(code) + "\r\n");
    listing.NoteWriteFailure(path, why);
}

void AddScfComment(const ServerRef<ISCFFile>& scf, const std::string& name, const std::string& value)
{
    BSTR text = BstrFromBytes(name + "=" + value + "\n");
    const HRESULT hr = scf->PutComments(text);
    SysFreeString(text);
    Check(hr);
}

// The comments of both forms; the base caller's name only where there are base calls.
void AddComments(const ServerRef<ISCFFile>& scf, const SampleRecord& r, const std::string* baseCaller)
{
    AddScfComment(scf, "DYEP", r.chemistryName);
    AddScfComment(scf, "MACH", MachineText(r));
    AddScfComment(scf, "NAME", SampleNameText(r));
    AddScfComment(scf, "SampleRemark", r.comment);
    if (baseCaller)
        AddScfComment(scf, "BCSW", *baseCaller);
    AddScfComment(scf, "DATE", CtimeText(r.runStartTime));
}

// The server never replaces a file: an earlier run's file goes first, so that a file logged as
// written is this run's.
void Save(const ServerRef<ISCFFile>& scf, const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(os::hostPath(path), ignored);
    com::Bstr name(path);
    Check(scf->SaveAsFile(name.get()));
}

} // namespace

int CapSample::ExportScf(TraceHolder& holder)
{
    if (!record.analysis.basecallError.empty())
        return ExportScfFailed();
    auto* trace = DYNAMIC_DOWNCAST_TO<CProcessedTrace>(holder.trace.get());
    BaseCallerManager* m = manager();
    const std::string path = BuildExportPath(holder.path, "scf");
    if (path.empty())
        return 0;
    ServerRef<ISCFFile> scf(CreateServer<ISCFFile>(CLSID_SCFFile));
    try {
        if (!trace)
            throw ComError{E_POINTER};
        Check(scf->put_Size(16));
        const CalledBaseList& list = trace->calledBases;
        // The window never reaches past the scans the trace holds, whatever its file claims.
        const HeldScans held = ScansHeld(*trace);
        const long long traceStart = held.start;
        long long start = held.start;
        long long end = held.end;
        const bool goodOnly = m && m->goodRegionOnly;
        if (goodOnly) {
            start = std::max<long long>(start, list.GetFirstGoodScan() - 4LL);
            end = std::min<long long>(end, list.GetLastGoodScan() + 4LL);
        }
        const long long numSamples = std::max(end - start, -1LL);
        Check(scf->put_NumSamples(static_cast<LONG>(numSamples)));
        const std::vector<int> bases = ExportedBases(*trace, goodOnly);
        Check(scf->put_NumBases(static_cast<LONG>(bases.size())));

        double low = 0;
        const double scale = trace->GetScale(low, 2000.0);
        auto sample = [&](int letter, int j) -> SHORT {
            // A flat trace has no span to scale: its samples are 0.
            if (scale == 0)
                return 0;
            return TruncInt16((At(trace->channels[AcgtChannelMap[letter] & 3], j) - low) / scale);
        };
        for (long long s = start; s < end; ++s) {
            const auto j = static_cast<int>(s - traceStart);
            Check(scf->InsertSample2(sample(0, j), sample(1, j), sample(2, j), sample(3, j),
                                     static_cast<LONG>(s - start)));
        }
        for (int i : bases) {
            const CalledBaseNode* node = list.NodeAt(i);
            // A base at the processed end is kept by base calling; it takes the last sample.
            const long long peak = std::max<long long>(
                std::min(TruncInt32(node ? node->Location() : 0.0f) - start, numSamples - 1), INT32_MIN);
            Check(scf->InsertBase(static_cast<LONG>(peak), 0, 0, 0, 0, GetExportLetter(*trace, i)));
        }
        const std::string baseCaller = trace->entry ? trace->entry->name : std::string();
        AddComments(scf, record, &baseCaller);
        Save(scf, path);
        listing->AddToLog(path, 6);
        listing->Log("exported to SCF file format " + path + "\r\n");
        return 1;
    } catch (const ComError& e) {
        ReportScfFailure(*listing, path, e.code);
        return 0;
    }
}

int CapSample::ExportScfFailed()
{
    BaseCallerManager* m = manager();
    if (m && m->excludeFailed)
        return 1;
    const std::string path = BuildExportPath(listing->outputFolder + "\\" + fileName, "scf");
    if (path.empty())
        return 0;
    ServerRef<ISCFFile> scf(CreateServer<ISCFFile>(CLSID_SCFFile));
    try {
        Check(scf->put_Size(16));
        AddComments(scf, record, nullptr);
        Save(scf, path);
        listing->AddToLog(path, 6);
        listing->Log("exported to SCF file format " + path + "\r\n");
        return 1;
    } catch (const ComError& e) {
        ReportScfFailure(*listing, path, e.code);
        return 0;
    }
}

} // namespace batchcall
