// SampleListing.cpp -- the folder being processed: its samples, basecall.log and log.xml.
#include "batchcall/CapSample.h"
#include "batchcall/CallerManagerHost.h"
#include "batchcall/Messages.h"
#include "batchcall/TaggedLineFile.h"

#include <os/FileIo.h>
#include <os/RegularFile.h>
#include <os/Root.h>
#include <os/UniqueFd.h>

#include <cstdio>
#include <fcntl.h>
#include <string>
#include <string_view>
#include <vector>

namespace batchcall {

namespace {
// A file of the listing's folder; a sample given without a folder lies in the current one.
std::string InFolder(const std::string& folder, const char* name)
{
    return folder.empty() ? std::string(name) : folder + "/" + name;
}
} // namespace

SampleListing::SampleListing(const std::string& folder, const std::vector<PatternRecord>& patterns,
                             CallerManagerHost* batchContext)
    : scan(folder, patterns, false), context(batchContext)
{
    std::string path = folder;
    plateName = SplitPath(path);
}

SampleListing::~SampleListing()
{
    (void)Finish();
}

int SampleListing::LoadSample(const std::string& path, bool processed)
{
    current.reset();
    current = std::make_unique<CapSample>(path, this);
    return current->Load(path, processed);
}

void SampleListing::Log(const std::string& message)
{
    // One descriptor for the listing's life: a message is one append, and Finish syncs them all.
    if (!m_log) {
        const std::string path = InFolder(scan.folder(), "basecall.log");
        m_log = os::openRegularFile(os::hostPath(path), O_WRONLY | O_CREAT | O_APPEND).fd;
    }
    // A log that cannot be opened takes the message's echo with it; a failed output still says
    // why on standard error (NoteWriteFailure).
    if (!m_log)
        return;
    if (os::writeAll(m_log.get(), message).ok())
        m_logUnsynced = true;
    std::fwrite(message.data(), 1, message.size(), stdout);
    std::fflush(stdout);
}

void SampleListing::AddToLog(const std::string& path, int section)
{
    if (!m_logXml) {
        const std::string logPath = InFolder(scan.folder(), "log.xml");
        // The backup Save makes first needs a file to copy: a new log starts as an empty file.
        os::RegularFile file = os::openRegularFile(os::hostPath(logPath), O_RDWR | O_CREAT);
        if (!file)
            return;
        file.fd.reset();
        m_logXml = std::make_unique<CHtmlFile>(logPath);
    }
    if (section < 0 || static_cast<std::size_t>(section) >= m_logXml->entries().size())
        return;
    // A line break in a path would end its line and make the rest an entry of its own; a tab
    // stays, as the file's own separator.
    std::string listed;
    for (const char c : path)
        listed += c == '\t' ? std::string(1, c) : os::printableText(std::string_view(&c, 1));
    m_logXml->entries()[static_cast<std::size_t>(section)].lines.push_back({listed});
    // Replaced whole after every file, so that a crash leaves a list of what was written; synced
    // once, by Finish.
    if (m_logXml->Save(false))
        m_logXmlUnsynced = true;
}

void SampleListing::ReportWriteFailure(const std::string& path, const std::string& reason, bool cannotOpen)
{
    Log(FormatMessage(cannotOpen ? kMsgCannotOpenOutput : kMsgWriteFailed, {path}));
    NoteWriteFailure(path, reason);
}

void SampleListing::NoteWriteFailure(const std::string& path, const std::string& reason)
{
    const std::string line =
        "batchcall: " + os::printableText(path) + ": " + os::printableText(reason) + "\n";
    std::fflush(stdout);
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    if (context)
        context->MarkOutputUnwritten();
}

bool SampleListing::Finish()
{
    bool ok = true;
    if (m_logXmlUnsynced) {
        if (m_logXml->Save(true))
            m_logXmlUnsynced = false;
        else
            ok = false;
    }
    // The log of messages is the listing's record, not an output: a failure to keep it is not
    // reported, as a failure to write it is not.
    if (m_logUnsynced && os::syncToDisk(m_log.get()) == 0)
        m_logUnsynced = false;
    return ok;
}

} // namespace batchcall
