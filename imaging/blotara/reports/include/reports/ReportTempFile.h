// ReportTempFile.h -- the text file a report writes for the spreadsheet, in the temporary folder,
// gone with its owner whatever happened.
#pragma once

#include <cstdio>
#include <filesystem>
#include <string>
#include <string_view>

#include <os/UniqueFile.h>

namespace reports {

/// A unique name in the temporary folder ($TMPDIR) starting with a three-character prefix, with
/// the extension "XLS", open for writing as text. The unique name is held by an empty placeholder
/// file (`prefix` + six characters + ".TMP"); the report file takes its name with the extension
/// changed. Both files are removed when the object goes.
class ReportTempFile {
public:
    explicit ReportTempFile(std::string_view prefix);
    ~ReportTempFile();
    ReportTempFile(const ReportTempFile&) = delete;
    ReportTempFile& operator=(const ReportTempFile&) = delete;

    /// The stream to write the report into; null when the file could not be made (error()).
    std::FILE* stream() const { return m_stream.get(); }
    const std::filesystem::path& path() const { return m_path; }
    const std::string& error() const { return m_error; }
    /// Closes the stream; false, with error(), when some of the text could not be written.
    [[nodiscard]] bool close();

    /// `name` with everything after its last dot replaced by "XLS", or ".XLS" appended when it has
    /// no dot. Only the file name counts: a dot in a folder name is not an extension.
    static std::filesystem::path reportName(const std::filesystem::path& name);

private:
    std::filesystem::path m_placeholder;
    std::filesystem::path m_path;
    os::UniqueFile m_stream;
    std::string m_error;
};

} // namespace reports
