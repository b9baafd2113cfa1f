// RawScanFile.h -- ZQRawScanFile, a file of scan packets as they arrived from the instrument.
#pragma once

#include <os/UniqueFd.h>

#include <sampleio/ErrorCode.h>

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <span>
#include <vector>

class CPktcodec;

namespace sampleio {

/// A raw scan file: packets stored back to back (H + D bytes each, as this library writes them)
/// or each padded to the full packet size (files of another origin), told apart on opening. The
/// 632-byte header this library appends (kind tag "ESD1", "File Type" 0) is not read as packets.
class ZQRawScanFile {
public:
    ZQRawScanFile() = default;
    ZQRawScanFile(const ZQRawScanFile&) = delete;
    ZQRawScanFile& operator=(const ZQRawScanFile&) = delete;

    /// Mode 0 opens for reading, 1 creates (truncating) for writing; another mode is error 108.
    [[nodiscard]] bool Open(const std::filesystem::path& path, int mode, CErrorCode& error);
    /// Closes; a file being written first gets `trailer` (its 632-byte header) appended.
    bool Close(std::span<const std::byte> trailer, CErrorCode& error);
    /// Pushes the packets written so far to the disk.
    [[nodiscard]] bool Sync(CErrorCode& error);
    bool IsOpen() const { return static_cast<bool>(m_fd); }
    bool IsWriting() const { return m_fd && m_writing; }

    /// Appends the packet's H + D bytes. A packet whose data count does not fit in a packet is
    /// error 115 and nothing is written.
    [[nodiscard]] bool WritePacket(const CPktcodec& packet, CErrorCode& error);

    /// Reads the next packet into `packet` (its buffer cleared first). At the end of the file,
    /// or when a packet is cut off by it, `eof` is set and the call succeeds. A packet whose
    /// data count exceeds the packet is error 115. With readData false the data are skipped.
    [[nodiscard]] bool ReadPacket(CPktcodec& packet, bool& eof, bool readData, CErrorCode& error);

    std::uint64_t ReadPosition() const { return m_position; }
    std::uint64_t FileLength() const { return m_length; }
    std::uint32_t PacketCount() const { return m_packets; }
    bool BackToBack() const { return m_backToBack; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    [[nodiscard]] bool readExact(std::byte* to, std::size_t n, CErrorCode& error);
    [[nodiscard]] bool writeAll(const std::byte* from, std::size_t n, CErrorCode& error);
    [[nodiscard]] bool skip(std::size_t n, CErrorCode& error);
    [[nodiscard]] bool rewind(CErrorCode& error);
    void fileError(int err, CErrorCode& error);

    os::UniqueFd m_fd;
    bool m_writing = false;
    bool m_backToBack = true;
    std::filesystem::path m_path;
    std::uint64_t m_length = 0;
    std::uint64_t m_packetBytes = 0; // the file less the library's own trailing header
    std::uint64_t m_remaining = 0;
    std::uint64_t m_position = 0;
    std::uint32_t m_packets = 0;
    // Reads go through one buffer of whole blocks, so a packet costs no system call of its own.
    std::vector<std::byte> m_buffer;
    std::uint64_t m_bufferAt = 0; // file offset of m_buffer[0]
    std::size_t m_bufferLength = 0; // bytes of m_buffer that hold file data
    std::uint64_t m_readAt = 0; // file offset of the next byte to read
};

/// The packet split into one array of currents and four channel arrays (16-bit values).
struct RawSplit {
    std::vector<std::uint16_t> storage;
    std::uint16_t* current = nullptr;
    std::uint16_t* channel[4] = {};
    int valuesPerChannel = 0;
    int firstChannel = 0;
    int packetChannels = 0;
    int channels = 0;
};

/// Splits a packet read from a raw file into `out` for a run of `capillaries` capillaries:
/// currents are the first values of the data, channel first + c takes the values k x packet
/// channels + c of the raw intensities. Error 115 when the packet's counts do not add up.
[[nodiscard]] bool SplitRawPacket(const CPktcodec& packet, int capillaries, RawSplit& out, CErrorCode& error);

} // namespace sampleio
