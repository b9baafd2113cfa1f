// RawScanFile.cpp -- ZQRawScanFile, a file of scan packets as they arrived from the instrument.
#include "RawScanFile.h"

#include <sampleio/PacketDetails.h>

#include <os/FileIo.h>
#include <pktcodec/Pktcodec.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace sampleio {

namespace {
constexpr std::size_t kHeaderLength = CPktcodec::kDataOffset; // H: packet start to its data
constexpr std::size_t kTrailerSize = 632;
constexpr std::size_t kTrailerMagic = 450;
constexpr std::size_t kTrailerFileType = 624;

} // namespace

void ZQRawScanFile::fileError(int err, CErrorCode& error)
{
    const CFileException fe = CFileException::fromErrno(err, m_path.string());
    error.SetError(&fe);
}

bool ZQRawScanFile::readExact(std::byte* to, std::size_t n, CErrorCode& error)
{
    constexpr std::size_t kBufferBytes = 256 * 1024;
    while (n > 0) {
        if (m_readAt < m_bufferAt || m_readAt >= m_bufferAt + m_bufferLength) {
            // No larger than what is left of the file: a short file does not pay for a block it
            // cannot fill.
            const std::uint64_t left = m_length > m_readAt ? m_length - m_readAt : 0;
            const auto want = static_cast<std::size_t>(
                std::min<std::uint64_t>(kBufferBytes, std::max<std::uint64_t>(left, n)));
            if (m_buffer.size() < want)
                m_buffer.resize(want);
            const os::IoResult r =
                os::preadAll(m_fd.get(), std::span(m_buffer).first(want), static_cast<off_t>(m_readAt));
            m_bufferAt = m_readAt;
            m_bufferLength = r.ok() ? r.bytes : 0;
            // Callers ask only for bytes the file's length promised: an early end is an error here.
            if (!r.ok() || r.bytes == 0) {
                fileError(!r.ok() ? r.error : EIO, error);
                return false;
            }
        }
        const std::size_t from = static_cast<std::size_t>(m_readAt - m_bufferAt);
        const std::size_t take = std::min(n, m_bufferLength - from);
        std::memcpy(to, m_buffer.data() + from, take);
        to += take;
        n -= take;
        m_readAt += take;
    }
    return true;
}

bool ZQRawScanFile::writeAll(const std::byte* from, std::size_t n, CErrorCode& error)
{
    const off_t before = ::lseek(m_fd.get(), 0, SEEK_CUR);
    const os::IoResult r = os::writeAll(m_fd.get(), std::span(from, n));
    if (r.ok())
        return true;
    fileError(r.error, error);
    // A torn packet would be read as one; the file keeps only whole packets (and a whole header).
    if (r.bytes > 0 && before >= 0 && ::ftruncate(m_fd.get(), before) == 0)
        (void)::lseek(m_fd.get(), before, SEEK_SET);
    return false;
}

bool ZQRawScanFile::skip(std::size_t n, CErrorCode&)
{
    m_readAt += n;
    return true;
}

bool ZQRawScanFile::rewind(CErrorCode&)
{
    m_readAt = 0;
    m_position = 0;
    m_remaining = m_packetBytes;
    m_packets = 0;
    return true;
}

bool ZQRawScanFile::Open(const std::filesystem::path& path, int mode, CErrorCode& error)
{
    if (mode != 0 && mode != 1) {
        error.SetError(kErrArgumentsOutOfRange, path.string().c_str());
        return false;
    }
    m_fd.reset();
    m_path = path;
    m_writing = mode == 1;
    m_backToBack = true;
    m_length = m_remaining = m_position = m_packetBytes = 0;
    m_packets = 0;
    m_bufferAt = m_readAt = 0;
    m_bufferLength = 0;
    m_fd.reset(m_writing ? ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644)
                         : ::open(path.c_str(), O_RDONLY | O_CLOEXEC));
    if (!m_fd) {
        fileError(errno, error);
        return false;
    }
    if (m_writing)
        return true;

    struct stat st { };
    if (::fstat(m_fd.get(), &st) != 0) {
        fileError(errno, error);
        return false;
    }
    m_length = m_remaining = static_cast<std::uint64_t>(st.st_size);
    // A file written by this library ends with its 632-byte header; those bytes are no packets.
    m_packetBytes = m_length;
    if (m_length >= kTrailerSize) {
        std::byte tail[kTrailerSize];
        if (os::preadAll(m_fd.get(), tail, static_cast<off_t>(m_length - kTrailerSize)).bytes ==
                kTrailerSize &&
            std::memcmp(tail + kTrailerMagic, "ESD1", 4) == 0 && tail[kTrailerFileType] == std::byte{0})
            m_packetBytes = m_length - kTrailerSize;
    }
    m_remaining = m_packetBytes;

    // Tell back-to-back from padded: read the first packet, then the header of the second as if
    // the packets were back to back, and compare the two headers.
    CPktcodec first, second;
    bool eof = false;
    if (!ReadPacket(first, eof, true, error))
        return false;
    if (!eof && m_remaining >= kHeaderLength)
        if (!readExact(second.GetDataPacket(), kHeaderLength, error))
            return false;
    std::size_t equal = 0;
    for (std::size_t i = 0; i < kHeaderLength; ++i)
        equal += first.GetDataPacket()[i] == second.GetDataPacket()[i];
    m_backToBack = first.NumOfCaps() == second.NumOfCaps() &&
                   first.NumOfChannels() == second.NumOfChannels() && 2 * equal >= kHeaderLength;
    return rewind(error);
}

bool ZQRawScanFile::Close(std::span<const std::byte> trailer, CErrorCode& error)
{
    if (!m_fd)
        return true;
    bool ok = true;
    if (m_writing && !trailer.empty()) {
        ok = writeAll(trailer.data(), trailer.size(), error);
    }
    if (const int err = m_fd.close(); err != 0 && ok) {
        fileError(err, error);
        ok = false;
    }
    m_writing = false;
    return ok;
}

bool ZQRawScanFile::Sync(CErrorCode& error)
{
    if (m_fd && m_writing && ::fsync(m_fd.get()) != 0) {
        fileError(errno, error);
        return false;
    }
    return true;
}

bool ZQRawScanFile::WritePacket(const CPktcodec& packet, CErrorCode& error)
{
    if (!m_fd || !m_writing) {
        error.SetError(kErrWrongOpenFunction, m_path.string().c_str());
        return false;
    }
    if (!packet.IsDataCountValid()) {
        error.SetError(kErrBadPacketByteCount, m_path.string().c_str());
        return false;
    }
    const std::size_t bytes = kHeaderLength + packet.NumOfData();
    // A packet goes in only when the closing header still fits behind it, so a run cut short by
    // a full disk keeps a raw file that opens.
    const off_t at = ::lseek(m_fd.get(), 0, SEEK_CUR);
    if (at >= 0 &&
        ::fallocate(m_fd.get(), FALLOC_FL_KEEP_SIZE, at, static_cast<off_t>(bytes + kTrailerSize)) != 0 &&
        errno == ENOSPC) {
        fileError(ENOSPC, error);
        return false;
    }
    if (!writeAll(packet.GetDataPacket(), bytes, error))
        return false;
    ++m_packets;
    return true;
}

bool ZQRawScanFile::ReadPacket(CPktcodec& packet, bool& eof, bool readData, CErrorCode& error)
{
    eof = false;
    std::byte* const bytes = packet.GetDataPacket();
    constexpr std::size_t kSize = CPktcodec::kPacketSize;
    // The buffer ends cleared behind what was read; clearing only that part keeps a packet's cost
    // to its own bytes.
    const auto clearFrom = [bytes](std::size_t at) { std::memset(bytes + at, 0, kSize - at); };
    if (!m_fd || m_writing) {
        clearFrom(0);
        error.SetError(kErrWrongOpenFunction, m_path.string().c_str());
        return false;
    }
    if (m_remaining < kHeaderLength) {
        clearFrom(0);
        eof = true;
        return true;
    }
    if (!readExact(bytes, kHeaderLength, error)) {
        clearFrom(0);
        return false;
    }
    m_remaining -= kHeaderLength;
    m_position += kHeaderLength;
    // The count comes from the file: it must fit in a packet before anything is read into it.
    if (!packet.IsDataCountValid()) {
        clearFrom(kHeaderLength);
        error.SetError(kErrBadPacketByteCount, m_path.string().c_str());
        return false;
    }
    const std::size_t data = packet.NumOfData();
    if (m_remaining < data) {
        clearFrom(kHeaderLength);
        eof = true;
        return true;
    }
    if (readData ? !readExact(packet.Data(), data, error) : !skip(data, error)) {
        clearFrom(kHeaderLength);
        return false;
    }
    clearFrom(readData ? kHeaderLength + data : kHeaderLength);
    m_remaining -= data;
    m_position += data;
    if (!m_backToBack) {
        const std::size_t pad = std::min<std::uint64_t>(kSize - kHeaderLength - data, m_remaining);
        if (!skip(pad, error))
            return false;
        m_remaining -= pad;
        m_position += pad;
    }
    ++m_packets;
    return true;
}

bool SplitRawPacket(const CPktcodec& packet, int capillaries, RawSplit& out, CErrorCode& error)
{
    CPacketDetails d;
    if (!d.Get(packet)) {
        error.SetError(kErrBadPacketByteCount);
        return false;
    }
    // values per channel x 20 bytes, cut into five arrays of 2 x values 16-bit values each.
    const std::size_t per = 2u * d.valuesPerChannel;
    out.storage.assign(5 * per, 0);
    out.current = out.storage.data();
    for (int c = 0; c < 4; ++c)
        out.channel[c] = out.storage.data() + (c + 1) * per;
    // The currents are one per capillary; the array has room for as many as the packet has
    // values, and a packet with fewer values than capillaries fills only what fits.
    const std::size_t currents = std::min<std::size_t>(static_cast<std::size_t>(std::max(capillaries, 0)),
                                                       std::min<std::size_t>(per, CPktcodec::kCurrentCount));
    for (std::size_t k = 0; k < currents; ++k)
        out.current[k] = packet.DataValue(k);
    for (int c = 0; c < d.packetChannels; ++c)
        for (std::size_t k = 0; k < d.valuesPerChannel; ++k)
            out.channel[d.firstChannel + c][k] = packet.RawIntensity(k * d.packetChannels + c);
    out.valuesPerChannel = d.valuesPerChannel;
    out.firstChannel = d.firstChannel;
    out.packetChannels = d.packetChannels;
    out.channels = d.channels;
    return true;
}

} // namespace sampleio
