// SclUtil.h -- the small plain functions Sclutil exports beside the SCL parser.
#pragma once

#include <cstdint>
#include <string>

/// The handle SpawnProcess returns: the child's process id, or -1.
using SclProcess = long;

/// Prints "%s - %s" with `text` and the text of the calling thread's last error (errno) to
/// standard output, without a newline; returns the printed length.
int ErrorOut(const char* text);

/// The value with its two bytes exchanged.
unsigned short ByteSwap(unsigned short value);

/// 1 and *value = the text read as a decimal number when IsNumeric(text) holds; else 0 and
/// *value untouched. Texts of 1024 characters or more are refused.
int CStrToFloat(const char* text, float* value);

/// Copies at most `count` characters of `text` into `buffer` and writes a NUL after them (the
/// buffer holds count + 1 bytes); returns 1.
int CStrToMBCS(const std::string* text, char* buffer, unsigned count);

/// 0 for null; 1 for an empty text; otherwise 1 when every character is a decimal digit, except
/// that a "-" may stand first and one "." anywhere.
int IsNumeric(const char* text);

/// 0 for a null or empty text; otherwise 1 when the text holds at least one digit and at most one
/// character that is not a digit. The text is not changed.
int IsInteger(const char* text);

/// Free bytes on the drive whose root `path` begins with ("C:\..."); 0 (and *bytes = 0) when the
/// path names no root or the root cannot be asked.
int FreeDiskSpace(const char* path, unsigned long* bytes);

/// The account name of the process's user (at most 20 characters).
void GetCurrentUser(std::string* name);
/// This computer's name (at most 256 characters).
void GetMachineName(std::string* name);

/// Starts `program` with the arguments of `commandLine` (split at blanks, double quotes group,
/// no shell). `title` names the process in messages. Returns the process, or -1 after
/// ErrorOut("Unable to start Dataharbor").
SclProcess SpawnProcess(const char* program, const char* title, char* commandLine);

/// Waits, in slices of `sliceMs`, until the process has ended and stores its exit code; 1 on
/// success, 0 for the invalid process -1 or when the code cannot be read.
int GetProcessExitCode(SclProcess process, unsigned long* exitCode, unsigned long sliceMs);

/// Removes leading separators from a line that begins with a blank (space, tab, line feed or
/// carriage return); other lines are left unchanged.
void TrimLeadingSpaceTabs(char* line);

/// The instrument error index 0 to 13 (13: none) of a response record of at least 69 bytes.
int ESCErrCode(const void* response);
/// The text of `*code` when it is 0 to 12, else of ESCErrCode(response); null for no error.
const char* ESCErrMsg(const void* response, const int* code);

/// Fills `buffer` (at most `size` bytes with the NUL) with the text of the last error (errno)
/// and " (0x%x)" when it fits; returns `buffer`.
char* GetLastErrorText(char* buffer, unsigned size);

/// The first problem found in an instrument status record of at least 789 bytes, or null; the
/// text lives in a per-thread buffer overwritten by the next call.
const char* NodeError(const void* status, int* boardError);

/// Position of the first occurrence of `part` in the first 1024 characters of `text`, compared
/// without regard to case, or -1.
int GetStrPos(const char* text, const char* part);

/// Build check: this is the 96-capillary build. True when `want384` is false; otherwise shows
/// "Instrument Type conflict with Sclutil.dll !" and returns false.
bool Is_384_Sclutil_DLL(bool want384);
