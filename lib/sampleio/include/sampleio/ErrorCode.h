// ErrorCode.h -- CErrorCode, the last error of a sample-file operation, and the library's string table.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include <sampleio/ErrorIds.h>
#include <sampleio/FileException.h>

/// The last error of a sample data file operation: the message of an identifier of the library's
/// string table, the file (or mapping, or folder) it concerns and an optional extra line. A value
/// type; an empty message means no error.
class CErrorCode {
public:
    CErrorCode() = default;

    /// True when a message is set.
    bool IsError() const { return !m_message.empty(); }

    /// message = text of `id`; file = `name` (empty when none); extra = `extra` (empty when none).
    void SetError(int id, const char* name = nullptr, const char* extra = nullptr);
    /// As above for an error about a file object: its path when it is open (`openFilePath` set),
    /// else `name`. A file object that is closed passes std::nullopt.
    void SetError(int id, const std::optional<std::filesystem::path>& openFilePath, const char* name,
                  const char* extra = nullptr);
    /// From a failed file operation: when its cause is not 0, message = text of the cause and
    /// file = the exception's file name; extra as above. A cause of 0 changes nothing.
    void SetError(const CFileException* exception, const char* extra = nullptr);

    /// Empties the message and the file (what Sampleio::ClearError does); the extra text stays
    /// but is shown only with a message.
    void Clear();

    /// The text of `id` in the library's string table; empty for an unknown identifier.
    static std::string GetString(int id);

    /// Composes the message, "\nFile:\n" and the file when there is one, "\n" and the extra text
    /// when there is one. With `out` the text is stored there; otherwise it is shown in a message
    /// box with the exclamation icon and an OK button. Nothing happens when there is no error.
    void MessageBoxA(std::string* out = nullptr) const;

    /// The text MessageBoxA would show (empty when there is no error).
    std::string ComposeText() const;

    /// True when the error says the file was not found and that file is a run's trailer file
    /// (extension ".t", any letter case): the run is over.
    bool TrailerFileNotFound() const;

    const std::string& GetMessage() const { return m_message; }
    const std::string& GetFile() const { return m_file; }
    const std::string& GetExtra() const { return m_extra; }

private:
    std::string m_message;
    std::string m_file;
    std::string m_extra;
};
