// EscNodes.h -- the nine nodes behind the scan controller: their message codes, status blocks and
// the place of their state bytes in status packets.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace siminstrument::esc {

struct NodeInfo {
    const char* name;
    std::uint16_t command; ///< node code of a command to the node
    std::uint16_t state; ///< node code asking for the node's state byte
    std::uint16_t answer; ///< node code asking for the node's status block
    std::size_t blockLength; ///< bytes of the status block
    std::size_t errorAt; ///< the block's big-endian error word
    std::size_t packetByte; ///< the node's state byte in a status packet
};

constexpr int kNodes = 9;
constexpr NodeInfo kNodeTable[kNodes] = {
    {"Adaq", 47, 7, 48, 16, 10, 34},  {"Beam", 57, 9, 58, 32, 29, 36},  {"CMon", 59, 5, 60, 32, 29, 32},
    {"Ephv", 45, 6, 46, 20, 1, 33},   {"Fltr", 55, 10, 56, 32, 29, 37}, {"Intc", 51, 12, 52, 16, 8, 39},
    {"Scan", 53, 11, 54, 32, 29, 38}, {"Tmpr", 49, 8, 50, 20, 1, 35},   {"PDio", 71, 66, 72, 16, 10, 68},
};
constexpr int kScanNode = 6;
constexpr int kIntcNode = 5;
constexpr int kTmprNode = 7;

constexpr std::uint8_t kNodeIdle = 0x02;
constexpr std::uint8_t kNodeFailed = 0x04;
constexpr std::uint8_t kNodeBusy = 0x10;

/// The node whose name (any case) or index ("0" to "8") `text` is.
std::optional<int> nodeIndexOf(std::string_view text);

} // namespace siminstrument::esc
