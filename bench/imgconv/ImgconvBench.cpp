// ImgconvBench.cpp -- MB/s converting a generated raw scan file into the six gel images, beside
// cp copying the same file in the same run, and the converter's peak memory at one and four times
// the input (it streams rows, so the figure should stay flat). The converter makes its images
// durable before it answers, so the copy is synced to disk too: both pay for the same durability.
#include <imgconv/Convert.h>

#include <sampleio/Sampleio.h>

#include <pktcodec/Pktcodec.h>

#include <os/ByteOrder.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

using Clock = std::chrono::steady_clock;

struct QuietUi : imgconv::ConvertUi {
    int ShowProgress(std::uint64_t, std::uint64_t) override { return 1; }
    void ShowMessage(const std::string& text) override { last = text; }
    void ShowError(const CErrorCode& error) override { last = error.ComposeText(); }
    std::string last;
};

// Forward packets of two channels, 960 scans each, as a four-channel run records them.
void writeRaw(const fs::path& path, int packets)
{
    constexpr int kScans = 960;
    Sampleio raw;
    if (!raw.OpenRawFile(path.string().c_str(), 1)) {
        std::fprintf(stderr, "cannot create %s\n", path.c_str());
        std::exit(1);
    }
    CPktcodec p;
    std::byte* b = p.GetDataPacket();
    const auto span = std::span(b, CPktcodec::GetDataPacketSize());
    os::storeLE16(span, CPktcodec::kTypeOffset, CPktcodec::kScanDataType);
    os::storeLE16(span, CPktcodec::kLengthOffset,
                  static_cast<std::uint16_t>(CPktcodec::kRawHeaderLength + 4 * kScans));
    b[CPktcodec::kMethodOffset] = std::byte{1};
    b[CPktcodec::kChannelsOffset] = std::byte{4};
    b[CPktcodec::kPacketChannelsOffset] = std::byte{2};
    for (int n = 0; n < packets; ++n) {
        b[CPktcodec::kDirectionOffset] = static_cast<std::byte>(n % 2 ? 'R' : 'F');
        for (std::size_t k = 0; k < 2 * kScans; ++k)
            p.SetRawIntensity(k, static_cast<std::uint16_t>((k * 7 + static_cast<std::size_t>(n)) & 0xFFFF));
        if (!raw.WriteRawData(&p)) {
            std::fprintf(stderr, "cannot write %s\n", path.c_str());
            std::exit(1);
        }
    }
    raw.Close();
}

double seconds(Clock::time_point since)
{
    return std::chrono::duration<double>(Clock::now() - since).count();
}

// Peak resident memory of a child process that converts `raw`, in MiB.
double peakMiB(const fs::path& raw)
{
    const pid_t child = ::fork();
    if (child == 0) {
        QuietUi ui;
        ::_exit(imgconv::ConvertRawFile(raw.string(), ui) ? 0 : 1);
    }
    int status = 0;
    struct rusage usage { };
    if (child < 0 || ::wait4(child, &status, 0, &usage) != child || !WIFEXITED(status) ||
        WEXITSTATUS(status) != 0)
        return -1;
    return static_cast<double>(usage.ru_maxrss) / 1024.0;
}

} // namespace

int main()
{
    const fs::path dir = fs::temp_directory_path() / ("bench-imgconv-" + std::to_string(::getpid()));
    fs::create_directories(dir);
    const fs::path raw = dir / "run.raw";
    constexpr int kPackets = 20000;
    writeRaw(raw, kPackets);
    const double mb = static_cast<double>(fs::file_size(raw)) / 1e6;
    std::printf("input: %d generated packets of 2 x 960 scans, %.1f MB\n", kPackets, mb);

    auto t0 = Clock::now();
    const std::string copy = "'" + (dir / "copy.raw").string() + "'";
    const std::string cp =
        "cp '" + raw.string() + "' " + copy + " && sync " + copy + " '" + dir.string() + "'";
    if (std::system(cp.c_str()) != 0)
        return 1;
    const double cpSeconds = seconds(t0);

    t0 = Clock::now();
    QuietUi ui;
    if (!imgconv::ConvertRawFile(raw.string(), ui)) {
        std::fprintf(stderr, "conversion failed: %s\n", ui.last.c_str());
        return 1;
    }
    const double ours = seconds(t0);
    std::printf("%-28s ours %8.1f MB/s   cp+sync %8.1f MB/s   ratio cp/ours %5.2f (goal: within 3; %s)\n",
                "raw file to six gel images", mb / ours, mb / cpSeconds, ours / cpSeconds,
                ours / cpSeconds <= 3.0 ? "met" : "not met");

    // Peak memory at one and four times the input (the file format holds at most 65535 packets).
    const fs::path small = dir / "small" / "run.raw";
    const fs::path large = dir / "large" / "run.raw";
    fs::create_directories(small.parent_path());
    fs::create_directories(large.parent_path());
    writeRaw(small, 15000);
    writeRaw(large, 60000);
    std::printf("%-28s 1x (15000 packets) %7.1f MiB   4x (60000 packets) %7.1f MiB\n", "peak resident memory",
                peakMiB(small), peakMiB(large));
    std::error_code ec;
    fs::remove_all(dir, ec);
    return 0;
}
