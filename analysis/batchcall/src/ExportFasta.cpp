// ExportFasta.cpp -- one FASTA record per sample, in a file of its own or appended to a common one.
#include "ExportSupport.h"

#include "batchcall/BaseCallerManager.h"
#include "batchcall/CapSample.h"
#include "batchcall/Messages.h"

#include <os/AtomicFile.h>
#include <os/FileIo.h>
#include <os/RegularFile.h>
#include <os/Root.h>
#include <os/UniqueFd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <optional>
#include <sys/stat.h>
#include <unistd.h>

namespace batchcall {

char CapSample::GetExportLetter(const CProcessedTrace& trace, int index) const
{
    return trace.calledBases.GetLetter(index);
}

namespace {

// Where the record with `title` starts in `file` (a title begins a line), and where it ends: at the
// next record's title or the end of the file.
std::optional<std::pair<std::size_t, std::size_t>> findRecord(const std::string& file,
                                                              const std::string& title)
{
    for (std::size_t at = 0; at < file.size();) {
        if (file.compare(at, title.size(), title) == 0) {
            const std::size_t next = file.find("\n>", at);
            return std::pair{at, next == std::string::npos ? file.size() : next + 1};
        }
        const std::size_t line = file.find('\n', at);
        if (line == std::string::npos)
            break;
        at = line + 1;
    }
    return std::nullopt;
}

std::optional<std::string> readText(const std::filesystem::path& path)
{
    const os::RegularFile file = os::openRegularFile(path, O_RDONLY);
    const int fd = file.fd.get();
    struct stat st { };
    if (!file || ::fstat(fd, &st) != 0)
        return std::nullopt;
    std::string text(static_cast<std::size_t>(st.st_size), '\0');
    const os::IoResult r = os::preadAll(fd, std::as_writable_bytes(std::span(text)), 0);
    if (!r.ok())
        return std::nullopt;
    text.resize(r.bytes);
    return text;
}

bool earlierRecord(BaseCallerManager* m, const std::string& path, const std::string& title)
{
    if (!m)
        return false;
    auto [known, added] = m->earlierFastaTitles.try_emplace(path);
    if (added) {
        // Read once a run: the records this run appends are never looked for again.
        const std::string file = readText(os::hostPath(path)).value_or(std::string());
        for (std::size_t at = 0; at < file.size();) {
            const std::size_t line = file.find('\n', at);
            const std::size_t end = line == std::string::npos ? file.size() : line;
            if (file[at] == '>') {
                const std::size_t tab = file.find('\t', at);
                if (tab != std::string::npos && tab < end)
                    known->second.insert(file.substr(at, tab + 1 - at));
            }
            at = end + 1;
        }
    }
    return known->second.count(title) != 0;
}

bool replaceRecord(const std::string& path, const std::string& title, const std::string& text,
                   std::string& why)
{
    const std::filesystem::path host = os::hostPath(path);
    std::optional<std::string> file = readText(host);
    if (!file) {
        why = std::strerror(errno);
        return false;
    }
    const auto record = findRecord(*file, title);
    if (record)
        file->replace(record->first, record->second - record->first, text);
    else
        *file += text; // taken away since this run read it: the record goes at the end
    os::AtomicFile out(host);
    // Synced with the file's other records, once per plate (BaseCallerManager::SyncSharedFiles).
    out.setSync(false);
    out.write(*file);
    return out.commit(&why);
}

} // namespace

int CapSample::ExportFasta(TraceHolder* holder, const std::string& fastaFileName, int goodRegion)
{
    auto* trace = holder ? DYNAMIC_DOWNCAST_TO<CProcessedTrace>(holder->trace.get()) : nullptr;
    if (!trace || !record.analysis.basecallError.empty())
        return 0;
    BaseCallerManager* m = manager();
    const bool perSample = fastaFileName.empty();
    const std::string path =
        perSample ? BuildExportPath(listing->outputFolder + "\\" + fileName, "seq") : fastaFileName;
    if (path.empty())
        return 0;

    const std::vector<int> bases = ExportedBases(*trace, goodRegion != 0);
    // The title is one line whatever the path holds.
    const std::string title = ">" + os::printableText(holder->path) + "\t";
    std::string text = title + std::to_string(bases.size()) + "\tCorvex\r\n";
    for (std::size_t i = 0; i < bases.size(); ++i) {
        text += GetExportLetter(*trace, bases[i]);
        if (i % 50 == 49)
            text += "\r\n";
    }
    // The last line holds the letters after the last full line, and is written also when none are left.
    text += "\r\n";

    // A file of its own, and -FA's common file at its first record, start empty: they are
    // replaced whole. Other records are appended in one write. A file of its own is synced now; a
    // common file once per plate and at the end (see BaseCallerManager::SyncSharedFiles).
    const bool fresh = !perSample && m && m->fastaFileFresh && fastaFileName == m->fastaFile;
    std::string why;
    if (perSample || fresh) {
        // The new file is renamed into the name's place: a FIFO or a device there (-FA /dev/full)
        // is refused, never replaced.
        struct stat st { };
        if (::stat(os::hostPath(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            listing->ReportWriteFailure(path, S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file",
                                        true);
            return 0;
        }
        os::AtomicFile file(os::hostPath(path));
        file.setSync(perSample);
        const bool opened = file.ok();
        file.write(text);
        if (!file.commit(&why)) {
            listing->ReportWriteFailure(path, why, !opened);
            return 0;
        }
    } else if (earlierRecord(m, path, title)) {
        // Written by an earlier run over the plate: replaced where it stands, so a run repeated
        // after a kill, or over a finished plate, leaves the file as one run writes it.
        std::string why;
        if (!replaceRecord(path, title, text, why)) {
            listing->ReportWriteFailure(path, why);
            return 0;
        }
    } else {
        // A FIFO in the file's place would hold the run until a reader came; a device is no file.
        os::RegularFile file = os::openRegularFile(os::hostPath(path), O_WRONLY | O_CREAT | O_APPEND);
        const os::UniqueFd& fd = file.fd;
        const off_t before = fd ? ::lseek(fd.get(), 0, SEEK_END) : -1;
        const int error = !fd ? file.error : os::writeAll(fd.get(), text).error;
        if (error != 0) {
            // Nothing may stay of the record: neither a torn part of it in the file, nor the
            // success message or a log.xml entry claiming it.
            if (before >= 0)
                (void)::ftruncate(fd.get(), before);
            listing->ReportWriteFailure(path, !fd ? file.why() : std::strerror(error), !fd);
            return 0;
        }
    }
    if (!perSample && m)
        m->sharedFiles.insert(path);
    if (fresh)
        m->fastaFileFresh = false;
    listing->Log(MessageText(kMsgFastaExported));
    listing->AddToLog(path, 8);
    return 1;
}

} // namespace batchcall
