// ErrorCode.cpp -- setting, composing and showing the last error of a sample-file operation.
#include <sampleio/ErrorCode.h>

#include <ui/MessageBox.h>

#include <cctype>
#include <mutex>

namespace {

// Holds the last error as three strings, message, file and extra text, and turns them into one
// text for a listener, a caller or a message box. The SetError overloads look the message up by
// number, and an empty message means there is no error, so composing and showing then do nothing.
// The listener is shared by the whole process under its own mutex.
std::mutex& listenerLock()
{
    static std::mutex lock;
    return lock;
}

std::function<void(const std::string&)>& listener()
{
    static std::function<void(const std::string&)> f;
    return f;
}

} // namespace

void CErrorCode::SetErrorTextListener(std::function<void(const std::string&)> f)
{
    std::lock_guard<std::mutex> guard(listenerLock());
    listener() = std::move(f);
}

void CErrorCode::SetError(int id, const char* name, const char* extra)
{
    m_message = GetString(id);
    m_file = name ? name : "";
    m_extra = extra ? extra : "";
}

void CErrorCode::SetError(int id, const std::optional<std::filesystem::path>& openFilePath, const char* name,
                          const char* extra)
{
    // The path of an open file takes precedence over the name passed in, which is used only when
    // no path is given.
    if (openFilePath) {
        m_message = GetString(id);
        m_file = openFilePath->string();
        m_extra = extra ? extra : "";
    } else {
        SetError(id, name, extra);
    }
}

void CErrorCode::SetError(const CFileException* exception, const char* extra)
{
    // A cause of none leaves any earlier error in place instead of clearing it.
    if (!exception || exception->m_cause == CFileException::none)
        return;
    // Cause values serve directly as string table identifiers, so the two numberings must stay in
    // step.
    m_message = GetString(exception->m_cause);
    m_file = exception->m_strFileName;
    m_extra = extra ? extra : "";
}

void CErrorCode::Clear()
{
    m_message.clear();
    m_file.clear();
}

std::string CErrorCode::ComposeText() const
{
    // An identifier missing from the table also ends here, because its message is empty.
    if (m_message.empty())
        return {};
    std::string text = m_message;
    if (!m_file.empty()) {
        text += '\n';
        text += GetString(sampleio::kTextFileLabel);
        text += m_file;
    }
    if (!m_extra.empty()) {
        text += '\n';
        text += m_extra;
    }
    return text;
}

void CErrorCode::MessageBoxA(std::string* out) const
{
    if (m_message.empty())
        return;
    std::string text = ComposeText();
    std::function<void(const std::string&)> tell;
    {
        // The listener is copied under the lock and called after its release, so it may itself
        // replace the listener without deadlock.
        std::lock_guard<std::mutex> guard(listenerLock());
        tell = listener();
    }
    if (tell)
        tell(text);
    if (out)
        *out = text;
    else
        AfxMessageBox(text.c_str(), MB_ICONEXCLAMATION | MB_OK);
}

bool CErrorCode::TrailerFileNotFound() const
{
    // The error number is not stored, so the message text is compared; this needs that text to be
    // unique in the table.
    if (m_message != GetString(sampleio::kErrFileNotFound))
        return false;
    // The extension is compared on the file name only, so a folder named "x.t" does not count.
    std::string ext = std::filesystem::path(m_file).extension().string();
    std::string trailer = GetString(sampleio::kTextTrailerExtension);
    if (ext.size() != trailer.size())
        return false;
    for (std::size_t i = 0; i < ext.size(); ++i)
        if (std::tolower(static_cast<unsigned char>(ext[i])) !=
            std::tolower(static_cast<unsigned char>(trailer[i])))
            return false;
    return true;
}
