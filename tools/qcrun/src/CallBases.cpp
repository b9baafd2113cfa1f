// CallBases.cpp -- stored bases are taken as they are; otherwise the trace goes through the base
// caller with the run's lane order, read bounds and spectral separation.
#include "CallBases.h"

#include "Messages.h"

#include <os/AtomicFile.h>
#include <qkcore/QRNQKWrap.h>
#include <qkcore/Wvfm.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

namespace qcrun {

using detail::say;

namespace {

// Gives the called bases of one input by one of two routes. Bases stored in the file are returned
// as they stand, and the base caller is then not run. Otherwise the trace is read, turned into the
// caller's row type and given to a caller object, whose settings go in before the calling starts
// and whose results are read out after it. An empty string means that no bases were obtained,
// while a wave file that could not be written is flagged apart.
qkcore::QRNDataRow toCaller(const DataRow& r)
{
    qkcore::QRNDataRow out;
    // The size is that of the destination, so the source row must hold at least as many bytes, in
    // the same element layout.
    std::memcpy(out.v, r.v, sizeof out.v);
    return out;
}

bool writeWaveFile(const std::string& path, const qkcore::QRNQKWrap& caller)
{
    const int n = caller.getOutLength();
    std::vector<qkcore::QRNDataRow> rows(static_cast<std::size_t>(std::max(n, 0)));
    // When the trace cannot be fetched the rows are dropped, so an empty file is still written and
    // committed.
    if (n > 0 && !caller.getOutTrace(rows.data()))
        rows.clear();
    std::string text;
    char cell[64];
    for (const qkcore::QRNDataRow& r : rows) {
        for (const float v : r.v) {
            std::snprintf(cell, sizeof cell, "%7.4f ", static_cast<double>(v));
            text += cell;
        }
        text += "\n";
    }
    os::AtomicFile file(path);
    return file.write(text) && file.commit();
}

} // namespace

std::string obtainCalledBases(const RunSettings& s, const SeparationRows& separation, const ReadContext& ctx,
                              ReadResult& result, std::vector<float>& quality, bool& waveFailed)
{
    waveFailed = false;
    // A null pointer tells the readers that no quality listing is wanted.
    std::string stored = storedCalledBases(s.kind, ctx, s.qualities ? &quality : nullptr);
    if (!stored.empty()) {
        result.bgnR = 1;
        result.endR = 9999;
        result.first11 = stored.substr(0, 11);
        return stored;
    }

    // The settings are const, so the reader works on a copy; the order it leaves there goes to the
    // caller and the report.
    std::string laneOrder = s.laneOrder;
    std::vector<DataRow> rows;
    if (readTrace(s.kind, ctx, laneOrder, rows) != 0)
        return {};
    result.laneOrder = laneOrder;

    // The instrument's own data: the caller treats every input as a trace of this system.
    qkcore::QRNQKWrap caller(qkcore::Wvfm::QVTX, qkcore::QRNQKWrap::RAW);
    caller.setLaneOrder(laneOrder.c_str());
    {
        std::vector<qkcore::QRNDataRow> trace;
        trace.reserve(rows.size());
        for (const DataRow& r : rows)
            trace.push_back(toCaller(r));
        rows = {};
        caller.setTrace(trace.data(), static_cast<int>(trace.size()));
    }
    if (s.waveFile.empty())
        caller.setBeautifyOptions(0, 0, 0, 0, 0);
    if (s.bgn != 0 && s.end != 0)
        caller.setBgnEnd(s.bgn, s.end);
    std::array<qkcore::QRNDataRow, 4> table;
    // A matrix wins over a seed when both are present.
    if (separation.matrix) {
        for (std::size_t i = 0; i < 4; ++i)
            table[i] = toCaller((*separation.matrix)[i]);
        caller.setSpecSepMtrx(table.data());
    } else if (separation.seed) {
        for (std::size_t i = 0; i < 4; ++i)
            table[i] = toCaller((*separation.seed)[i]);
        caller.setSpecSepClue(table.data());
    }
    caller.annotate(0);
    if (caller.doBaseCalling() == 0) {
        say(ctx, "%s: base call failed [%s]\n", ctx.program.c_str(), ctx.path.c_str());
        return {};
    }
    // The table is reused for the output here and stored row by row: row 2, column 3 lands at
    // index 11.
    if (s.crossTalk && caller.getSpecSepClue(table.data()))
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t j = 0; j < 4; ++j)
                result.crossTalk[i * 4 + j] = table[i].v[j];
    if (!s.waveFile.empty() && !writeWaveFile(s.waveFile, caller)) {
        say(ctx, "Failed to create output trace file [%s]\n", s.waveFile.c_str());
        waveFailed = true;
    }

    const int count = caller.getNumBases();
    const char* sequence = caller.getSequence();
    if (sequence == nullptr) {
        say(ctx, "%s: error, no output sequence (len=%d)\n", ctx.program.c_str(), count);
        return {};
    }
    result.bgnR = caller.getBgnScnl();
    result.endR = caller.getEndScnl();
    std::string bases(sequence);
    result.first11 = bases.substr(0, 11);
    return bases;
}

} // namespace qcrun
