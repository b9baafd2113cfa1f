// SampleFileWriter.cpp -- ZQSampleFileWriter, one sample file being written.
#include "SampleFileWriter.h"

#include "Checksum.h"

#include <sampleio/SampleFileFormat.h>

#include <os/UniqueFd.h>

#include <cerrno>
#include <cstring>
#include <span>
#include <fcntl.h>
#include <unistd.h>

namespace sampleio {

// Takes one sample file from empty to finished. Create empties the file and, when asked, attaches
// a shared scan buffer that the line calls then go through; without one, AppendDirect opens,
// writes and closes the file on each call. Both ways work on the same running checksum,
// m_checksum, which Finish completes before it appends the closing headers. Create has to succeed
// first, and Finish ends the writing until the next Create.
bool CreateEmptyFile(const std::filesystem::path& path, CFileException& error)
{
    const os::UniqueFd fd(::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644));
    if (!fd)
        error = CFileException::fromErrno(errno, path.string());
    return static_cast<bool>(fd);
}

// On failure the writer stays closed and without a buffer, so later appends return false. The
// public header and extendedHeader are left as they are.
bool ZQSampleFileWriter::Create(const std::filesystem::path& path, bool withBuffer, std::size_t records,
                                CErrorCode& error)
{
    m_path = path;
    m_checksum = 0;
    m_open = false;
    m_buffer.reset();
    if (withBuffer) {
        // The buffer is attached first: a second writer of the same file must not empty it.
        m_buffer = std::make_unique<ZQSharedScanBuffer>(records, kScanLineSize);
        if (!m_buffer->AttachWriter(path, &m_checksum, error)) {
            m_buffer.reset();
            return false;
        }
    }
    CFileException fe;
    if (!CreateEmptyFile(path, fe)) {
        error.SetError(&fe);
        m_buffer.reset();
        return false;
    }
    if (m_buffer) {
        // Room for the closing headers from the start, before the disk can fill.
        AppendFile out;
        if (out.open(path, fe))
            out.keepRoom(m_buffer->TailRoom());
    }
    m_open = true;
    return true;
}

bool ZQSampleFileWriter::AppendLine(std::span<const std::byte> line, CErrorCode& error)
{
    return m_open && m_buffer && m_buffer->Append(line, error);
}

bool ZQSampleFileWriter::MakeRoom(CErrorCode& error)
{
    return m_open && m_buffer && m_buffer->MakeRoom(error);
}

bool ZQSampleFileWriter::AppendDirect(std::span<const std::byte> lines, CErrorCode& error)
{
    if (!m_open)
        return false;
    CFileException fe;
    AppendFile out;
    if (!out.open(m_path, fe) || !out.write(lines, fe) || !out.close(fe)) {
        error.SetError(&fe);
        return false;
    }
    // Folded in only after write and close have succeeded, so the lines of a failed call do not
    // count.
    FoldChecksum(m_checksum, lines);
    return true;
}

// No value means closed or unbuffered, which a caller can tell apart from a file of zero lines.
std::optional<std::uint64_t> ZQSampleFileWriter::LinesInFile() const
{
    if (!m_open || !m_buffer)
        return std::nullopt;
    return m_buffer->LinesInFile();
}

bool ZQSampleFileWriter::CutBack(std::uint64_t lines, CErrorCode& error)
{
    return m_open && m_buffer && m_buffer->CutBack(lines, error);
}

// Having nothing to flush counts as success, while the append calls fail on a closed writer.
bool ZQSampleFileWriter::Flush(CErrorCode& error)
{
    return !m_open || !m_buffer || m_buffer->Flush(error);
}

bool ZQSampleFileWriter::Finish(std::uint32_t stopTime, CErrorCode& error)
{
    if (!m_open)
        return true;
    // Cleared before the work, so a second call returns true and cannot append the headers twice,
    // even after a failure below.
    m_open = false;
    bool ok = true;
    std::vector<std::byte> tail;
    if (m_buffer) {
        // A header mapping that cannot be read leaves the file without extended header; the
        // lines and the standard header are still written.
        ok = m_buffer->Detach(error, true);
        header.numLines = static_cast<std::int32_t>(m_buffer->LinesInFile());
        header.extHeaderOffset = m_buffer->HeaderBytes() + static_cast<std::uint32_t>(capfile::kSize);
        header.extHeaderLength = m_buffer->HeaderEnd();
        m_buffer.reset();
    } else if (!extendedHeader.empty()) {
        // The offset counts back from the file's end and the length leaves out the padding: 10
        // bytes are padded to (10 + 3) / 4 * 4 = 12, giving length 10 and offset 12 + kSize.
        const std::size_t padded = (extendedHeader.size() + 3) / 4 * 4;
        const auto bytes = std::as_bytes(std::span(extendedHeader));
        tail.assign(bytes.begin(), bytes.end());
        tail.resize(padded, std::byte{0});
        FoldChecksum(m_checksum, tail);
        header.extHeaderLength = static_cast<std::uint32_t>(extendedHeader.size());
        header.extHeaderOffset = static_cast<std::uint32_t>(padded + capfile::kSize);
    } else {
        header.extHeaderLength = 0;
        header.extHeaderOffset = static_cast<std::uint32_t>(capfile::kSize);
    }
    std::memcpy(header.magic, "ESD1", 4);
    if (stopTime)
        header.runStopTime = stopTime;
    // The checksum covers the header only up to its checksum field, so the header is encoded
    // twice: once to be summed, once with the result in it.
    header.checksum = 0;
    const auto encoded = header.Encode();
    const auto first = std::as_bytes(std::span(encoded)).first(capfile::kChecksum);
    FoldChecksum(m_checksum, first);
    header.checksum = m_checksum;
    const auto final = header.Encode();
    const std::size_t at = tail.size();
    tail.resize(at + capfile::kSize);
    std::memcpy(tail.data() + at, final.data(), capfile::kSize);

    CFileException fe;
    AppendFile out;
    if (!out.open(m_path, fe) || !out.write(tail, fe) || !out.close(fe)) {
        error.SetError(&fe);
        return false;
    }
    return ok;
}

} // namespace sampleio
