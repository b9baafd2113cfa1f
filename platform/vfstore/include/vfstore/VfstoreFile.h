// VfstoreFile.h -- the file under each of the data set's files: created in its folder, appended to.
#pragma once

#include <os/UniqueFd.h>

#include <filesystem>
#include <span>
#include <string_view>

namespace vfstore {

/// The whole packet's length (the 24-byte header and the xcnt bytes it counts), or 0 when the
/// bytes given are fewer than that.
std::size_t WholePacketLength(std::span<const std::byte> packet);

/// The data name as a path on this machine (a stored name may be Windows-style); empty for none.
std::filesystem::path DataPath(const char* name);

/// One file a data set writes as it goes. Every write goes straight to the file, so a run cut short
/// keeps each packet written before the cut.
class VfstoreFile {
public:
    /// Creates (or empties) the file, making its folder when missing. Nonzero on success.
    int Create(std::filesystem::path path);
    int Append(std::span<const std::byte> bytes);
    int Append(std::string_view text);
    /// Nonzero when the file closed without error (or was not open).
    int Close();
    bool IsOpen() const { return static_cast<bool>(m_fd); }
    /// errno value of the last failure, 0 when none.
    int Error() const { return m_error; }
    void SetError(int error) { m_error = error; }
    const std::filesystem::path& Path() const { return m_path; }

private:
    os::UniqueFd m_fd;
    std::filesystem::path m_path;
    int m_error = 0;
};

} // namespace vfstore
