// NodeErrorsTest.cpp -- the node error texts: table order, code lookup and the unknown forms.
#include <morvel/NodeErrors.h>
#include <scanlink/NodeErrorTable.h>

#include <gtest/gtest.h>

using morvel::NodeErrorText;
using morvel::NodeKind;

// Checks how NodeErrorText turns a node's 16-bit error word into a sentence. For most kinds the
// word is a set of bits and the first table row that matches gives the text, while the interface
// node's word is a single code that must match exactly. Zero reads "Normal", and a word without a
// row shows its value in lower-case hex. The tests try chosen words, count the interface codes and
// then compare every row with the shared table.
TEST(NodeErrors, WordsDecodeByTheirNodesTable)
{
    struct Case {
        NodeKind kind;
        std::uint16_t word;
        const char* text;
    };
    // 0x4200 is 0x4000 + 0x0200 and only the first match is shown, so row order decides the text.
    // The current monitor words show as plain "Error" with the value, not as "Unknown Error".
    const Case cases[] = {
        {NodeKind::HighVoltage, 0x0000, "Normal"},
        // The out-of-range bit is tested before the self-test bit it comes with.
        {NodeKind::HighVoltage, 0x4200, "Out of range data sent to HV board, setpoint not changed"},
        {NodeKind::HighVoltage, 0x0200, "High Voltage self test failure - A/D converter"},
        {NodeKind::Temperature, 0x0009, "The temperature is not at setpoint"},
        {NodeKind::Temperature, 0x9000, "Unknown command was sent to Temperature controller"},
        {NodeKind::Interface, 0x14, "Unknown Error 0x14"},
        {NodeKind::Interface, 0xFF, "An unknown command was sent to the interface board"},
        {NodeKind::Interface, 0x2A, "Anode door open. Sensor 1"},
        // A code table matches whole words: 0x2A | 0x100 is no code.
        {NodeKind::Interface, 0x12A, "Unknown Error 0x12a"},
        {NodeKind::Filter, 0x0010, "Unknown Error 0x10"},
        {NodeKind::CurrentMonitor, 0x00A5, "Error 0xa5"},
        {NodeKind::CurrentMonitor, 0x0000, "Normal"},
        {NodeKind::PhotoDiode, 0x8001, "The offset calibration for preamp channel #1 failed."},
        {NodeKind::Acquisition, 0x0040, "Unknown Error 0x40"},
        {NodeKind::Beam, 0x000C, "Cannot move the primary beam splitter to cover the flag"},
        {NodeKind::ScanStage, 0x0C00, "Command sent during while scanning.   Command ignored."},
        {NodeKind::ScanStage, 0xF000, "Unknown Error 0xf000"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(NodeErrorText(c.kind, c.word), c.text) << std::hex << c.word;
}

TEST(NodeErrors, InterfaceTableHoldsItsFiftyEightCodes)
{
    int known = 0;
    // Starts at 1 because code 0 reads "Normal" and would be counted as known. rfind with position
    // 0 only tests whether the text begins with "Unknown Error".
    for (unsigned code = 1; code <= 0xFF; ++code)
        if (NodeErrorText(NodeKind::Interface, static_cast<std::uint16_t>(code)).rfind("Unknown Error", 0) !=
            0)
            ++known;
    EXPECT_EQ(known, 58);
}

// The status line shows the shared text of every row unchanged: a lone bit or code gives its row.
TEST(NodeErrors, EveryRowShowsTheSharedText)
{
    struct Kind {
        NodeKind kind;
        NodeErrorKind table;
    };
    // Acquisition and photo diode nodes share the preamp table. The current monitor is left out,
    // as its words are shown only as numbers.
    constexpr Kind kKinds[] = {
        {NodeKind::Acquisition, NodeErrorKind::Preamp},
        {NodeKind::PhotoDiode, NodeErrorKind::Preamp},
        {NodeKind::Beam, NodeErrorKind::Beam},
        {NodeKind::HighVoltage, NodeErrorKind::HighVoltage},
        {NodeKind::Filter, NodeErrorKind::Filter},
        {NodeKind::ScanStage, NodeErrorKind::ScanStage},
        {NodeKind::Temperature, NodeErrorKind::Temperature},
        {NodeKind::Interface, NodeErrorKind::Interface},
    };
    // Also guards the order of rows: if two rows had the same code but different texts, the later
    // one would get the earlier one's text and fail.
    for (const Kind& k : kKinds)
        for (const NodeErrorRow& row : NodeErrorRows(k.table))
            EXPECT_EQ(NodeErrorText(k.kind, row.code), row.text) << std::hex << row.code;
    // Literal texts, because the loop above compares the table with itself and would not notice a
    // wrong entry in it.
    EXPECT_EQ(NodeErrorText(NodeKind::Interface, 0x4A), "CapArray hldr UP");
    EXPECT_EQ(NodeErrorText(NodeKind::Interface, 0xC6),
              "High-pressure supply is too high.  Pressure not applied.");
}
