// TempRoot.h -- a private CORVEX_ROOT for one test, removed afterwards.
#pragma once

#include <filesystem>
#include <string>

namespace testkit {

/// Creates a fresh folder under the system's temporary folder, points CORVEX_ROOT at it for the
/// life of the object and removes the folder (and restores the old CORVEX_ROOT) when destroyed.
class TempRoot {
public:
    TempRoot();
    ~TempRoot();
    TempRoot(const TempRoot&) = delete;
    TempRoot& operator=(const TempRoot&) = delete;

    const std::filesystem::path& path() const { return m_path; }
    /// A path inside the root.
    std::filesystem::path operator/(const std::string& rel) const { return m_path / rel; }

private:
    std::filesystem::path m_path;
    std::string m_previous;
    bool m_hadPrevious = false;
};

/// Reads a whole file into a string; empty when it cannot be read.
std::string readFile(const std::filesystem::path& path);
/// Writes a whole file, replacing it.
void writeFile(const std::filesystem::path& path, const std::string& bytes);

} // namespace testkit
