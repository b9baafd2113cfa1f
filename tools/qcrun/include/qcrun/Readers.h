// Readers.h -- the read checker's input readers: each turns one input file into four-channel rows
// with the lane order that goes with them, or says on the error stream why it cannot.
#pragma once
#include <cstdint>
#include <ostream>
#include <optional>
#include <span>
#include <string>
#include <vector>

namespace qcrun {

/// One scan line as the base caller takes it: one value per dye channel.
struct DataRow {
    float v[4] = {0, 0, 0, 0};
};

/// Input kinds, numbered as the command line's kind options count them.
enum class InputKind { abif = 0, esd = 1, rsd = 2, scf = 3, txt = 4 };

/// What a reader is given besides the bytes: the names its messages show.
struct ReadContext {
    std::string program; ///< the program name that leads messages
    std::string path; ///< the input path as given
    std::ostream* err = nullptr; ///< the error stream; null writes nothing
};

/// The lane order used when a file gives none or a bad one.
inline constexpr const char* kDefaultLaneOrder = "ACTG-";

/// The whole file at `path`, or false when it cannot be read. Anything but a regular file (a
/// folder, a FIFO, a device) cannot, and is refused before a byte is read.
bool readWholeFile(const std::string& path, std::vector<std::uint8_t>& bytes);

/// A text trace: a header line (word, lane order, fluors, scan lines, a float, an integer), then
/// one line of four numbers per scan line. `laneOrder` is replaced by the header's (or the default
/// with a warning). Returns 0, or nonzero after its message.
int readTextTrace(std::span<const std::uint8_t> bytes, const ReadContext& ctx, std::string& laneOrder,
                  std::vector<DataRow>& rows);

/// A sample data file (kind esd or rsd): scan lines from offset 0, the standard header at its end.
/// An empty `laneOrder` is filled from the header's dye names, else kept.
int readSampleTrace(std::span<const std::uint8_t> bytes, InputKind kind, const ReadContext& ctx,
                    std::string& laneOrder, std::vector<DataRow>& rows);

/// The called bases stored in a sample data file's extended header ("BASES CALLED" and
/// "SEQUENCE"); empty when it holds none.
std::string sampleCalledBases(std::span<const std::uint8_t> bytes);

/// The reference sequence: lines with their white space removed, at most 4095 characters read,
/// with a warning when the file holds more.
std::string readReference(std::span<const std::uint8_t> bytes, const ReadContext& ctx);

/// Where a reference file stops being sequence text: the offset of its first byte that is neither
/// printable text nor white space, the file's size when it holds no base letter (A, C, G, T, N or
/// an ambiguity code) at all, nullopt for a usable reference.
std::optional<std::size_t> referenceFault(std::span<const std::uint8_t> bytes);

} // namespace qcrun

namespace qcrun {

/// Reads the trace at `ctx.path` as `kind` into rows and settles the lane order. Returns 0, or
/// nonzero after the kind's message.
int readTrace(InputKind kind, const ReadContext& ctx, std::string& laneOrder, std::vector<DataRow>& rows);

/// The called bases stored in the file at `ctx.path`: asked of ABIF, ESD and SCF files only; empty
/// when the file holds none. `quality`, when given, receives SCF qualities.
std::string storedCalledBases(InputKind kind, const ReadContext& ctx, std::vector<float>* quality);

} // namespace qcrun
