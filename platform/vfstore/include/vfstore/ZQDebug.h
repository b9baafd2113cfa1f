// ZQDebug.h -- the scan controller's debug files in the instrument's log folder.
#pragma once

#include <cstdio>
#include <filesystem>
#include <mutex>
#include <string>
#include <string_view>

/// The folder of the instrument's log files: the registry string "CorvexDir" of the key "Corvex"
/// followed by "Instrument Control\LogFiles", or the install folder's when the value is missing.
/// Created when missing.
std::filesystem::path VfstoreLogFolder();

/// One debug text file. The kind chosen at construction names it: 1 the service's debug file
/// "PelixSrvc.txt"; any other kind "ZQDebug<kind>.txt". Lines are appended, so several runs of a
/// day read one after the other.
class ZQDebug {
public:
    explicit ZQDebug(int kind);
    /// A named file of the log folder. `append` 1 keeps what earlier runs wrote; 0 starts the file
    /// anew at each Open. Lines logged while a named file is closed are kept and written, in call
    /// order, when it is next opened.
    ZQDebug(const char* name, int append);
    ~ZQDebug();
    ZQDebug(const ZQDebug&) = delete;
    ZQDebug& operator=(const ZQDebug&) = delete;

    /// Opens the file for appending; nonzero on success.
    int Open();
    void Close();
    bool IsOpen() const;
    /// Appends the text as it is and flushes it, so nothing is lost when the process dies.
    /// Nonzero on success (0 when closed, except for a named file, which keeps the text).
    int Log(std::string_view text);
    const std::filesystem::path& Path() const { return m_path; }

private:
    std::filesystem::path m_path;
    std::FILE* m_file = nullptr;
    bool m_named = false;
    bool m_append = true;
    std::string m_pending;
    mutable std::mutex m_lock;
};

bool Is_384_Vfstore_DLL(bool want384);
