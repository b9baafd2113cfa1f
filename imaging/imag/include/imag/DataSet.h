// imag/DataSet.h -- multi-channel data sets: a small .DS profile file naming the channel gel files,
// and the channel directory beside it that holds them.
#pragma once

// Paths may be Windows-style or host paths; files are found without regard to the case of their
// names. Buffers receive at most DS_MAX_PATH characters with their NUL.
inline constexpr int DS_MAX_PATH = 260;
/// The kind of data set a scan makes.
inline constexpr int DS_SCAN_TYPE = 575;

/// Writes a new data-set file (both channel counts 0, names UNSEP0.GEL ... SEP2.GEL) replacing any
/// old one, then creates the channel directory; 1, or 0 when the file cannot be written.
int CreateDSFile(const char* path, int type);
/// 1 when the file carries the marker, ZQDSFILE is non-zero and the channel directory exists.
int IsZQDSFile(const char* path);
/// As IsZQDSFile; `reason` becomes 1 (cannot open), 2 (no marker) or 3 (no channel directory). A
/// marker without a non-zero ZQDSFILE gives 0 and leaves `reason` alone.
int IsZQDSFileEx(const char* path, int& reason);
/// 1 when either channel count is not 0, else 1 only when the channel directory exists.
int OpenDSFile(const char* path);
/// Refreshes the copy of the .DS file kept in the channel directory; 1.
int CloseDSFile(const char* path);

int getSepChannelCount(const char* path);
int getUnSepChannelCount(const char* path);
/// n, or -1 when the write failed.
int setSepChannelCount(const char* path, int n);
int setUnSepChannelCount(const char* path, int n);
/// The file name of channel n (empty when missing); its length.
int getSepChannelName(const char* path, int n, char* buffer);
int getUnSepChannelName(const char* path, int n, char* buffer);
/// Names channel n "SEP<n>.GEL" / "UNSEP<n>.GEL"; 1 written, 0 not.
int setSepChannelName(const char* path, int n);
int setUnSepChannelName(const char* path, int n);
/// The channel directory (folder, name, ".DIR"; the parent folder itself when the .DS file lies in
/// its own channel directory); its length.
int getDSDIRFullPath(const char* path, char* buffer);
/// The folder of the path with its trailing separator; its length.
int getDSFullPath(const char* path, char* buffer);
/// The channel file inside the channel directory, as it exists on disk when a file of that name in
/// any case does; its length, or 0 (empty buffer) when the channel has no name.
int getSepChannelFullName(const char* path, int n, char* buffer);
int getUnSepChannelFullName(const char* path, int n, char* buffer);
int getDSFileType(const char* path);
/// Writes DSFILETYPE; 0.
int setDSFileType(const char* path, int type);

/// Moves the .DS file and then the channel directory to the desktop trash; 1 when the directory
/// went, 0 when either could not.
int DeleteDSFile(const char* path);
int DeleteDSAll(const char* path);
/// Copies the .DS file and its kept copy to the target and creates the target's channel directory;
/// the channel images are the caller's. 1 when a copy reached the target's channel directory.
int CopyDSFile(const char* source, const char* target);
/// Renames the .DS file, the channel directory and the copy inside it; 1 when the last succeeded.
int RenameDSFile(const char* oldPath, const char* newPath);

/// A data set of a scan: type 575, two unseparated channels, closed; 1, or 0 when it cannot be made.
int scanDS(const char* path);
int openDSSep(const char* path);
int openDSUnSep(const char* path);
