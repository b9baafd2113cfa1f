// Dat2Raw.cpp -- the scan records of a capture file as packets of a raw scan file.
#include <imgconv/Convert.h>

#include <sampleio/Sampleio.h>

#include <pktcodec/Pktcodec.h>

#include <os/ByteOrder.h>
#include <os/FileIo.h>
#include <os/UniqueFd.h>

#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>

namespace imgconv {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t kDescriptorBytes = 32;
constexpr std::size_t kScanHeaderBytes = 89; // descriptor and the scan record's own header
constexpr std::uint16_t kScanRecord = 14;
constexpr std::size_t kConvertFlagOffset = 77;

std::uint16_t u16At(std::span<const std::uint8_t> bytes, std::size_t at)
{
    return os::loadLE16(std::as_bytes(bytes), at);
}

// The records of the capture file as packets of the raw file: 0 done, -2 a packet not written,
// -3 or -4 a record not read whole, -5 a record too long, -6 cancelled.
int copyRecords(int dat, std::uint64_t length, Sampleio& raw, ConvertUi& ui)
{
    std::uint64_t position = 0;
    std::array<std::uint8_t, kScanHeaderBytes> header{};
    std::vector<std::uint8_t> data(kDatDataBytes);
    CPktcodec packet;
    const auto read = [&](std::span<std::uint8_t> into) {
        const os::IoResult r = os::preadAll(dat, std::as_writable_bytes(into), static_cast<off_t>(position));
        position += r.bytes;
        return r.ok() && r.bytes == into.size();
    };
    for (;;) {
        header.fill(0);
        std::fill(data.begin(), data.end(), 0);
        if (position + kScanHeaderBytes > length)
            return 0;
        if (!read(std::span(header).first(kDescriptorBytes)))
            return -3;
        const bool scan = u16At(header, CPktcodec::kTypeOffset) == kScanRecord;
        std::uint64_t body = u16At(header, CPktcodec::kLengthOffset);
        if (scan) {
            if (!read(std::span(header).subspan(kDescriptorBytes)))
                return -3;
            const std::uint64_t rest = kScanHeaderBytes - kDescriptorBytes;
            if (body < rest)
                return -3;
            body -= rest;
        }
        if (position + body > length)
            return 0;
        if (!scan) {
            // Other records are passed over.
            position += body;
            if (!ui.ShowProgress(position, length))
                return -6;
            continue;
        }
        if (body > kDatDataBytes) {
            ui.ShowMessage("A record of the .dat file is longer than a scan packet holds. Can't continue");
            return -5;
        }
        if (!read(std::span(data).first(static_cast<std::size_t>(body))))
            return -4;
        if (static_cast<std::int16_t>(u16At(header, kConvertFlagOffset)) > 0) {
            std::byte* out = packet.GetDataPacket();
            std::fill(out, out + CPktcodec::GetDataPacketSize(), std::byte{0});
            std::copy(header.begin(), header.end(), reinterpret_cast<std::uint8_t*>(out));
            std::copy(data.begin(), data.end(), reinterpret_cast<std::uint8_t*>(packet.Data()));
            if (!raw.WriteRawData(&packet)) {
                ui.ShowError(raw.GetError());
                return -2;
            }
        }
        if (!ui.ShowProgress(position, length))
            return -6;
    }
}

} // namespace

int Dat2Raw(const std::string& datPath, const std::string& rawPath, ConvertUi& ui)
{
    os::UniqueFd dat(::open(datPath.c_str(), O_RDONLY | O_CLOEXEC));
    struct stat info { };
    if (!dat || ::fstat(dat.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return -1;
    // The raw file is written under a temporary name beside it and takes its own name only when
    // whole: a capture that stops halfway leaves no part of a raw file, and an older one as it was.
    const fs::path target(rawPath);
    const fs::path temporary = target.parent_path() / ("." + target.filename().string() + ".part");
    Sampleio raw;
    if (!raw.OpenRawFile(temporary.c_str(), 1)) {
        ui.ShowError(raw.GetError());
        return -2;
    }
    int result = copyRecords(dat.get(), static_cast<std::uint64_t>(info.st_size), raw, ui);
    if (!raw.Close() && result == 0) {
        ui.ShowError(raw.GetError());
        result = -2;
    }
    std::error_code ec;
    if (result == 0) {
        fs::rename(temporary, target, ec);
        if (!ec)
            return 0;
        ui.ShowMessage("Can't create " + rawPath + ": " + ec.message());
        result = -2;
    }
    fs::remove(temporary, ec);
    return result;
}

} // namespace imgconv
