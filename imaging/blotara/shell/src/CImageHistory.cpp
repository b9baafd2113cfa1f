// CImageHistory.cpp -- an image's change history over core's profile reader and writer.
#include "shell/CImageHistory.h"

#include <core/ZQProfile.h>

#include <array>
#include <cstdint>
#include <strings.h>

namespace {

constexpr const char* kCountSection = "number_of_changes";
constexpr const char* kChangesSection = "changes";

// A value read whole: the buffer grows until the value no longer fills it, so a long file name is
// not cut (a cut record lost its date and time, and every copy made from it inherited the damage).
std::string readValue(CZQProfile& profile, const char* section, const char* key, const std::string& file)
{
    std::vector<char> buffer(512);
    for (;;) {
        const std::uint32_t size = static_cast<std::uint32_t>(buffer.size());
        const std::uint32_t n =
            profile.ZQGetPrivateProfileString(section, key, "", buffer.data(), size, file.c_str());
        if (n + 1 < size || buffer.size() >= (std::size_t{1} << 26))
            return std::string(buffer.data(), n);
        buffer.resize(buffer.size() * 4);
    }
}

} // namespace

std::string CImageHistory::HistoryFilePath(std::string_view imagePath)
{
    const auto slash = imagePath.find_last_of("/\\");
    const std::size_t nameStart = slash == std::string_view::npos ? 0 : slash + 1;
    const std::string_view folder = imagePath.substr(0, nameStart);
    const std::string_view file = imagePath.substr(nameStart);
    const auto dot = file.rfind('.');
    const std::string_view base = dot == std::string_view::npos ? file : file.substr(0, dot);
    const std::string_view ext = dot == std::string_view::npos ? std::string_view() : file.substr(dot);

    std::string path(folder);
    if (ext.size() == 3 && ::strncasecmp(ext.data(), ".ds", 3) == 0) {
        // The separator the path itself uses, so a Windows-style path stays one.
        const char separator = slash != std::string_view::npos ? imagePath[slash] : '/';
        path.append(base).append(".DIR").push_back(separator);
    }
    path.append(base).append(".log");
    return path;
}

CImageHistoryEntry CImageHistory::Split(std::string_view line)
{
    CImageHistoryEntry entry;
    std::array<std::string*, 5> fields = {&entry.fileName, &entry.operation, &entry.parameter, &entry.date,
                                          &entry.time};
    std::size_t pos = 0;
    for (std::string* field : fields) {
        if (pos >= line.size())
            break;
        const auto plus = line.find('+', pos);
        const std::size_t end = plus == std::string_view::npos ? line.size() : plus;
        field->assign(line.substr(pos, end - pos));
        pos = end + 1;
    }
    return entry;
}

std::string CImageHistory::Join(const CImageHistoryEntry& entry)
{
    return entry.fileName + "+" + entry.operation + "+" + entry.parameter + "+" + entry.date + "+" +
           entry.time;
}

bool CImageHistory::Add(std::string_view line)
{
    m_entries.push_back(Split(line));
    return true;
}

bool CImageHistory::Load(std::string_view imagePath)
{
    return LoadFile(HistoryFilePath(imagePath));
}

bool CImageHistory::LoadFile(const std::string& file)
{
    CZQProfile profile;
    const unsigned count = profile.ZQGetPrivateProfileInt(kCountSection, "", 0, file.c_str());
    if (count == 0)
        return false;
    m_entries.clear();
    for (unsigned i = 1; i <= count; ++i) {
        // A hostile count ends at the first missing key, so it costs one failed look-up at most.
        const std::string value = readValue(profile, kChangesSection, std::to_string(i).c_str(), file);
        if (value.empty())
            return false;
        Add(value);
    }
    return true;
}

bool CImageHistory::Save(std::string_view imagePath) const
{
    const std::string file = HistoryFilePath(imagePath);
    CZQProfile profile;
    profile.ZQWritePrivateProfileString(kCountSection, "", std::to_string(m_entries.size()).c_str(),
                                        file.c_str());
    for (std::size_t i = 0; i < m_entries.size(); ++i)
        profile.ZQWritePrivateProfileString(kChangesSection, std::to_string(i + 1).c_str(),
                                            Join(m_entries[i]).c_str(), file.c_str());
    return true;
}
