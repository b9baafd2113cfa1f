// SynthRows.h -- synthetic reads as the caller's input rows, for the caller and wrapper tests.
#pragma once

#include <qkcore/QRNQKWrap.h>
#include <qksynth/SynthTrace.h>

#include <cstdint>
#include <vector>

namespace qkcore::test {

/// A read with a flat baseline and a little noise, whose bases start at scan 400.
inline qksynth::SynthTrace cleanRead(std::uint64_t seed, int scans = 6000)
{
    qksynth::SynthParams p;
    p.scans = scans;
    p.firstBand = 400;
    p.noise = 5;
    p.baseline = 50;
    p.seed = seed;
    return qksynth::makeTrace(p);
}

/// The trace's rows; lane j of a row takes the trace's lane order[j] (the same lane without `order`).
inline std::vector<QRNDataRow> rowsOf(const qksynth::SynthTrace& t, const int order[4] = nullptr)
{
    static constexpr int kSame[4] = {0, 1, 2, 3};
    if (!order)
        order = kSame;
    std::vector<QRNDataRow> rows(t.observed.size());
    for (std::size_t r = 0; r < rows.size(); ++r)
        for (int j = 0; j < 4; ++j)
            rows[r].v[j] = static_cast<float>(t.observed[r][static_cast<std::size_t>(order[j])]);
    return rows;
}

} // namespace qkcore::test
