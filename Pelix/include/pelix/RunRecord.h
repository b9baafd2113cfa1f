// RunRecord.h -- the run record of data-set and run-length requests, as the tasks read and change it.
#pragma once

#include <scanlink/ScanMsg.h>

#include <cstdint>
#include <string>
#include <string_view>

/// Payload offsets of the run record.
inline constexpr std::size_t kRunLengthSignOffset = 0;
inline constexpr std::size_t kRunUnitsOffset = 4;
inline constexpr std::size_t kRunLcdOffset = 8;
inline constexpr std::size_t kRunIntervalOffset = 28;
inline constexpr std::size_t kRunLengthOffset = 32;
inline constexpr std::size_t kRunNameOffset = 36;
/// The tasks keep a data name of at most 259 characters and its terminator.
inline constexpr std::size_t kDataNameMax = 260;

/// A data-set or run-length record read field by field from a request's payload.
struct RunRecord {
    bool lengthNotNegative = false; ///< the run length was given as 0 or more
    bool minutes = false; ///< interval and length are in minutes (else in scans)
    bool lcd = false;
    bool currentFile = false;
    bool sampleFiles = false;
    bool capErrFiles = false;
    bool rawFile = false;
    std::int32_t interval = -1; ///< -1 when not given
    std::int32_t length = -1; ///< -1 when not given
    /// The data name; empty when the record holds none the tasks can keep (see nameOk).
    std::string name;
    /// False when the name does not end within the record's 972 bytes, is 260 bytes or longer, or
    /// is not printable text (see PrintableName).
    bool nameOk = false;
};

/// True when a data name is printable text: UTF-8 without control characters (C0, DEL, C1). A name
/// with other bytes would make a folder whose name no operator can type or read.
bool PrintableName(std::string_view name);

/// Reads the record from the request's payload. Never reads past the payload.
RunRecord ReadRunRecord(const SCAN_MSG& msg);
/// Replaces the interval field of a data-set request.
void SetRunInterval(SCAN_MSG& msg, std::int32_t interval);
