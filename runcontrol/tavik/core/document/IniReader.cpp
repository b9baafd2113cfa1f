// IniReader.cpp -- one section of an INI file read whole, as lines, a joined text or a table.
#include <tavikcore/IniReader.h>
#include <tavikcore/TextUtil.h>

#include <os/Profile.h>
#include <os/Root.h>

#include <filesystem>
#include <system_error>

namespace tavik {

namespace {
thread_local SectionCache* t_cache = nullptr;
} // namespace

SectionCache::SectionCache() : m_outer(t_cache)
{
    t_cache = this;
}

SectionCache::~SectionCache()
{
    t_cache = m_outer;
}

const os::ProfileSections* SectionCache::file(const std::string& path)
{
    auto found = m_files.find(path);
    if (found == m_files.end())
        found = m_files.emplace(path, os::ProfileSections::read(path.c_str())).first;
    return found->second.get();
}

SectionRead readSectionLines(const std::string& file, const std::string& section,
                             std::vector<std::string>& lines)
{
    lines.clear();
    std::error_code error;
    std::filesystem::path path =
        file.rfind("/proc/", 0) == 0 ? std::filesystem::path(file) : os::hostPath(file);
    auto size = std::filesystem::file_size(path, error);
    if (error) {
        // The profile functions find a file whose name differs only in case; ask them first.
        char probe[4];
        if (GetPrivateProfileSectionNames(probe, sizeof probe, file.c_str()) == 0)
            return SectionRead::OpenFailed;
        size = 1 << 20;
    }
    if (const os::ProfileSections* cached = t_cache ? t_cache->file(file) : nullptr) {
        // The lines as the list below gives them: a list that does not fit the buffer is one of a
        // file that grew while it was read, and the list ends at its first empty line.
        std::vector<std::string> all = cached->section(section.c_str());
        const std::size_t buffer = std::size_t(size) + 4;
        std::size_t packed = 0;
        for (const std::string& line : all)
            packed += line.size() + 1;
        if (packed + 1 > buffer || packed == buffer - 2)
            return SectionRead::ReadFailed;
        for (std::string& line : all) {
            if (line.empty())
                break;
            lines.push_back(std::move(line));
        }
        return lines.empty() ? SectionRead::Missing : SectionRead::Ok;
    }
    // The buffer holds the whole file, so a section of any length comes back whole; only a file
    // that grew while it was read can fill it.
    std::vector<char> buffer(std::size_t(size) + 4);
    std::uint32_t got =
        GetPrivateProfileSection(section.c_str(), buffer.data(), std::uint32_t(buffer.size()), file.c_str());
    if (got == buffer.size() - 2)
        return SectionRead::ReadFailed;
    for (std::size_t i = 0; i < got && buffer[i] != '\0';) {
        std::string line(&buffer[i]);
        i += line.size() + 1;
        lines.push_back(std::move(line));
    }
    return lines.empty() ? SectionRead::Missing : SectionRead::Ok;
}

void appendIniLine(std::string& joined, const std::string& line, bool& pendingBreak)
{
    if (pendingBreak)
        joined += '\n';
    std::string text = line;
    std::size_t end = text.find_last_not_of(" \t\r");
    std::string trimmedEnd = end == std::string::npos ? std::string() : text.substr(0, end + 1);
    if (trimmedEnd.size() >= 2 && trimmedEnd.compare(trimmedEnd.size() - 2, 2, "\\n") == 0) {
        joined += trimmedEnd.substr(0, trimmedEnd.size() - 2);
        joined += '\n';
        pendingBreak = true;
    } else if (!trimmedEnd.empty() && trimmedEnd.back() == '\\') {
        joined += trimmedEnd.substr(0, trimmedEnd.size() - 1);
        pendingBreak = false;
    } else {
        joined += text;
        pendingBreak = true;
    }
}

std::vector<std::vector<std::string>> splitTable(const std::vector<std::string>& lines, int columns)
{
    std::vector<std::vector<std::string>> rows;
    for (const std::string& line : lines) {
        auto tokens = splitTokens(trim(line), "\t");
        if (tokens.empty())
            continue;
        std::vector<std::string> row(std::size_t(columns < 0 ? 0 : columns));
        for (std::size_t c = 0; c < row.size() && c < tokens.size(); ++c)
            row[c] = trim(tokens[c]);
        rows.push_back(std::move(row));
    }
    return rows;
}

} // namespace tavik
