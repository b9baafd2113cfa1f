// WriteBack.cpp -- the processed sample file: a copy of the source with the base caller's results.
#include "batchcall/BaseCallerManager.h"
#include "batchcall/CallerManagerHost.h"
#include "batchcall/CapSample.h"
#include "batchcall/CapSampleFile.h"
#include "batchcall/Messages.h"
#include "batchcall/TaggedLineFile.h"

#include <os/AtomicFile.h>
#include <os/ByteOrder.h>
#include <os/Root.h>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace batchcall {

namespace {

// The processed file in the making: the source copied into a temporary file that takes the
// target's name only when complete, so that a crash leaves the old file or none, never a part.
class ProcessedCopy {
public:
    ProcessedCopy(CapSample& sample, const std::string& target)
        : m_sample(sample), m_target(target), m_out(os::hostPath(target))
    { }

    // Copies the source and opens the copy for writing; false, with the failure reported, when
    // that fails. A copy that cannot be made is told only when access was denied, and not in the
    // log; its reason goes to standard error.
    bool Open(CapSampleFile& file)
    {
        if (!m_sample.raw)
            return false;
        if (!m_out.ok())
            return CopyFailed(m_out.error(), m_out.error().ends_with(std::strerror(EACCES)) ||
                                                 m_out.error().ends_with(std::strerror(EPERM)));
        // A copy of a read-only source can still be written again by a later run.
        struct stat st { };
        if (::fstat(m_out.descriptor(), &st) == 0)
            ::fchmod(m_out.descriptor(), (st.st_mode & 07777) | S_IWUSR);
        if (const int e = file.OpenCopy(m_sample.raw->path, m_out.descriptor()); e != 0)
            return CopyFailed(ErrorText(e), e == EACCES || e == EPERM);
        return true;
    }

    // Writes what was set, closes and puts the file in place; false, with the failure reported,
    // when any step fails (the target is then untouched).
    bool Close(CapSampleFile& file)
    {
        if (const int e = file.Close(); e != 0) {
            m_out.discard();
            return Fail(ErrorText(e));
        }
        std::string why;
        return m_out.commit(&why) || Fail(why);
    }

private:
    static std::string ErrorText(int e)
    {
        return e > 0 ? std::strerror(e) : "the sample record cannot be written";
    }
    bool Fail(const std::string& why)
    {
        if (m_sample.listing)
            m_sample.listing->ReportWriteFailure(m_target, why);
        return false;
    }
    bool CopyFailed(const std::string& why, bool accessDenied)
    {
        if (accessDenied)
            if (CallerManagerHost* c = m_sample.context())
                c->Report("Access is denied");
        if (m_sample.listing)
            m_sample.listing->NoteWriteFailure(m_target, why);
        return false;
    }

    CapSample& m_sample;
    std::string m_target;
    os::AtomicFile m_out;
};

} // namespace

int CapSample::WriteProcessedFile(TraceHolder& holder, int lastProcedure)
{
    CapSampleFile file;
    ProcessedCopy copy(*this, holder.path);
    if (!copy.Open(file))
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
    if (!copy.Close(file))
        return 0;
    if (trace && listing)
        listing->AddToLog(holder.path, CHtmlFile::kEsd);
    return 1;
}

int CapSample::WriteFailedFile(TraceHolder& holder, int)
{
    holder.path = BuildExportPath(holder.path, "fsd");
    if (holder.path.empty())
        return 0;
    CapSampleFile file;
    ProcessedCopy copy(*this, holder.path);
    if (!copy.Open(file))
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
    if (!copy.Close(file))
        return 0;
    if (listing)
        listing->AddToLog(holder.path, CHtmlFile::kEsd);
    return 1;
}

} // namespace batchcall
