// Abif.h -- the read checker's own reader of ABIF trace files: the directory, the items it needs,
// and the rows and stored bases taken from them.
#pragma once
#include <qcrun/Readers.h>

#include <array>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

namespace qcrun {

/// One 28-byte directory entry (big-endian); the last word is carried along unread.
struct AbifEntry {
    std::string name; ///< four characters
    std::int32_t number = 0;
    std::int16_t elementType = 0;
    std::int16_t elementSize = 0;
    std::int32_t elementCount = 0;
    std::int32_t dataSize = 0;
    std::uint32_t dataWord = 0; ///< the data itself when dataSize <= 4, else its offset
    std::array<std::uint8_t, 4> inlineData{};
};

/// What the checker reads of an ABIF file.
struct AbifFile {
    std::vector<AbifEntry> directory;
    std::array<std::vector<std::int16_t>, 12> data; ///< "DATA" 1 to 12 (5 to 8 stay empty)
    std::array<std::vector<std::int16_t>, 2> ploc;
    std::array<std::string, 2> pbas;
    std::uint32_t cagt = 0;
    std::vector<std::pair<std::string, std::string>> strings; ///< name and text
    std::array<std::array<std::array<double, 4>, 4>, 2> mtrx{};
};

/// Reads the directory and the items; false after its message when the directory cannot be read.
/// A string, matrix, sample or character item that does not lie within the file is left unread.
bool parseAbif(std::span<const std::uint8_t> bytes, const ReadContext& ctx, AbifFile& file);

/// Rows from "DATA" 1 to 4 (cut to the shortest of the four) and, when `laneOrder` is empty, the
/// lane order from "FWO_". Returns 0, or nonzero after its message.
int readAbifTrace(std::span<const std::uint8_t> bytes, const ReadContext& ctx, std::string& laneOrder,
                  std::vector<DataRow>& rows);

/// The characters of "PBAS" 1; empty when the file holds none or cannot be read.
std::string abifCalledBases(std::span<const std::uint8_t> bytes, const ReadContext& ctx);

} // namespace qcrun
