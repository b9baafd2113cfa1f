// NodeErrorTable.h -- the texts of the instrument nodes' 16-bit error words: one table for every
// program that shows them. A program whose own wording differs for a code passes its overrides.
#pragma once

#include <cstdint>
#include <span>

/// The node kinds that have a table. The A/D acquisition and photo diode nodes share one; the
/// current monitoring node has none.
enum class NodeErrorKind {
    Preamp,
    Beam,
    HighVoltage,
    Filter,
    ScanStage,
    Temperature,
    Interface, ///< one code per word, not a set of bits
};

struct NodeErrorRow {
    std::uint16_t code; ///< a bit mask, or for the interface node the whole word
    const char* text;
};

/// The rows in the order they are tested: in the high voltage and temperature tables 0x4000 and
/// 0x8000 come before the self-test bits, and the first row sharing a bit with a word wins.
std::span<const NodeErrorRow> NodeErrorRows(NodeErrorKind kind);

/// The row's text, or the override with the same code when `overrides` has one.
const char* NodeErrorRowText(const NodeErrorRow& row, std::span<const NodeErrorRow> overrides = {});

/// The interface node's text for a code, with `overrides` first; null when the code is no row.
const char* InterfaceErrorText(std::uint16_t code, std::span<const NodeErrorRow> overrides = {});
