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
#include <sys/stat.h>
#include <unistd.h>

namespace batchcall {

char CapSample::GetExportLetter(const CProcessedTrace& trace, int index) const
{
    return trace.calledBases.GetLetter(index);
}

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

    // A file of its own is replaced whole and synced now. A record of a common file is appended
    // in one write, after whatever the file holds (-FA emptied it once, when the command line was
    // read); the common file is synced once per plate and at the end (see
    // BaseCallerManager::SyncSharedFiles).
    if (perSample) {
        // The new file is renamed into the name's place: a FIFO or a device there is refused, never
        // replaced.
        struct stat st { };
        if (::stat(os::hostPath(path).c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            listing->ReportWriteFailure(path, S_ISDIR(st.st_mode) ? "is a folder" : "is not a regular file",
                                        true);
            return 0;
        }
        os::AtomicFile file(os::hostPath(path));
        const bool opened = file.ok();
        file.write(text);
        std::string why;
        if (!file.commit(&why)) {
            listing->ReportWriteFailure(path, why, !opened);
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
    listing->Log(MessageText(kMsgFastaExported));
    listing->AddToLog(path, 8);
    return 1;
}

} // namespace batchcall
