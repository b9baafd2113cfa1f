// NodeErrorTableTest.cpp -- the node error texts every program starts from, row by row in their
// order, and the scan controller's posted lines for each of them.
#include <scanlink/NodeErrorTable.h>
#include <scanlink/NodeTable.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Pins the node error table to a second, written-out copy of its rows, and checks that the scan
// controller's lines are built from those rows. kTexts holds all kinds in one list; expectedOf()
// cuts out one kind in order, and the tests compare that slice with NodeErrorRows() and with what
// NodeErrorTexts() returns. Order matters as much as content, because the interface node's posted
// number is a row index. A change to the table therefore has to be made here too, at the same
// place within its kind.
struct Expected {
    // Only the order within a kind counts, since expectedOf() filters on this field. Rows of
    // different kinds could be mixed without changing a result.
    NodeErrorKind kind;
    // For every kind but Interface this is a single bit, and a word may combine several. For
    // Interface it is a whole number: 0x0003 has a text of its own and does not mean 0x0001
    // together with 0x0002. The rows need not rise by code: HighVoltage has 0x8000 before 0x0200,
    // so a word of 0x8200 lists the unknown command first and the converter failure second.
    std::uint16_t code;
    // Compared character by character, so spacing, full stops and spelling must match the table
    // exactly; even a double space after a full stop counts.
    const char* text;
};

// The boards' texts as they are written out, independent of the table under test.
constexpr Expected kTexts[] = {
    {NodeErrorKind::Preamp, 0x0001, "The offset calibration for preamp channel #1 failed."},
    {NodeErrorKind::Preamp, 0x0002, "The offset calibration for preamp channel #2 failed."},
    {NodeErrorKind::Preamp, 0x0004, "The full scale calibration for preamp channel #1 failed."},
    {NodeErrorKind::Preamp, 0x0008, "The full scale calibration for preamp channel #2 failed."},
    {NodeErrorKind::Preamp, 0x0010, "The linearity test for preamp channel #1 failed."},
    {NodeErrorKind::Preamp, 0x0020, "The linearity test for preamp channel #2 failed."},
    {NodeErrorKind::Preamp, 0x8000, "An unknown command was just sent to the preamp board."},
    {NodeErrorKind::Beam, 0x0001, "Cannot move the laser shutter to cover the home switch"},
    {NodeErrorKind::Beam, 0x0002, "Cannot move the laser shutter to uncover the home switch"},
    {NodeErrorKind::Beam, 0x0004, "Cannot move the primary beam splitter to cover the flag"},
    {NodeErrorKind::Beam, 0x0008, "Cannot move the primary beam splitter to uncover the flag"},
    {NodeErrorKind::HighVoltage, 0x0001, "Electrophoresis Voltage has been shut off"},
    {NodeErrorKind::HighVoltage, 0x0002,
     "DANGER! HV power supply is on when it should be off. Call service!"},
    {NodeErrorKind::HighVoltage, 0x0004, "A High Voltage interlock is open"},
    {NodeErrorKind::HighVoltage, 0x0008, "Electrophoresis Voltage could not maintain setpoint"},
    {NodeErrorKind::HighVoltage, 0x0010, "Electrophoresis Voltage was above setpoint"},
    {NodeErrorKind::HighVoltage, 0x0020,
     "Electrophoresis Current above 3000uA maximum. Check Gel concentration and Voltage level"},
    {NodeErrorKind::HighVoltage, 0x4000, "Out of range data sent to HV board, setpoint not changed"},
    {NodeErrorKind::HighVoltage, 0x8000, "An unknown command was sent to the HV controller"},
    {NodeErrorKind::HighVoltage, 0x0200, "High Voltage self test failure - A/D converter"},
    {NodeErrorKind::HighVoltage, 0x0400, "High Voltage self test failure - +10 volt reference"},
    {NodeErrorKind::HighVoltage, 0x0800, "High Voltage self test failure - Voltage D/A converter"},
    {NodeErrorKind::HighVoltage, 0x1000, "High Voltage self test failure - Current D/A converter"},
    {NodeErrorKind::HighVoltage, 0x2000, "High Voltage self test failure - +5V supply voltage"},
    {NodeErrorKind::Filter, 0x0001, "Filter 1 cannot get home"},
    {NodeErrorKind::Filter, 0x0002, "Filter 2 cannot get home"},
    {NodeErrorKind::Filter, 0x0004,
     "Filter 1 was commanded to move to uncover the home sensor but the home sensor is still covered"},
    {NodeErrorKind::Filter, 0x0008,
     "Filter 2 was commanded to move to uncover the home sensor but the home sensor is still covered"},
    {NodeErrorKind::ScanStage, 0x0001, "The secondary beam splitter can't move to uncover the home sensor"},
    {NodeErrorKind::ScanStage, 0x0002, "Cannot move the secondary beam splitter to cover the home sensor"},
    {NodeErrorKind::ScanStage, 0x0004,
     "Cannot find both edges of the stage flag moving the motor on course steps"},
    {NodeErrorKind::ScanStage, 0x0008,
     "Cannot find both edges of the stage flag moving the motor on fine steps"},
    {NodeErrorKind::ScanStage, 0x0010,
     "The inside edge of the stage flag was found but was unable to uncover flag.  Flag was found covered "
     "but should be uncovered.  Stage was driven using course drive steps."},
    {NodeErrorKind::ScanStage, 0x0020,
     "The inside edge of the stage flag was found but was unable to uncover flag.  Flag was found covered "
     "but should be uncovered.  Stage was driven using fine drive steps."},
    {NodeErrorKind::ScanStage, 0x0040, "Scan stage motor can't get to home sensor"},
    {NodeErrorKind::ScanStage, 0x0080,
     "The end of travel for the focus motor was encountered moving the stage toward the arrays."},
    {NodeErrorKind::ScanStage, 0x0100,
     "The end of travel for the focus motor was encountered moving the stage away from the arrays."},
    {NodeErrorKind::ScanStage, 0x0200, "Unable to find home position"},
    {NodeErrorKind::ScanStage, 0x0400, "Command sent during while scanning.   Command ignored."},
    {NodeErrorKind::ScanStage, 0x0800, "Number of steps to move focus during scan too big."},
    {NodeErrorKind::Temperature, 0x0001, "The temperature is not at setpoint"},
    {NodeErrorKind::Temperature, 0x0002, "Power to the heaters has been lost"},
    {NodeErrorKind::Temperature, 0x0004, "Power to the Coolers has been lost"},
    {NodeErrorKind::Temperature, 0x0008, "The temperature control is off"},
    {NodeErrorKind::Temperature, 0x0010, "The electrophoresis compartment door is open"},
    {NodeErrorKind::Temperature, 0x0020, "A temperature sensor is bad, oven has been shut down"},
    {NodeErrorKind::Temperature, 0x0040, "Heaters on; temperture not rising.  Oven shut down!"},
    {NodeErrorKind::Temperature, 0x0080, "One or more of the TE Coolers has failed"},
    {NodeErrorKind::Temperature, 0x4000, "Out of range data sent to tmpr, setpoint not changed"},
    {NodeErrorKind::Temperature, 0x8000, "Unknown command was sent to Temperature controller"},
    {NodeErrorKind::Temperature, 0x0200, "Self test failure - A/D ground input test"},
    {NodeErrorKind::Temperature, 0x0400, "Self test failure - A/D 1K reference test"},
    {NodeErrorKind::Temperature, 0x0800, "Self test failure - A/D 10K reference test"},
    {NodeErrorKind::Temperature, 0x1000, "Self test failure - A/D Maximum reference test"},
    {NodeErrorKind::Interface, 0x0001, "No Air flow in Blue Laser. Laser shut off."},
    {NodeErrorKind::Interface, 0x0002, "Green Laser did not turn on"},
    {NodeErrorKind::Interface, 0x0003, "Green Laser over temperature"},
    {NodeErrorKind::Interface, 0x0010, "Blue Laser Not on"},
    {NodeErrorKind::Interface, 0x0011, "Blue laser power is low"},
    {NodeErrorKind::Interface, 0x0012, "Blue laser idle.  Remove idle command from macro"},
    {NodeErrorKind::Interface, 0x0013, "Laser Shutter Failure. All Lasers turned off"},
    {NodeErrorKind::Interface, 0x0021, "Anode stage not down. Sensor 1"},
    {NodeErrorKind::Interface, 0x0022, "Anode stage not down. Sensor 2"},
    {NodeErrorKind::Interface, 0x0024, "Anode stage not up. Sensor 3"},
    {NodeErrorKind::Interface, 0x0025, "Anode stage not up. Sensor 2"},
    {NodeErrorKind::Interface, 0x0026, "Anode stage not up. Sensor 1"},
    {NodeErrorKind::Interface, 0x002A, "Anode door open. Sensor 1"},
    {NodeErrorKind::Interface, 0x002B, "Anode door open. Sensor 2"},
    {NodeErrorKind::Interface, 0x002C, "Anode door open. Dual mechanical switch"},
    {NodeErrorKind::Interface, 0x002F, "Cannot lower anode stage with pressure on"},
    {NodeErrorKind::Interface, 0x0030, "Anode step not completed within time limit"},
    {NodeErrorKind::Interface, 0x0040, "Cathode door open. Sensor 1"},
    {NodeErrorKind::Interface, 0x0041, "Cathode door open. Sensor 2"},
    {NodeErrorKind::Interface, 0x0042, "Cannot lower cathode stage with pressure on"},
    {NodeErrorKind::Interface, 0x0043, "Wrong Container on cathode stage"},
    {NodeErrorKind::Interface, 0x0044, "Cathode Stage Not Down"},
    {NodeErrorKind::Interface, 0x0045, "Cathode Stage Not Up"},
    {NodeErrorKind::Interface, 0x0048, "No Container on cathode stage.  Stage cannot be raised"},
    {NodeErrorKind::Interface, 0x0049, "Cathode step not completed within time limit"},
    {NodeErrorKind::Interface, 0x004A, "CapArray hldr UP"},
    {NodeErrorKind::Interface, 0x004B, "No Container on cathode stage after lowering stage."},
    {NodeErrorKind::Interface, 0x0050, "Z_Unlock Fails"},
    {NodeErrorKind::Interface, 0x0051, "Z_Lock Fails"},
    {NodeErrorKind::Interface, 0x0052, "Idxr fails - L/R"},
    {NodeErrorKind::Interface, 0x0053, "Idxr fails - F/B"},
    {NodeErrorKind::Interface, 0x0054, "Array stg lower"},
    {NodeErrorKind::Interface, 0x0055, "Array stg raise"},
    {NodeErrorKind::Interface, 0x0056, "Use Index 1 - 4"},
    {NodeErrorKind::Interface, 0x0057, "Idx not at POS 1"},
    {NodeErrorKind::Interface, 0x0058, "Idx not at POS 2"},
    {NodeErrorKind::Interface, 0x0059, "Idx not at POS 3"},
    {NodeErrorKind::Interface, 0x005A, "Idx not at POS 4"},
    {NodeErrorKind::Interface, 0x0060, "Electrophoresis Compartment Door Open"},
    {NodeErrorKind::Interface, 0x0061, "Filter Door Open"},
    {NodeErrorKind::Interface, 0x0062, "Interlock System Failure; Service Door"},
    {NodeErrorKind::Interface, 0x0063, "Interlock System Failure; Anode Stage"},
    {NodeErrorKind::Interface, 0x0064, "Interlock System Failure; Cathode Stage"},
    {NodeErrorKind::Interface, 0x0065, "Interlock System Failure; HV readback."},
    {NodeErrorKind::Interface, 0x0066, "Interlock System Failure; Interlock open when all doors closed."},
    {NodeErrorKind::Interface, 0x0080, "Clamp Locked"},
    {NodeErrorKind::Interface, 0x0081, "Clamp is neither unlocked nor locked (unknown position)"},
    {NodeErrorKind::Interface, 0x0082, "Clamp is unlocked"},
    {NodeErrorKind::Interface, 0x0083, "Anode cover not locked"},
    {NodeErrorKind::Interface, 0x00A0, "No LED display; a connection may be loose"},
    {NodeErrorKind::Interface, 0x00C0, "Low-pressure supply is low"},
    {NodeErrorKind::Interface, 0x00C1, "High-pressure supply is low"},
    {NodeErrorKind::Interface, 0x00C2, "Pressure not vented"},
    {NodeErrorKind::Interface, 0x00C4, "Compressed air supply is low"},
    {NodeErrorKind::Interface, 0x00C6, "High-pressure supply is too high.  Pressure not applied."},
    {NodeErrorKind::Interface, 0x00E0, "Pressure is on:  Cannot perform requested action"},
    {NodeErrorKind::Interface, 0x00E1, "A command was issued while a command was in progress"},
    {NodeErrorKind::Interface, 0x00FF, "An unknown command was sent to the interface board"},
};

// The row test walks this list, so a kind left out of it would go unchecked without any failure. A
// new kind needs an entry here as well as its rows in kTexts.
constexpr NodeErrorKind kKinds[] = {
    NodeErrorKind::Preamp,    NodeErrorKind::Beam,        NodeErrorKind::HighVoltage, NodeErrorKind::Filter,
    NodeErrorKind::ScanStage, NodeErrorKind::Temperature, NodeErrorKind::Interface};

// Returns the rows of one kind in the order kTexts lists them. The index in the result is thus the
// row number within that kind's table, which the row comparison and the "Intc error" check both
// rely on. A kind without rows gives an empty vector.
std::vector<Expected> expectedOf(NodeErrorKind kind)
{
    std::vector<Expected> rows;
    for (const Expected& e : kTexts)
        if (e.kind == kind)
            rows.push_back(e);
    return rows;
}

} // namespace

// Compares each kind's table with its expected rows, position by position. A lookup by code would
// miss two rows that had changed places, yet such a swap would alter the numbers posted for the
// interface node and the order of lines for a word with several bits set.
TEST(NodeErrorTable, EveryTableHoldsItsRowsInOrder)
{
    for (const NodeErrorKind kind : kKinds) {
        const std::vector<Expected> expected = expectedOf(kind);
        const std::span<const NodeErrorRow> rows = NodeErrorRows(kind);
        // Has to be an ASSERT: the loop below uses one index for both lists, and a shorter
        // expected list would be read past its end. A mismatch ends the whole test, so the kinds
        // after this one are not compared in that run.
        ASSERT_EQ(rows.size(), expected.size()) << static_cast<int>(kind);
        for (std::size_t i = 0; i < rows.size(); ++i) {
            // An EXPECT lets the loop go on, so one run reports every row that differs. The kind
            // is printed as its number, because the enumeration has no text form here.
            EXPECT_EQ(rows[i].code, expected[i].code) << static_cast<int>(kind) << " row " << i;
            // STREQ compares the characters; EXPECT_EQ on two char pointers would compare
            // addresses, which differ or agree regardless of the text.
            EXPECT_STREQ(rows[i].text, expected[i].text) << static_cast<int>(kind) << " row " << i;
        }
    }
}

// Checks the lookup of a single interface code, with and without a caller's own rows. The override
// list is passed on each call and leaves no trace: the same code asked for without it gives the
// table's text again.
TEST(NodeErrorTable, OverridesReplaceOnlyTheirOwnCode)
{
    // One override for a code the table has. The next three checks ask for that code with the
    // list, for the same code without it, and for its neighbour 0x4B with it, which must keep its
    // own text.
    constexpr NodeErrorRow kOwn[] = {{0x4A, "own text"}};
    EXPECT_STREQ(InterfaceErrorText(0x4A, kOwn), "own text");
    EXPECT_STREQ(InterfaceErrorText(0x4A), "CapArray hldr UP");
    EXPECT_STREQ(InterfaceErrorText(0x4B, kOwn), "No Container on cathode stage after lowering stage.");
    // An override adds no code the board does not send.
    constexpr NodeErrorRow kStray[] = {{0x14, "stray"}};
    // 0x14 is in no interface row, so the result is null although the override list names it. The
    // table alone decides which codes exist; an override only changes the wording.
    EXPECT_EQ(InterfaceErrorText(0x14, kStray), nullptr);
    // Zero is no code of the table either and gives null here. NodeErrorTexts() differs on this
    // point: for the interface node it answers a zero word with a line of its own.
    EXPECT_EQ(InterfaceErrorText(0), nullptr);
}

// The scan controller posts "<node> - <text>" for every bit set, and for the interface node a
// numbered "Intc error" line before its text.
TEST(NodeErrorTable, ScanControllerPostsEveryRowUnderItsNodesName)
{
    struct Node {
        // The node's position in the node table, as NodeErrorTexts() takes it. Together with the
        // name below it pins that order: if two nodes changed places, the prefix would no longer
        // match.
        int index;
        const char* name;
        // Says which slice of kTexts the node's words are read against. It repeats by hand the
        // choice NodeErrorTexts() makes by name, so a node tied to the wrong table shows up here.
        NodeErrorKind kind;
    };
    // Lists the nodes whose word is a bit mask. Index 5, the interface node, is checked separately
    // below because its word is a number, and index 2 is absent because its line is a plain hex
    // code with no table behind it. Adaq and PDio share the Preamp rows, so the same word must
    // give the same texts under two different names.
    constexpr Node kMaskNodes[] = {
        {0, "Adaq", NodeErrorKind::Preamp},      {1, "Beam", NodeErrorKind::Beam},
        {3, "Ephv", NodeErrorKind::HighVoltage}, {4, "Fltr", NodeErrorKind::Filter},
        {6, "Scan", NodeErrorKind::ScanStage},   {7, "Tmpr", NodeErrorKind::Temperature},
        {8, "PDio", NodeErrorKind::Preamp},
    };
    // Each code of these kinds has one bit set, so exactly one line is expected. Word 0x10 for
    // node 7 must give only "Tmpr - The electrophoresis compartment door is open". Words with
    // several bits set are not tried in this test.
    for (const Node& node : kMaskNodes)
        for (const Expected& e : expectedOf(node.kind))
            EXPECT_EQ(NodeErrorTexts(node.index, e.code),
                      std::vector<std::string>{std::string(node.name) + " - " + e.text})
                << node.name << std::hex << " 0x" << e.code;
    // The interface codes run from row 0, code 0x0001, to row 57, code 0x00FF. The posted number
    // is this row index and not the code, so a row inserted in the middle would renumber all those
    // after it.
    const std::vector<Expected> codes = expectedOf(NodeErrorKind::Interface);
    // Code 0x4A, for example, stands in row 25, so it must give "Intc error 25" and then "Intc -
    // CapArray hldr UP". The number is decimal and counts from zero. A zero word is not covered,
    // since no row has that code.
    for (std::size_t row = 0; row < codes.size(); ++row)
        EXPECT_EQ(NodeErrorTexts(5, codes[row].code),
                  (std::vector<std::string>{"Intc error " + std::to_string(row),
                                            std::string("Intc - ") + codes[row].text}));
}
