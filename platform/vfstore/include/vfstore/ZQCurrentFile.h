// ZQCurrentFile.h -- the currents of a run, one text line per packet.
#pragma once

#include <vfstore/VfstoreFile.h>

#include <span>

/// "current.txt" in the data set's folder: per packet its number (the scan header's packet
/// number), then the 96 capillary currents in microamperes, capillary 1 first, tab-separated.
class ZQCurrentFile {
public:
    /// Creates "<name>/current.txt", making the folder when missing. Nonzero on success.
    int Open(const char* name);
    /// One line for the packet. A packet too short to hold the currents (or the bytes its header
    /// counts) is refused with EINVAL and writes nothing. Nonzero on success.
    int Write(std::span<const std::byte> packet);
    int Close() { return m_file.Close(); }
    bool IsOpen() const { return m_file.IsOpen(); }
    int GetError() const { return m_file.Error(); }
    const std::filesystem::path& Path() const { return m_file.Path(); }

private:
    vfstore::VfstoreFile m_file;
};
