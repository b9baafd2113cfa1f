// ExportFasta.cpp -- one FASTA record per sample, in a file of its own or appended to a common one.
#include "ExportSupport.h"

#include "batchcall/BaseCallerManager.h"
#include "batchcall/CapSample.h"
#include "batchcall/Messages.h"

#include <os/AtomicFile.h>
#include <os/FileIo.h>
#include <os/Root.h>
#include <os/UniqueFd.h>

#include <fcntl.h>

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
    // replaced whole. Other records are appended in one write.
    const bool fresh = !perSample && m && m->fastaFileFresh && fastaFileName == m->fastaFile;
    bool written = false;
    if (perSample || fresh) {
        written = os::replaceFile(os::hostPath(path), text);
    } else {
        os::UniqueFd fd(::open(os::hostPath(path).c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0666));
        written = fd && os::writeAll(fd.get(), text).ok();
    }
    if (!written) {
        // Nothing was written: neither the success message nor a log.xml entry may claim it.
        listing->Log(FormatMessage(kMsgCannotOpenOutput, {path}));
        return 0;
    }
    if (fresh)
        m->fastaFileFresh = false;
    listing->Log(MessageText(kMsgFastaExported));
    listing->AddToLog(path, 8);
    return 1;
}

} // namespace batchcall
