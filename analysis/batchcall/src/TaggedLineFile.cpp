// TaggedLineFile.cpp -- reading and writing log.xml and its kin.
#include "batchcall/TaggedLineFile.h"

#include <os/AtomicFile.h>
#include <os/Clock.h>
#include <os/FileIo.h>
#include <os/RegularFile.h>
#include <os/Root.h>

#include <ui/MessageBox.h>

#include <chrono>
#include <fcntl.h>

namespace batchcall {

namespace {

constexpr const char* kTabs = "\t\t";
constexpr const char* kEol = "\r\n";

std::string_view Trim(std::string_view s)
{
    const char* blanks = " \t\r\n\v\f";
    const std::size_t first = s.find_first_not_of(blanks);
    if (first == std::string_view::npos)
        return {};
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

void SplitValue(std::string_view value, std::vector<std::string>& out)
{
    std::size_t pos = 0;
    while (pos <= value.size()) {
        std::size_t tab = value.find('\t', pos);
        if (tab == std::string_view::npos)
            tab = value.size();
        std::string_view part = Trim(value.substr(pos, tab - pos));
        if (!part.empty())
            out.emplace_back(part);
        pos = tab + 1;
    }
}

bool ReadWhole(const std::string& path, std::string& text)
{
    const os::RegularFile file = os::openRegularFile(os::hostPath(path), O_RDONLY);
    if (!file)
        return false;
    text.clear();
    return os::readAll(file.fd.get(), text).ok();
}

} // namespace

CZQIniFile::CZQIniFile(std::string path) : m_path(std::move(path)) { }

bool CZQIniFile::Load()
{
    InitEntries();
    if (!ReadWhole(m_path, m_text))
        return false;
    Parse(m_text);
    return true;
}

void CZQIniFile::Parse(std::string_view text)
{
    Entry* current = nullptr;
    std::size_t pos = 0;
    while (pos < text.size()) {
        std::size_t end = text.find("\r\n", pos);
        if (end == std::string_view::npos)
            end = text.size();
        const std::string_view line = text.substr(pos, end - pos);
        pos = end + 2;

        const std::size_t tab = line.find('\t');
        const std::string_view key = Trim(line.substr(0, tab));
        const std::string_view value =
            tab == std::string_view::npos ? std::string_view() : Trim(line.substr(tab + 1));
        Entry* tagged = nullptr;
        for (Entry& e : m_entries)
            if (e.name == key) {
                tagged = &e;
                break;
            }
        if (tagged) {
            current = tagged;
            if (!value.empty()) {
                std::vector<std::string> strings;
                SplitValue(value, strings);
                current->lines.push_back(std::move(strings));
            }
        } else if (!key.empty() && current) {
            std::vector<std::string> strings{std::string(key)};
            SplitValue(value, strings);
            current->lines.push_back(std::move(strings));
        }
    }
}

std::string CZQIniFile::Text() const
{
    std::string out;
    for (const Entry& e : m_entries) {
        out += e.name;
        out += e.breakAfterName ? kEol : kTabs;
        for (const auto& line : e.lines) {
            for (const std::string& s : line)
                out += s + kTabs;
            out += kEol;
        }
        // An entry without lines still ends a line: its own tag line, or an empty line under it.
        if (e.lines.empty())
            out += kEol;
    }
    return out;
}

namespace {

bool Replace(const std::filesystem::path& path, std::string_view text, bool sync, std::string* error)
{
    os::AtomicFile file(path);
    file.setSync(sync);
    file.write(text);
    return file.commit(error);
}

} // namespace

bool CZQIniFile::Save(bool sync, std::string* error)
{
    const std::filesystem::path host = os::hostPath(m_path);
    // The backup is made the same way as the file: complete or not at all.
    std::string old;
    if (!ReadWhole(m_path, old) || !Replace(os::hostPath(m_path + ".temp"), old, false, error)) {
        AfxMessageBox("Cannot create a backup copy");
        if (error && error->empty())
            *error = "Cannot create a backup copy";
        return false;
    }
    m_text = Text();
    // The last save put these very bytes in place whole (the backup just copied them): only their
    // flush to disk is wanted, not another temporary file and rename of the same text. Anything
    // else, or a flush that fails, takes the full replacement.
    if (sync && old == m_text && os::syncInPlace(host))
        return true;
    // A failed write is tried again a few times: another program may hold the folder briefly.
    for (int attempt = 0; attempt < 3; ++attempt) {
        if (attempt > 0)
            os::clock().sleepFor(std::chrono::milliseconds(100));
        if (Replace(host, m_text, sync, error))
            return true;
    }
    return false;
}

CHtmlFile::CHtmlFile(std::string path) : CZQIniFile(std::move(path))
{
    Load();
}

void CHtmlFile::InitEntries()
{
    static const std::pair<const char*, int> kTags[] = {
        {"<log>", 0},  {"<files>", 0}, {"<esd>", 1},    {"</esd>", 0},  {"<abd>", 1},
        {"</abd>", 0}, {"<scf>", 1},   {"</scf>", 0},   {"<fasta>", 1}, {"</fasta>", 0},
        {"<txt>", 1},  {"</txt>", 0},  {"</files>", 0}, {"</log>", 0},
    };
    m_entries.clear();
    for (const auto& [name, flag] : kTags)
        m_entries.push_back(Entry{name, {}, flag, 0});
}

} // namespace batchcall
