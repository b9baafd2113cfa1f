// NodeErrors.cpp -- a node error word decoded to its one-line status text.
#include <morvel/NodeErrors.h>

#include <scanlink/NodeErrorTable.h>

#include <cstdio>

namespace morvel {

namespace {

std::string hexText(const char* format, std::uint16_t word)
{
    char text[32];
    std::snprintf(text, sizeof text, format, static_cast<unsigned>(word));
    return text;
}

NodeErrorKind tableOf(NodeKind kind)
{
    switch (kind) {
    case NodeKind::Acquisition:
    case NodeKind::PhotoDiode:
        return NodeErrorKind::Preamp;
    case NodeKind::Beam:
        return NodeErrorKind::Beam;
    case NodeKind::HighVoltage:
        return NodeErrorKind::HighVoltage;
    case NodeKind::Filter:
        return NodeErrorKind::Filter;
    case NodeKind::ScanStage:
        return NodeErrorKind::ScanStage;
    case NodeKind::Temperature:
        return NodeErrorKind::Temperature;
    default:
        return NodeErrorKind::Interface;
    }
}

} // namespace

// The status shows the shared texts unchanged, so the program has no overrides of its own.
std::string NodeErrorText(NodeKind kind, std::uint16_t word)
{
    if (word == 0)
        return "Normal";
    if (kind == NodeKind::CurrentMonitor)
        return hexText("Error 0x%x", word);
    if (kind == NodeKind::Interface) {
        if (const char* text = InterfaceErrorText(word))
            return text;
    } else {
        // Only the first row sharing a bit is shown, so the rows' order decides.
        for (const NodeErrorRow& row : NodeErrorRows(tableOf(kind)))
            if (row.code & word)
                return row.text;
    }
    return hexText("Unknown Error 0x%x", word);
}

} // namespace morvel
