// Scl.h -- the SCL line parser: keyword table, message ids, node-command records and error texts.
#pragma once

#include <cstddef>

/// Size of the output area that ParseSCL may fill: the payload of a SCAN_MSG. Host-side records
/// and macro areas never exceed it.
inline constexpr std::size_t kSclOutputSize = 1008;
/// Size of the area PrepCap fills: the macro header and 30 steps.
inline constexpr std::size_t kPrepCapSize = 2192;
/// Most steps a macro area of kSclOutputSize holds.
inline constexpr int kSclMaxMacroSteps = 13;

/// Message ids that ParseSCL answers besides the ids of the keyword table.
enum SclMessageId : int {
    SCL_MSG_COMMENT = 0,
    SCL_MSG_DACPARM = 13,
    SCL_MSG_STARTSCAN = 14,
    SCL_MSG_STOPSCAN = 15,
    SCL_MSG_NODE_CMD = 17,
    SCL_MSG_MACRO = 22,
    SCL_MSG_MACROABORT = 23,
    SCL_MSG_UNKNOWN = 24,
    SCL_MSG_SCRIPT = 26,
    SCL_MSG_ABORT = 27,
    SCL_MSG_PAUSE = 28,
    SCL_MSG_TIMEMARK = 30,
    SCL_MSG_DATASET = 37,
    SCL_MSG_STOPRUN = 38,
    SCL_MSG_SCANRATE = 42,
    SCL_MSG_CAPUSE = 43,
    SCL_MSG_BANKUSE = 44,
    SCL_MSG_RUNINFO = 45,
    SCL_MSG_DBINIT = 47,
    SCL_MSG_RUNLENGTH = 48,
    SCL_MSG_AF_STOP = 63,
    SCL_MSG_AUTOFOCUS = 64,
    SCL_MSG_STATUS = 69,
    SCL_MSG_DRYRUN_STOP = 70,
    SCL_MSG_DRYRUN_START = 71,
};

/// Parses one SCL line.
/// @param line the line (not changed); null reads as an empty line.
/// @param messageId when given, receives the line's message id (24 when nothing was recognised).
/// @param output when given, receives the record of the line; it must hold kSclOutputSize bytes
///        and should be zero-filled, since parsers write only the fields they own.
/// @param extra when given, the second half (36 bytes) of a macro step whose first half is
///        `output`: node commands are then written in the macro-step form.
/// @return the parse error code, 0 on success; FormatSCLError gives its text.
int ParseSCL(const char* line, int* messageId, void* output, void* extra);

/// Writes the text of error `code` into `text` (at least 64 bytes) and returns its length; a code
/// outside 0 to 63 writes "Scl error message not found.\n".
int FormatSCLError(int code, char* text);

/// Prints the text of `code` and ".\n" to standard output and returns 1; a code outside 0 to 63
/// prints "Scl error message not found.\n" and returns 0.
int PrintSCLError(int code);

/// The process-wide index-position switch: INDEXING lines are refused while it is 0.
int SetNeedIndexPosition(int flag);
int GetNeedIndexPosition();

/// Writes the prepare-capillaries macro into `macroArea` (at least kPrepCapSize bytes).
void PrepCap(void* macroArea);
