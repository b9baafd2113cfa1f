// NodeTable.h -- the instrument's nodes, their codes and the texts of their error words: one
// table for the scan controller, which posts the texts, and the run-control program, which shows
// them with a node error.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

/// The instrument's nine nodes; index 9 means no node.
inline constexpr int kNodeCount = 9;
inline constexpr int kNoNode = 9;

struct NodeInfo {
    const char* name;
    std::uint32_t command; ///< the node's command code
    std::uint32_t state; ///< the code of its state answer
    std::uint32_t answer; ///< the code of its status answer
};

/// Index 0 to 8: Adaq, Beam, CMon, Ephv, Fltr, Intc, Scan, Tmpr, PDio; null otherwise.
const NodeInfo* NodeAt(int node);
/// The index of the node whose command, state or answer code this is; 9 when none.
int NodeIndexOfCode(std::uint32_t code);
/// The texts of a node's error word, as PostNodeErrorTexts posts them (empty for a node index
/// above 8 or a word that names nothing).
std::vector<std::string> NodeErrorTexts(int node, std::uint16_t word);
