// NodeTable.cpp -- the instrument's nodes, their codes and the texts of their error words.
#include <scanlink/NodeTable.h>

#include <scanlink/NodeErrorTable.h>

#include <cstdio>

namespace {

// Holds the fixed table of the instrument's nodes and turns a node's error word into the lines to
// post. A node is known by its index here, so the row order is part of the interface.
// NodeErrorTexts() picks the reading of the word by node name: most nodes treat it as a bit mask,
// Intc as a single number, CMon as plain hex. The texts come from NodeErrorRows().
constexpr NodeInfo kNodes[kNodeCount] = {
    {"Adaq", 47, 7, 48},  {"Beam", 57, 9, 58},  {"CMon", 59, 5, 60},
    {"Ephv", 45, 6, 46},  {"Fltr", 55, 10, 56}, {"Intc", 51, 12, 52},
    {"Scan", 53, 11, 54}, {"Tmpr", 49, 8, 50},  {"PDio", 71, 66, 72},
};

std::string nodeText(const char* node, const char* text)
{
    return std::string(node) + " - " + text;
}

// Unlike a one-line status, the scan controller posts a line for every bit set.
void addBitTexts(std::vector<std::string>& texts, const char* node, NodeErrorKind kind, std::uint16_t word)
{
    // Lines come out in table order, not bit order; a bit without a row adds nothing, and a zero
    // word gives no lines.
    for (const NodeErrorRow& row : NodeErrorRows(kind))
        if (word & row.code)
            texts.push_back(nodeText(node, row.text));
}

void addInterfaceTexts(std::vector<std::string>& texts, const char* node, std::uint16_t word)
{
    const std::span<const NodeErrorRow> rows = NodeErrorRows(NodeErrorKind::Interface);
    // A zero word matches a row of its own after the table's, so its number is the row count.
    std::size_t row = 0;
    const char* text = "Error value not found";
    if (word != 0) {
        // The word is compared whole, not by bits: 0x30 finds only the row whose code is 0x30.
        while (row < rows.size() && rows[row].code != word)
            ++row;
        // An unlisted nonzero word posts nothing, not even the number line.
        if (row == rows.size())
            return;
        text = rows[row].text;
    } else
        row = rows.size();
    texts.push_back("Intc error " + std::to_string(row));
    texts.push_back(nodeText(node, text));
}

} // namespace

const NodeInfo* NodeAt(int node)
{
    return node >= 0 && node < kNodeCount ? &kNodes[node] : nullptr;
}

int NodeIndexOfCode(std::uint32_t code)
{
    // Any of a node's three codes finds it, so 47, 7 and 48 all give index 0.
    for (int i = 0; i < kNodeCount; ++i)
        if (kNodes[i].command == code || kNodes[i].state == code || kNodes[i].answer == code)
            return i;
    return kNoNode;
}

std::vector<std::string> NodeErrorTexts(int node, std::uint16_t word)
{
    std::vector<std::string> texts;
    const NodeInfo* info = NodeAt(node);
    if (!info)
        return texts;
    const std::string name = info->name;
    // A std::string makes these comparisons go by characters, not by pointer.
    if (name == "Adaq" || name == "PDio")
        addBitTexts(texts, info->name, NodeErrorKind::Preamp, word);
    else if (name == "Beam")
        addBitTexts(texts, info->name, NodeErrorKind::Beam, word);
    else if (name == "Ephv")
        addBitTexts(texts, info->name, NodeErrorKind::HighVoltage, word);
    else if (name == "Fltr")
        addBitTexts(texts, info->name, NodeErrorKind::Filter, word);
    else if (name == "Scan")
        addBitTexts(texts, info->name, NodeErrorKind::ScanStage, word);
    else if (name == "Tmpr")
        addBitTexts(texts, info->name, NodeErrorKind::Temperature, word);
    else if (name == "CMon") {
        char text[64];
        std::snprintf(text, sizeof text, "%s - Error Code %x", info->name, word);
        texts.push_back(text);
    } else if (name == "Intc")
        addInterfaceTexts(texts, info->name, word);
    return texts;
}
