// ZQDatFile.h -- a run's raw packet file: every instrument packet kept whole, one after another.
#pragma once

#include <vfstore/VfstoreFile.h>

#include <cstdint>
#include <span>

/// The raw file of a data set. Each Write appends the packet as it came from the instrument (its
/// 24-byte header and the xcnt body bytes the header counts), so the file reads back packet by packet
/// from the header's count alone.
class ZQDatFile {
public:
    /// Access words of the callers; the file is opened for writing whichever is given.
    static constexpr std::uint32_t kAccessWrite = 0x40000000;
    static constexpr std::uint32_t kAccessRead = 0x80000000;

    /// Mode 1: "cap.dat" inside the data set's folder `name` (created when missing); any other mode:
    /// `name` followed by ".dat". An existing file is replaced by the new run. Nonzero on success;
    /// otherwise GetError() holds the errno value.
    int Open(const char* name, int mode, std::uint32_t access);
    /// Appends the whole packet. A packet shorter than its header or than the bytes its header
    /// counts is refused (EINVAL) and nothing is written. Nonzero on success.
    int Write(std::span<const std::byte> packet);
    /// Nonzero when the file closed cleanly.
    int Close() { return m_file.Close(); }
    bool IsOpen() const { return m_file.IsOpen(); }
    int GetError() const { return m_file.Error(); }
    const std::filesystem::path& Path() const { return m_file.Path(); }

private:
    vfstore::VfstoreFile m_file;
};
