// WriteBack.cpp -- the processed sample file: a copy of the source with the base caller's results.
#include "batchcall/BaseCallerManager.h"
#include "batchcall/BatchContext.h"
#include "batchcall/CapSample.h"
#include "batchcall/CapSampleFile.h"
#include "batchcall/Messages.h"
#include "batchcall/TaggedLineFile.h"

#include <os/ByteOrder.h>
#include <os/Root.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <sys/stat.h>

namespace batchcall {

namespace {

void Remove(const std::string& path)
{
    std::error_code ignored;
    std::filesystem::remove(os::hostPath(path), ignored);
}

// Copies the source over `target` and makes the copy writable; 0 with the copy removed again
// when either step fails.
int CopySource(CapSample& sample, const std::string& target)
{
    std::error_code error;
    std::filesystem::copy_file(os::hostPath(sample.raw->path), os::hostPath(target),
                               std::filesystem::copy_options::overwrite_existing, error);
    if (error) {
        if (error.value() == EACCES || error.value() == EPERM)
            if (BatchContext* c = sample.context())
                c->Report("Access is denied");
        return 0;
    }
    std::filesystem::permissions(os::hostPath(target), std::filesystem::perms::owner_write,
                                 std::filesystem::perm_options::add, error);
    if (error) {
        Remove(target);
        return 0;
    }
    return 1;
}

void Log(CapSample& sample, const std::string& text)
{
    if (sample.listing)
        sample.listing->Log(text);
}

// Copies the source to `target` and opens the copy for writing; false, with the copy gone, when
// any step fails.
bool OpenCopy(CapSample& sample, const std::string& target, CapSampleFile& file)
{
    if (!sample.raw || !CopySource(sample, target))
        return false;
    if (file.Open(target, false, false) != 0) {
        Log(sample, FormatMessage(kMsgCannotOpenOutput, {target}));
        Remove(target);
        return false;
    }
    return true;
}

// Writes what was set and closes; false, with message 23, when that fails.
bool CloseCopy(CapSample& sample, const std::string& target, CapSampleFile& file)
{
    if (file.Close() == 0)
        return true;
    Log(sample, FormatMessage(kMsgWriteFailed, {target}));
    return false;
}

} // namespace

int CapSample::WriteProcessedFile(TraceHolder& holder, int lastProcedure)
{
    CapSampleFile file;
    if (!OpenCopy(*this, holder.path, file))
        return 0;
    auto* trace = DYNAMIC_DOWNCAST_TO<CProcessedTrace>(holder.trace.get());
    if (trace) {
        AnalysisRecord results = record.analysis;
        std::vector<ScanRecord> scans;
        trace->SaveScans(scans, results);
        std::vector<std::uint8_t> bytes(scans.size() * sizeof(ScanRecord));
        for (std::size_t i = 0; i < scans.size(); ++i)
            std::memcpy(bytes.data() + i * sizeof(ScanRecord), scans[i].data(), sizeof(ScanRecord));
        file.SetScans(static_cast<std::uint32_t>(scans.size()), bytes);
        record.numberOfLines = static_cast<std::int32_t>(trace->scanCount);
        record.analysis = results;
        record.processed = true;
        // Without a reported matrix the file keeps the one it had.
        if (lastProcedure == 5 && trace->usedMatrix)
            record.matrix = *trace->usedMatrix;
        file.SetRecord(record);
    }
    if (!CloseCopy(*this, holder.path, file))
        return 0;
    if (trace && listing)
        listing->AddToLog(holder.path, CHtmlFile::kEsd);
    return 1;
}

int CapSample::WriteFailedFile(TraceHolder& holder, int)
{
    holder.path = BuildExportPath(holder.path, "fsd");
    CapSampleFile file;
    if (holder.path.empty() || !OpenCopy(*this, holder.path, file))
        return 0;
    BaseCallerManager* m = manager();
    record.analysis.baseCaller = m && m->current ? m->current->name : std::string();
    record.numberOfLines = 1;
    record.processed = true;
    file.SetRecord(record);
    std::vector<std::uint8_t> placeholder(sizeof(ScanRecord));
    const auto bytes = os::writableBytesOf(placeholder);
    os::storeLE32(bytes, 0, 1);
    for (std::size_t c = 0; c < 4; ++c)
        os::storeLEFloat(bytes, 4 + 4 * c, 1.0f);
    file.SetScans(1, placeholder);
    if (!CloseCopy(*this, holder.path, file))
        return 0;
    if (listing)
        listing->AddToLog(holder.path, CHtmlFile::kEsd);
    return 1;
}

} // namespace batchcall
