// FileException.h -- a failed file operation: its cause (the string-table identifiers 1 to 14) and file.
#pragma once

#include <string>

/// What a file operation of the library reports when it fails. The cause numbers are the error
/// identifiers 1 to 14 of the string table, so `CErrorCode::SetError` can show them directly.
struct CFileException {
    enum Cause {
        none = 0,
        genericException = 1,
        fileNotFound = 2,
        badPath = 3,
        tooManyOpenFiles = 4,
        accessDenied = 5,
        invalidFile = 6,
        removeCurrentDir = 7,
        directoryFull = 8,
        badSeek = 9,
        hardIO = 10,
        sharingViolation = 11,
        lockViolation = 12,
        diskFull = 13,
        endOfFile = 14,
    };

    int m_cause = none;
    std::string m_strFileName;

    /// The cause that an errno value of a failed open, read, write or seek stands for; unknown
    /// values are `genericException`, 0 is `none`.
    static int causeFromErrno(int err);
    static CFileException fromErrno(int err, std::string fileName);
};
