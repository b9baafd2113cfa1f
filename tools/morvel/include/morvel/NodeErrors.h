// NodeErrors.h -- the one-line texts of the instrument nodes' 16-bit error words.
#pragma once

#include <cstdint>
#include <string>

namespace morvel {

/// The kinds of node whose error word has its own table. The A/D acquisition and photo diode
/// nodes share theirs.
enum class NodeKind {
    Acquisition,
    PhotoDiode,
    Beam,
    HighVoltage,
    Filter,
    ScanStage,
    Temperature,
    Interface, ///< one code per word, not a set of bits
    CurrentMonitor, ///< no table: every non-zero word is "Error 0x.."
};

/// "Normal" for 0; otherwise the text of the first row that matches the word, else
/// "Unknown Error 0x%x" (lower-case hexadecimal, no leading zeros).
std::string NodeErrorText(NodeKind kind, std::uint16_t word);

} // namespace morvel
