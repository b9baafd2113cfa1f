// ErrorIds.h -- identifiers of the sample data file library's string table (messages and text pieces).
#pragma once

namespace sampleio {

// Causes of a file exception; the identifier is the cause.
inline constexpr int kErrGeneric = 1;
inline constexpr int kErrFileNotFound = 2;
inline constexpr int kErrBadPath = 3;
inline constexpr int kErrTooManyOpenFiles = 4;
inline constexpr int kErrAccessDenied = 5;
inline constexpr int kErrInvalidFile = 6;
inline constexpr int kErrRemoveCurrentDir = 7;
inline constexpr int kErrDirectoryFull = 8;
inline constexpr int kErrBadSeek = 9;
inline constexpr int kErrHardIO = 10;
inline constexpr int kErrSharingViolation = 11;
inline constexpr int kErrLockViolation = 12;
inline constexpr int kErrDiskFull = 13;
inline constexpr int kErrEndOfFile = 14;

inline constexpr int kErrOutOfMemory = 101;
inline constexpr int kErrFileCorrupted = 102;
inline constexpr int kErrWrongFileType = 103;
inline constexpr int kErrFileEmpty = 104;
inline constexpr int kErrInvalidSecurityCode = 105;
inline constexpr int kErrInvalidCapillary = 106;
inline constexpr int kErrCapillaryCountChanged = 107;
inline constexpr int kErrArgumentsOutOfRange = 108;
inline constexpr int kErrCurrentFlagChanged = 109;
inline constexpr int kErrDataTypeChanged = 110;
inline constexpr int kErrChannelCountChanged = 111;
inline constexpr int kErrPacketSequence = 112;
inline constexpr int kErrNoCapillaryLocations = 113;
inline constexpr int kErrBadDataKind = 114;
inline constexpr int kErrBadPacketByteCount = 115;
inline constexpr int kErrUnusedCapillary = 116;
inline constexpr int kErrWrongOpenFunction = 117;
inline constexpr int kErrReadTypeMismatch = 118;
inline constexpr int kErrBadOpenFlags = 119;
inline constexpr int kErrCreateDirectory = 120;

// Building blocks of texts, never messages on their own.
inline constexpr int kTextFileLabel = 1000; // "File:\n"
inline constexpr int kTextSampleExtension = 1001; // ".rsd"
inline constexpr int kTextTrailerExtension = 1002; // ".t"

inline constexpr int kErrSharedMemoryAlloc = 3000;
inline constexpr int kErrSharedMemoryMap = 3002;
inline constexpr int kErrSharedMemoryRead = 3004;
inline constexpr int kErrMappingExists = 3005;
inline constexpr int kErrMutexTimeout = 3006; // %1 the mode, %2 the name
inline constexpr int kTextWrongNameCharacters = 3007;

} // namespace sampleio
