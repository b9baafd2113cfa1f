// ExportFasta.cpp -- one FASTA record per sample, in a file of its own or appended to a common one.
#include "ExportSupport.h"

#include "batchcall/BaseCallerManager.h"
#include "batchcall/CapSample.h"
#include "batchcall/Messages.h"

#include <os/AtomicFile.h>
#include <os/FileIo.h>
#include <os/Root.h>
#include <os/UniqueFd.h>

#include <cerrno>
#include <cstring>
#include <fcntl.h>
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
    std::string text = ">" + holder->path + "\t" + std::to_string(bases.size()) + "\tCorvex\r\n";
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
        os::AtomicFile file(os::hostPath(path));
        file.setSync(perSample);
        const bool opened = file.ok();
        file.write(text);
        if (!file.commit(&why)) {
            listing->ReportWriteFailure(path, why, !opened);
            return 0;
        }
    } else {
        os::UniqueFd fd(::open(os::hostPath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
        const off_t before = fd ? ::lseek(fd.get(), 0, SEEK_END) : -1;
        const int error = !fd ? errno : os::writeAll(fd.get(), text).error;
        if (error != 0) {
            // Nothing may stay of the record: neither a torn part of it in the file, nor the
            // success message or a log.xml entry claiming it.
            if (before >= 0)
                (void)::ftruncate(fd.get(), before);
            listing->ReportWriteFailure(path, std::strerror(error), !fd);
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
