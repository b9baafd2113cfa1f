// IntakeBench.cpp -- how long the run document takes for one scan packet (reading the new scans of
// every capillary and handing them to the brick display) while a writer process records the run at
// the instrument's stroke rate. Printed beside the packet period, which the intake has to stay under.
#include <tavikcore/RunFileSet.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/BrickDisplayView.h>
#include <tavikcore/TaskViewPage.h>
#include <tavikcore/TavikViews.h>

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <sampleio/Sampleio.h>
#include <testkit/TempRoot.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <string>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

constexpr int kPeriodMs = 333; // a 3 Hz scan, the faster of the instrument's two rates

// The packet depends on nothing but its arguments. The writer process and the measuring process
// each build packet n for themselves, so only the number n has to cross the pipe.
CPktcodec scanPacket(int caps, int n)
{
    CPktcodec pkt;
    std::byte* p = pkt.GetDataPacket();
    auto put16 = [p](std::size_t off, std::uint16_t v) {
        os::storeLE16(std::span<std::byte>(p + off, 2), 0, v);
    };
    put16(0, 0x1124);
    put16(2, 0x2357);
    put16(24, CPktcodec::kScanDataType);
    // For 96 capillaries this is 57 + 192 + 768 = 1017, for 384 it is 3321.
    put16(30, std::uint16_t(57 + 192 + 2 * caps * 4));
    put16(60, std::uint16_t(n));
    p[74] = std::byte{'F'};
    put16(76, std::uint16_t(caps));
    put16(78, 1);
    p[80] = std::byte{4};
    p[81] = std::byte{4};
    p[82] = std::byte{1};
    for (int c = 0; c < caps; ++c)
        for (int k = 0; k < 4; ++k)
            pkt.SetRawIntensity(std::size_t(4 * c + k), std::uint16_t((c * 31 + n * 7 + k * 101) % 4000));
    return pkt;
}

// The writer's file prefixes and the document's file stems both come from here; they have to agree
// for the document to find the recorded files.
std::string stem(int c)
{
    char text[16];
    std::snprintf(text, sizeof text, "C%d", c);
    return text;
}

// Takes the place of the windows, so the measured time holds no drawing. The constructor registers
// the object's own address, which is why copying is deleted.
class NullViews : public CTavikViews, public CNoBrickDisplay, public CNoTaskViewPage {
public:
    NullViews()
    {
        SetBrickDisplay(this);
        SetTaskView(this);
    }
    NullViews(const NullViews&) = delete;
    NullViews& operator=(const NullViews&) = delete;
    CRunParameters run;
    CSleepParameters sleep;
    const CRunParameters& GetRunParameters() override { return run; }
    const CSleepParameters& GetSleepParameters() override { return sleep; }
    int GetInjectionTask() override { return -1; }
    std::size_t sink = 0;
    void AddBrickScanData(std::span<const std::uint32_t> v, std::span<const std::uint32_t>) override
    {
        // Reads one delivered value; the span must not be empty, since size() - 1 would wrap.
        sink += v[v.size() - 1];
    }
};

// Body of the forked child. It leaves through _exit on every path, so the objects inherited from
// the parent, the temporary root among them, are not destroyed a second time. The exit codes 2 to
// 5 tell which step failed.
[[noreturn]] void writer(const std::string& folder, CInstrumentType type, int caps, int packets, int tell)
{
    Sampleio::SetInstrumentType(type);
    Sampleio w;
    for (int c = 0; c < caps; ++c)
        w.SetCapFilePrefix(c, stem(c).c_str());
    std::vector<ZQCapFileInfo> headers(std::size_t(caps) + 1);
    for (auto& h : headers)
        h.numCapillaries = std::uint16_t(caps);
    if (!w.Open(folder.c_str(), 1, 0, 1, headers.data()))
        _exit(2);
    auto next = std::chrono::steady_clock::now();
    for (int n = 1; n <= packets; ++n) {
        CPktcodec pkt = scanPacket(caps, n);
        if (w.Write(pkt, 1) != 1)
            _exit(3);
        // Must come before the number is sent: the parent starts reading the scan files as soon as
        // it receives n.
        w.Flush();
        if (::write(tell, &n, sizeof n) != sizeof n)
            _exit(4);
        // The deadline advances from the previous deadline, not from the current time, so time
        // spent writing does not add up: after 20 ms of work the sleep lasts about 313 ms.
        next += std::chrono::milliseconds(kPeriodMs);
        std::this_thread::sleep_until(next);
    }
    // Any number below 1 ends the parent's loop.
    const int done = -1;
    if (::write(tell, &done, sizeof done) != sizeof done)
        _exit(5);
    w.Close();
    _exit(0);
}

// Returns -2 on a failed or short read, which includes a child that died before sending its end
// mark. That end of file only arrives because the parent closes its own copy of the write end.
int readInt(int fd)
{
    int v = 0;
    const os::IoResult r = os::readAll(fd, std::as_writable_bytes(std::span(&v, 1)));
    return r.ok() && r.bytes == sizeof v ? v : -2;
}

void measure(const char* label, CInstrumentType type, int caps, int packets)
{
    testkit::TempRoot root;
    const std::string folder = (root / "Run").string();
    Sampleio::SetInstrumentType(type);
    NullViews views;
    CTavikDoc::SetViews(&views);
    // Static, so it would otherwise carry over from the preceding measurement.
    CTavikDoc::ms_nUsableCapillaries = -1;
    int told[2];
    if (::pipe(told) != 0)
        return;
    const pid_t child = ::fork();
    if (child == 0) {
        ::close(told[0]);
        writer(folder, type, caps, packets, told[1]);
    }
    ::close(told[1]);
    std::vector<double> ms;
    {
        // The inner scope destroys the document while the views it was given still exist and are
        // registered.
        CTavikDoc doc;
        doc.m_nCapillaries = caps;
        doc.InitRunHeaders();
        for (int c = 0; c < caps; ++c)
            doc.GetRunFileSet()->SetFileStem(c, stem(c));
        doc.m_csRunFolder = folder;
        doc.m_bWaitingForFirstScan = TRUE;
        doc.SetAcquiring(TRUE, TRUE);
        for (int n = readInt(told[0]); n > 0; n = readInt(told[0])) {
            // Built before the clock starts, so that only OnScanData is timed.
            const CPktcodec pkt = scanPacket(caps, n);
            const auto t0 = std::chrono::steady_clock::now();
            const BOOL ok = doc.OnScanData(pkt);
            const auto t1 = std::chrono::steady_clock::now();
            if (!ok) {
                std::printf("%s: intake stopped at packet %d\n", label, n);
                break;
            }
            ms.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
        }
        doc.CloseRunFiles(nullptr);
    }
    ::close(told[0]);
    // The read end is closed before the wait, so after an early stop a child that is still
    // recording fails on its next write to the pipe and the wait ends soon.
    int status = 0;
    ::waitpid(child, &status, 0);
    CTavikDoc::SetViews(nullptr);
    if (ms.empty() || !WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::printf("%s: writer failed (status %d)\n", label, status);
        return;
    }
    std::sort(ms.begin(), ms.end());
    // With the default 60 samples the index is 59, the slowest packet; with 200 it is 198.
    const double p99 = ms[std::min(ms.size() - 1, std::size_t(double(ms.size()) * 0.99))];
    const double median = ms[ms.size() / 2];
    std::printf("%-16s packets %4zu  intake p99 %8.3f ms  median %8.3f ms  | packet period %d ms\n", label,
                ms.size(), p99, median, kPeriodMs);
}

} // namespace

int main(int argc, char** argv)
{
    // Text that is not a number becomes 0 and is raised to 1. The default of 60 packets takes
    // about 20 seconds per measurement.
    const int packets = argc > 1 ? std::max(1, std::atoi(argv[1])) : 60;
    measure("96 capillaries", kInstrument96, 96, packets);
    measure("384 capillaries", kInstrument384, 384, packets);
    return 0;
}
