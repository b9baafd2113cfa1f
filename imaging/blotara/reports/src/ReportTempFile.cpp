// ReportTempFile.cpp -- mkstemps holds the unique name; the report file is made beside it, never
// through a link left in the shared folder.
#include <reports/ReportTempFile.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <system_error>
#include <unistd.h>

namespace reports {

// Makes a uniquely named text file for a report and removes it with its owner. The constructor
// creates a placeholder to claim the name, derives the report's name from it through reportName
// and opens that for writing; a failure on the way leaves a null stream and a message in m_error.
// Calling close tells whether the text arrived whole, and the destructor removes both files.
std::filesystem::path ReportTempFile::reportName(const std::filesystem::path& name)
{
    std::string file = name.filename().string();
    const auto dot = file.rfind('.');
    if (dot == std::string::npos)
        file += ".XLS";
    else
        file.replace(dot + 1, std::string::npos, "XLS");
    return name.parent_path() / file;
}

ReportTempFile::ReportTempFile(std::string_view prefix)
{
    std::error_code ec;
    const std::filesystem::path folder = std::filesystem::temp_directory_path(ec);
    if (ec) {
        m_error = "no temporary folder: " + ec.message();
        return;
    }
    std::string pattern = (folder / (std::string(prefix) + "XXXXXX.TMP")).string();
    // The 4 is the length of the ".TMP" suffix, which mkstemps keeps while it fills in the six
    // X's.
    const int placeholder = ::mkstemps(pattern.data(), 4);
    if (placeholder < 0) {
        m_error = pattern + ": " + std::strerror(errno);
        return;
    }
    ::close(placeholder);
    m_placeholder = pattern;
    m_path = reportName(m_placeholder);
    // Whatever another program left under the name goes; the new file is ours alone.
    ::unlink(m_path.c_str());
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        m_error = m_path.string() + ": " + std::strerror(errno);
        // An empty path keeps the destructor from removing a file that was not made here.
        m_path.clear();
        return;
    }
    m_stream.reset(::fdopen(fd, "w"));
    if (!m_stream) {
        m_error = m_path.string() + ": " + std::strerror(errno);
        ::close(fd);
    }
}

ReportTempFile::~ReportTempFile()
{
    m_stream.reset();
    if (!m_path.empty())
        ::unlink(m_path.c_str());
    if (!m_placeholder.empty())
        ::unlink(m_placeholder.c_str());
}

bool ReportTempFile::close()
{
    if (!m_stream)
        return false;
    // Read first, since fclose ends the stream; release keeps m_stream from closing it again.
    const bool written = std::ferror(m_stream.get()) == 0;
    const int closed = std::fclose(m_stream.release());
    if (!written || closed != 0) {
        m_error = m_path.string() + ": the report text could not be written whole";
        return false;
    }
    return true;
}

} // namespace reports
