// IngestBench.cpp -- strokes per second from the simulated instrument's packets through capillary
// reading (as the scan task does it), the data-file task and the sample files of a run.
//
// The figure to beat is the instrument's own stroke rate: six strokes a second at its fastest
// scan rate. The data-file task waits 100 ms between the two records a full delay window gives,
// so with its waits it cannot pass 20 strokes a second; the zero clock shows the work alone.
#include <pelix/PelixTasks.h>

#include <capscan/Irsp.h>
#include <capscan/RawCapInfo.h>
#include <capscan/ZQCapReader.h>
#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <pktcodec/PacketHeader.h>
#include <pktcodec/ScanFields.h>
#include <scanlink/ScanMsg.h>
#include <siminstrument/ScanPacket.h>
#include <siminstrument/StrokeGenerator.h>
#include <testkit/TempRoot.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>
#include <unordered_map>
#include <vector>

namespace {

using Steady = std::chrono::steady_clock;
constexpr double kInstrumentStrokesPerSecond = 6.0;

struct Proc : ZQProc {
    Proc() : ZQProc(Tasks().LinksForProc()) { }
    using ZQProc::Handle;
};

long maxRssKb()
{
    rusage usage{};
    getrusage(RUSAGE_SELF, &usage);
    return usage.ru_maxrss;
}

// Strokes are made before the clock starts (making one costs more than ingesting it) and reused
// round a ring; each use gets its own packet number, as the sample files check the sequence.
constexpr int kRing = 32;

std::vector<std::vector<std::uint8_t>> makeRing()
{
    siminstrument::StrokeConfig config;
    config.setUniformIntensity(1500, 1200);
    siminstrument::StrokeGenerator strokesOf(config);
    std::vector<std::vector<std::uint8_t>> ring;
    for (int k = 0; k < kRing; ++k) {
        auto bytes = siminstrument::makeScanPacket(strokesOf.next());
        os::storeLE16(os::writableBytesOf(std::span(bytes)), CPktcodec::kCapsOffset, 96);
        ring.push_back(std::move(bytes));
    }
    return ring;
}

std::unique_ptr<IRSP_TYPE> packetOf(const std::vector<std::vector<std::uint8_t>>& ring, int k)
{
    std::unique_ptr<IRSP_TYPE> p = NewPacket();
    const auto& source = ring[static_cast<std::size_t>(k % kRing)];
    std::memcpy(p->bytes, source.data(), std::min(source.size(), sizeof p->bytes));
    auto bytes = os::writableBytesOf(std::span(p->bytes)).first(source.size());
    os::storeLE16(bytes, CPktcodec::kPacketNumberOffset, static_cast<std::uint16_t>(k));
    pktcodec::sealPacket(bytes);
    return p;
}

struct Result {
    double strokesPerSecond = 0;
    double p99Ms = 0;
    long rssQuarterKb = 0;
    long rssEndKb = 0;
    int statusTexts = 0;
    bool located = false;
};

Result run(int strokes, const std::filesystem::path& folder)
{
    Proc proc;
    proc.Init();
    QMSG ready(kMsgInstrumentReady);
    proc.Handle(ready);
    ACQU_PARM set;
    set.esdWanted = 1;
    set.length = static_cast<std::uint32_t>(strokes);
    std::strncpy(set.prefix, folder.c_str(), sizeof set.prefix - 1);
    QMSG open(kMsgDataSet, std::make_unique<SCAN_MSG>(kMsgDataSet, set));
    proc.Handle(open);
    QMSG drained;
    while (Tasks().scan.Queue()->Dequeue(drained, 0)) { }

    const auto ring = makeRing();
    ZQCapReader reader;
    const int installed[6] = {1, 1, 1, 1, 1, 1};
    std::unordered_map<const IRSP_TYPE*, Steady::time_point> received;
    std::vector<double> latencies;
    Result result;
    bool located = false;
    auto start = Steady::now();
    for (int k = 0; k < strokes; ++k) {
        std::unique_ptr<IRSP_TYPE> packet = packetOf(ring, k);
        auto at = Steady::now();
        // The scan task's part: decode the header once, locate once per run, then read every
        // stroke's intensities.
        auto record = std::make_unique<StrokeRecord>();
        record->header = pktcodec::decodeScanFields(os::bytesOf(packet->bytes));
        if (!located)
            located = reader.Initiate(*packet, record->header, installed, 1);
        reader.GetIntensity(*packet, record->header, record->info.intensity0, record->info.intensity1);
        received[packet.get()] = at;
        record->packet = std::move(packet);
        QMSG msg(kMsgDataRecord, std::move(record));
        proc.Handle(msg);
        QMSG shown;
        while (Tasks().multiCast.Queue()->Dequeue(shown, 0)) {
            if (shown.id == kMsgShowPacket) {
                const IRSP_TYPE* p = shown.Get<IRSP_TYPE>();
                if (auto it = received.find(p); it != received.end()) {
                    latencies.push_back(
                        std::chrono::duration<double, std::milli>(Steady::now() - it->second).count());
                    received.erase(it);
                }
            } else if (shown.id == kMsgStatusText) {
                ++result.statusTexts; // a failed write reports itself this way
            }
        }
        if (k == strokes / 4)
            result.rssQuarterKb = maxRssKb();
    }
    double seconds = std::chrono::duration<double>(Steady::now() - start).count();
    result.located = located;
    QMSG stop(kMsgStopRun);
    proc.Handle(stop);
    QMSG end(kMsgEndTask);
    proc.Handle(end);
    result.rssEndKb = maxRssKb();
    result.strokesPerSecond = strokes / seconds;
    std::sort(latencies.begin(), latencies.end());
    if (!latencies.empty())
        result.p99Ms = latencies[std::min(latencies.size() - 1, latencies.size() * 99 / 100)];
    proc.Release();
    return result;
}

void report(const char* what, int strokes, const Result& r)
{
    std::printf("%-28s %5d strokes  ours %8.1f strokes/s  instrument %3.1f strokes/s  ratio %7.1f  "
                "p99 receive to written %8.2f ms  max RSS %ld kB after a quarter, %ld kB at the end%s%s\n",
                what, strokes, r.strokesPerSecond, kInstrumentStrokesPerSecond,
                r.strokesPerSecond / kInstrumentStrokesPerSecond, r.p99Ms, r.rssQuarterKb, r.rssEndKb,
                r.statusTexts ? "  (writes failed)" : "", r.located ? "" : "  (capillaries not located)");
}

} // namespace

int main(int argc, char** argv)
{
    int strokes = 2000;
    for (int i = 1; i + 1 < argc; i += 2)
        if (!std::strcmp(argv[i], "--strokes"))
            strokes = std::max(20, std::atoi(argv[i + 1]));
    // The tasks trace every packet; the figures go to the standard output kept aside.
    std::fflush(stdout);
    int figures = ::dup(STDOUT_FILENO);
    int null = ::open("/dev/null", O_WRONLY);
    ::dup2(null, STDOUT_FILENO);
    ::close(null);
    testkit::TempRoot root;
    Tasks().multiCast.Init();
    Tasks().scan.InitScan();
    Tasks().watchDog.Init();
    Tasks().test.Init();
    Tasks().scl.Init();

    os::ScaledClock zero(1e-9);
    os::setClock(&zero);
    Result fast = run(strokes, root / "ZeroClock");
    os::setClock(nullptr);
    Result paced = run(strokes, root / "Paced");

    std::fflush(stdout);
    ::dup2(figures, STDOUT_FILENO);
    ::close(figures);
    std::printf("input: %d simulated strokes of raw pixels, 96 capillaries, sample files of a run\n",
                strokes);
    report("zero clock", strokes, fast);
    report("with the task's waits", strokes, paced);
    return 0;
}
