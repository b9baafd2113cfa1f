// Fuzz target: preprocessing, the stand-alone rate conversion and the whole base-calling run of
// arbitrary traces, currents and begin and end indexes, directly and through the wrapper's setters.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <span>

#include <os/ByteOrder.h>
#include <qkcore/QRNQKWrap.h>
#include <qkcore/Wvfm.h>
#include <vector>

// Input: rows (16 bits, at most kMaxRows), begin and end (signed 16 bits), option bits, data source and
// sample-rate mark (one byte each), then 16-bit samples and currents, repeated to fill the trace.
// A whole base-calling run costs time in proportion to the rows: a few hundred reach every branch
// the row count decides and keep the target at hundreds of inputs a second.
constexpr int kMaxRows = 200;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::span<const std::byte> in(reinterpret_cast<const std::byte*>(data), size);
    constexpr std::size_t kHeader = 9;
    if (size < kHeader + 2)
        return 0;
    const int rows = os::loadLE16(in, 0) % (kMaxRows + 1);
    const int bgn = static_cast<std::int16_t>(os::loadLE16(in, 2));
    const int end = static_cast<std::int16_t>(os::loadLE16(in, 4));
    qkcore::TestOptions opt;
    opt.bits = static_cast<std::uint32_t>(in[6]) & 0x7f;
    const auto ds = static_cast<qkcore::Wvfm::DATASRC>(static_cast<int>(in[7]) % 8);
    const auto rate = static_cast<qkcore::Wvfm::INTERPOLATE_BY>(static_cast<int>(in[8]) % 3);
    const std::span<const std::byte> values = in.subspan(kHeader);
    const std::size_t count = values.size() / 2;
    if (count == 0)
        return 0;
    qkcore::Wvfm w(rows, 4, "ACTG-", ds, qkcore::Wvfm::MAX_INTEGRAL);
    if (w.status() != qkcore::Wvfm::STS_INITD)
        return 0;
    std::size_t k = 0;
    auto next = [&] { return static_cast<std::int16_t>(os::loadLE16(values, 2 * (k++ % count))); };
    for (int r = 1; r <= rows; ++r) {
        for (int lane = 1; lane <= 4; ++lane)
            w.sc_la_set(r, lane, next());
        w.setCurr(r, static_cast<float>(next()) / 100.0f);
    }
    w.bgni(bgn);
    w.endi(end);
    w.smplRate(rate);
    qkcore::Wvfm raw = w;
    raw.rawRateCnvrt(opt);
    if (raw.ispec().action() != qkcore::ObsInpSpec::RC_NO_CHANGE)
        raw.resize();
    qkcore::TestOptions mutableOpt = opt;
    (void)w.preproc(mutableOpt);

    // The same trace through the wrapper, in a lane order the options pick.
    std::vector<qkcore::QRNDataRow> rowsIn(static_cast<std::size_t>(rows));
    std::vector<float> current(static_cast<std::size_t>(rows));
    k = 0;
    for (int r = 0; r < rows; ++r) {
        for (int lane = 0; lane < 4; ++lane)
            rowsIn[static_cast<std::size_t>(r)].v[lane] = next();
        current[static_cast<std::size_t>(r)] = static_cast<float>(next()) / 100.0f;
    }
    static const char* const orders[] = {"ACTG", "GATC", "acgt", "AAXT"};
    qkcore::QRNQKWrap wrap(static_cast<int>(in[7]) - 2, qkcore::QRNQKWrap::RAW);
    wrap.setTrace(rowsIn.data(), rows);
    wrap.setCurrent(current.data(), rows);
    wrap.setBgnEnd(bgn, end);
    wrap.setLaneOrder(orders[static_cast<int>(in[8]) % 4]);
    wrap.setTestOptions(opt);
    wrap.doSmplRateCnvrt();
    wrap.doBaseCalling();
    if (wrap.getNumBases() > 0) {
        (void)wrap.getSequence();
        (void)wrap.getQualVec();
        (void)wrap.getPeakPosn();
    }
    (void)wrap.getStatusMsg();
    return 0;
}
