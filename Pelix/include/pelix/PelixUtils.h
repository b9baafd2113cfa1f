// PelixUtils.h -- what the scan controller's tasks share: hand-overs, the node table, node error
// texts, the instrument status check, paths and configuration lines, and stroke sums.
#pragma once

#include <pelix/PelixPorts.h>
#include <scanlink/NodeTable.h>

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

/// Posts an SCL text record (id 25) to the SCL task; its sequence number. A refused post ends the
/// service (shutdown code 2).
std::uint32_t PostSclLine(const SclPort& scl, const char* text);
/// Posts "NODE <name>" parsed into a node request (id 17); index 9 or more is shutdown code 2.
void PostNodeRequest(const SclPort& scl, int node);
/// Posts a copy of the text to MultiCast as message 56 (line 0 instrument, 1 host); a refused post
/// ends the service.
void PostStatusText(const TaskPort& multiCast, const char* text, int line);
/// Posts each text of the node's error word as an instrument line.
void PostNodeErrorTexts(const TaskPort& multiCast, int node, std::uint16_t word);

/// The 16-bit instrument status at offset 28 of an answer: 0 gives 0; 2 to 37 give 1; any other
/// value (and a packet too short to hold it) is traced as undefined and gives 1.
int CheckInstrumentStatus(std::span<const std::byte> packet);

/// Whether the folder of `path` (a stored, possibly Windows-style path) exists and is a folder.
int CheckDataPath(const char* path);
/// The file name of the path without folder and extension (at most 256 bytes) into `out`, a
/// cleared buffer of 260 bytes.
void PathFileTitle(const char* path, char* out);
/// The full path of the instrument's configuration file: "FirmwarePath" + "\" + "ConfigFile";
/// 1 on success. `out` holds `size` bytes; a longer path is refused (0).
int GetEscConfigPath(char* out, std::size_t size = 260);
/// Splits a line of the configuration file into the source file on this side and the target on
/// the instrument ("e:\..."); 1 when the source file exists.
int ParseConfigLine(const char* line, std::string& source, std::string& target);

/// Adds the last n of the 96 capillary flags at offset 665; whether this is at least the fourth
/// packet in a row whose flags are all set. A packet too short for the flags breaks the row.
bool CountFullStrokes(std::span<const std::byte> packet, long* sum, int n);
/// The autofocus's sums over a scan packet (see the autofocus); values holds n entries.
long SumStrokeData(std::span<const std::byte> packet, long* values, int mask, int n);
