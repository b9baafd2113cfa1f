// InputReaders.cpp -- one entry for every input kind: read the file, hand it to its reader.
#include <qcrun/Abif.h>
#include <qcrun/Readers.h>
#include <qcrun/Scf.h>

#include "Messages.h"

namespace qcrun {

using detail::say;

// Picks the reader for an input kind, once for the trace and once for the bases already stored in
// the file. Most kinds are read whole into memory and passed on as bytes, while SCF goes by path
// to its own reader. The trace route returns 0 on success and reports an unopened file in the
// words of its kind; the stored-bases route stays silent and returns an empty string in that case,
// which sends obtainCalledBases on to the trace.
int readTrace(InputKind kind, const ReadContext& ctx, std::string& laneOrder, std::vector<DataRow>& rows)
{
    rows.clear();
    if (kind == InputKind::scf)
        return readScfTrace(ctx, laneOrder, rows);
    std::vector<std::uint8_t> bytes;
    const bool opened = readWholeFile(ctx.path, bytes);
    switch (kind) {
    case InputKind::abif:
        if (!opened) {
            say(ctx, "can't open %s\n", ctx.path.c_str());
            say(ctx, "%s: failed to read data from %s\n", ctx.program.c_str(), ctx.path.c_str());
            return 1;
        }
        return readAbifTrace(bytes, ctx, laneOrder, rows);
    case InputKind::esd:
    case InputKind::rsd:
        if (!opened) {
            say(ctx, "%s: failed to read data from %s\n", ctx.program.c_str(), ctx.path.c_str());
            return 1;
        }
        return readSampleTrace(bytes, kind, ctx, laneOrder, rows);
    case InputKind::txt:
        if (!opened) {
            say(ctx, "%s: failed to open [%s] for reading\n", ctx.program.c_str(), ctx.path.c_str());
            return 1;
        }
        return readTextTrace(bytes, ctx, laneOrder, rows);
    // SCF has returned before the switch; the case is listed so that the switch names the kind.
    case InputKind::scf:
        break;
    }
    return 1;
}

std::string storedCalledBases(InputKind kind, const ReadContext& ctx, std::vector<float>* quality)
{
    if (kind == InputKind::scf)
        return scfCalledBases(ctx, quality);
    // Only ABIF and ESD files are searched here for stored bases, so RSD and text inputs are
    // spared a read.
    if (kind != InputKind::abif && kind != InputKind::esd)
        return {};
    std::vector<std::uint8_t> bytes;
    if (!readWholeFile(ctx.path, bytes))
        return {};
    return kind == InputKind::abif ? abifCalledBases(bytes, ctx) : sampleCalledBases(bytes);
}

} // namespace qcrun
