// NodeErrors.h -- CNodeErrors, the texts of a node error as the run-control program shows them.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

class CNodeErrors {
public:
    CNodeErrors() = default;
    ~CNodeErrors() = default;
    /// `text` the node's name and ": ", `lines` the "<node> - <text>" lines of its error word;
    /// both empty for a node index outside the table.
    void GetString(int node, std::uint16_t code, std::string* text, std::vector<std::string>& lines) const;
};
