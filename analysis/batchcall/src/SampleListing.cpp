// SampleListing.cpp -- the folder being processed: its samples, basecall.log and log.xml.
#include "batchcall/CapSample.h"
#include "batchcall/TaggedLineFile.h"

#include <os/FileIo.h>
#include <os/Root.h>
#include <os/UniqueFd.h>

#include <cstdio>
#include <fcntl.h>

namespace batchcall {

namespace {
// A file of the listing's folder; a sample given without a folder lies in the current one.
std::string InFolder(const std::string& folder, const char* name)
{
    return folder.empty() ? std::string(name) : folder + "/" + name;
}
} // namespace

SampleListing::SampleListing(const std::string& folder, const std::vector<PatternRecord>& patterns,
                             BatchContext* batchContext)
    : scan(folder, patterns, false), context(batchContext)
{
    std::string path = folder;
    plateName = SplitPath(path);
}

SampleListing::~SampleListing() = default;

int SampleListing::LoadSample(const std::string& path, bool processed)
{
    current.reset();
    current = std::make_unique<CapSample>(path, this);
    return current->Load(path, processed);
}

void SampleListing::Log(const std::string& message)
{
    const std::string path = InFolder(scan.folder(), "basecall.log");
    os::UniqueFd fd(::open(os::hostPath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
    if (fd)
        (void)os::writeAll(fd.get(), message);
    // The console shows the message even when the folder's log cannot be written.
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fflush(stdout);
}

void SampleListing::AddToLog(const std::string& path, int section)
{
    const std::string logPath = InFolder(scan.folder(), "log.xml");
    os::UniqueFd fd(::open(os::hostPath(logPath).c_str(), O_RDWR | O_CREAT | O_CLOEXEC, 0666));
    if (!fd)
        return;
    fd.reset();
    CHtmlFile log(logPath);
    if (section < 0 || static_cast<std::size_t>(section) >= log.entries().size())
        return;
    log.entries()[static_cast<std::size_t>(section)].lines.push_back({path});
    log.Save();
}

} // namespace batchcall
