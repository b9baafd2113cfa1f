// ZQDebug.cpp -- appending debug text files.
#include <vfstore/ZQDebug.h>

#include <os/Regstore.h>
#include <os/Root.h>

#include <string>
#include <system_error>

// Appends debug text to files in the log folder, with one mutex per object guarding its file
// handle and pending text. A named file that is closed collects text in m_pending, which the next
// successful Open writes out before any new text.
std::filesystem::path VfstoreLogFolder()
{
    char dir[260] = {};
    std::filesystem::path base =
        _GetRegStr("Corvex", "CorvexDir", dir, sizeof dir) && dir[0] ? os::hostPath(dir) : os::installDir();
    std::filesystem::path folder = base / "Instrument Control" / "LogFiles";
    std::error_code ignored;
    // A failure here is not reported; it shows later, when Open cannot create the file.
    std::filesystem::create_directories(folder, ignored);
    return folder;
}

ZQDebug::ZQDebug(int kind)
    : m_path(VfstoreLogFolder() /
             (kind == 1 ? std::string("PelixSrvc.txt") : "ZQDebug" + std::to_string(kind) + ".txt"))
{ }

ZQDebug::ZQDebug(const char* name, int append)
    : m_path(VfstoreLogFolder() / (name ? name : "")), m_named(true), m_append(append == 1)
{ }

ZQDebug::~ZQDebug()
{
    Close();
}

int ZQDebug::Open()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file)
        return 1;
    // "a" keeps earlier text and "w" empties the file at each Open.
    m_file = std::fopen(m_path.c_str(), m_append ? "ae" : "we");
    if (!m_file)
        return 0;
    if (!m_pending.empty()) {
        std::fwrite(m_pending.data(), 1, m_pending.size(), m_file);
        std::fflush(m_file);
        m_pending.clear();
    }
    return 1;
}

void ZQDebug::Close()
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (m_file)
        std::fclose(m_file);
    // Reset so that a second Close, or the destructor after Close, does not close the handle
    // twice.
    m_file = nullptr;
}

bool ZQDebug::IsOpen() const
{
    std::lock_guard<std::mutex> guard(m_lock);
    return m_file != nullptr;
}

int ZQDebug::Log(std::string_view text)
{
    std::lock_guard<std::mutex> guard(m_lock);
    if (!m_file) {
        // A file chosen by kind drops the text and reports 0.
        if (!m_named)
            return 0;
        m_pending.append(text);
        return 1;
    }
    if (std::fwrite(text.data(), 1, text.size(), m_file) != text.size())
        return 0;
    return std::fflush(m_file) == 0 ? 1 : 0;
}

bool Is_384_Vfstore_DLL(bool want384)
{
    return !want384;
}
