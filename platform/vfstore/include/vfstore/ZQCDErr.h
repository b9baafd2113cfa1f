// ZQCDErr.h -- the capillary-detection error files of a run.
#pragma once

#include <vfstore/VfstoreFile.h>

#include <array>
#include <cstdint>
#include <span>

/// "CapErr.txt" in the data set's folder: per packet its number, the detection error word (offset
/// 64), then the capillaries (1 to 96) whose found flag is 0, tab-separated; the flags are only in
/// packets of one value pair per capillary (type byte 0), so other packets list none.
/// "TotalErr.txt", written whole at Close: per capillary its number and the count of packets it
/// was missed in.
class ZQCDErr {
public:
    /// Creates "<name>/CapErr.txt" (the folder when missing). Every mode creates; the argument is
    /// the callers'. Nonzero on success.
    int Open(const char* name, int mode);
    /// One line for the packet; a packet shorter than its scan header is refused (EINVAL).
    int Write(std::span<const std::byte> packet);
    /// Closes CapErr.txt and writes TotalErr.txt beside it. Nonzero when both went well.
    int Close();
    bool IsOpen() const { return m_file.IsOpen(); }
    int GetError() const { return m_file.Error(); }
    const std::filesystem::path& Path() const { return m_file.Path(); }
    /// Packets each capillary (index 0 for capillary 1) was missed in since Open.
    const std::array<std::uint32_t, 96>& Missed() const { return m_missed; }

private:
    vfstore::VfstoreFile m_file;
    std::array<std::uint32_t, 96> m_missed{};
};
