// NodeStatusTest.cpp -- the node status dialogs' readouts decoded from host records made here.
#include <morvel/HostRecord.h>
#include <morvel/NodeStatus.h>

#include <gtest/gtest.h>

#include <initializer_list>
#include <optional>
#include <string>
#include <utility>

using namespace morvel;

namespace {

// Feeds hand-made host records to the node dialogs' decoders and checks the fields they return,
// each a control id with its text and colour. A test sets only the bytes it cares about and relies
// on the rest being zero. Measured values are stored high byte first, but error words are in the
// machine's order, so their low byte comes first here. A decoder leaves a field out when a value
// has no text, and the control then keeps what it showed before.
HOST_STATUS recordWith(std::initializer_list<std::pair<std::size_t, std::uint8_t>> bytes)
{
    HOST_STATUS r;
    for (auto [at, value] : bytes)
        r.bytes[at] = value;
    return r;
}

// Returns the first field with this id, or nothing if the decoder left it out. Tests that
// dereference the result directly count on the field being there.
std::optional<NodeField> fieldOf(const std::vector<NodeField>& fields, int id)
{
    for (const NodeField& f : fields)
        if (f.id == id)
            return f;
    return std::nullopt;
}

// Gives a missing field a text of its own, so a table of cases can expect "no change" just like
// any other text.
std::string textOf(const std::vector<NodeField>& fields, int id)
{
    auto f = fieldOf(fields, id);
    return f ? f->text : "(left as it was)";
}

constexpr auto Red = ReadoutColour::Red;
constexpr auto Green = ReadoutColour::Green;
constexpr auto Yellow = ReadoutColour::Yellow;

} // namespace

TEST(NodeStatus, StatusByteGivesFourTextsInBothDialogKinds)
{
    // 0x15 has bits 0, 2 and 4 set and gives the failed, scanning and busy texts; 0x02 gives the
    // quiet ones.
    const HOST_STATUS r = recordWith({{644 + kNodeEphv, 0x15}, {644 + kNodeTmpr, 0x02}});
    // A single-node dialog uses 1239 and 1229 for scanning and busy whichever node it shows, while
    // the self test and failure ids still depend on the node.
    EXPECT_EQ(NodeStatusRow(r, kNodeEphv), (std::vector<NodeField>{{1203, "Failed", Red},
                                                                   {1239, "Scanning", Yellow},
                                                                   {1213, "Failed", Red},
                                                                   {1229, "Busy", Yellow}}));
    const auto all = AllNodeStatusFields(r);
    // Nine nodes with four texts each. Here every id depends on the node, so this node's scanning
    // text moves from 1239 to 1233 and its busy text from 1229 to 1223.
    ASSERT_EQ(all.size(), 36u);
    EXPECT_EQ(*fieldOf(all, 1203), (NodeField{1203, "Failed", Red}));
    EXPECT_EQ(*fieldOf(all, 1233), (NodeField{1233, "Scanning", Yellow}));
    EXPECT_EQ(*fieldOf(all, 1213), (NodeField{1213, "Failed", Red}));
    EXPECT_EQ(*fieldOf(all, 1223), (NodeField{1223, "Busy", Yellow}));
    EXPECT_EQ(*fieldOf(all, 1208), (NodeField{1208, "Passed", Green}));
    EXPECT_EQ(*fieldOf(all, 1238), (NodeField{1238, "Idle", Yellow}));
    EXPECT_EQ(*fieldOf(all, 1218), (NodeField{1218, "Normal", Green}));
    EXPECT_EQ(*fieldOf(all, 1228), (NodeField{1228, "Idle", Yellow}));
    EXPECT_EQ(NodeRefreshLine(kNodePDio), "Node PDio");
}

TEST(NodeStatus, AcquisitionAndPhotoDiodeReadouts)
{
    struct Case {
        const char* name;
        NodeIndex node;
        HOST_STATUS record;
        int id;
        std::string text;
    };
    // The photo diode bytes tested here lie 138 after their acquisition counterparts, for example
    // the divisor at 792 instead of 654, but the control ids follow no such fixed step. Divisor 0
    // has a result of its own, 100000.0. Channel count 3 and scan mode 7 have no text, so the
    // decoder returns no field for them.
    const Case cases[] = {
        {"divisor 0", kNodeAdaq, recordWith({}), 1240, "100000.0"},
        {"divisor 250", kNodeAdaq, recordWith({{654, 0x00}, {655, 0xFA}}), 1240, "10000.0"},
        {"photo diode divisor 250", kNodePDio, recordWith({{792, 0x00}, {793, 0xFA}}), 1308, "10000.0"},
        {"PMT 1 byte 255", kNodeAdaq, recordWith({{659, 255}}), 1243, "1100.0"},
        {"PMT 2 byte 0", kNodeAdaq, recordWith({}), 1244, " 0.0"},
        {"photo diode PMT 2", kNodePDio, recordWith({{798, 255}}), 1313, "1100.0"},
        {"external source", kNodeAdaq, recordWith({{656, 1}}), 1242, "External"},
        {"channels converted 2", kNodeAdaq, recordWith({{658, 2}}), 1247, "2"},
        {"channels converted 3 keeps the text", kNodeAdaq, recordWith({{658, 3}}), 1247, "(left as it was)"},
        {"scan mode 2", kNodePDio, recordWith({{799, 2}}), 1314, "Start Line Sync"},
        {"scan mode 7 keeps the text", kNodeAdaq, recordWith({{661, 7}}), 1245, "(left as it was)"},
        {"separation channels", kNodeAdaq, recordWith({{662, 96}}), 1246, "96"},
        {"16-bit converter", kNodePDio, recordWith({{803, 16}}), 1157, "16"},
        {"other converter", kNodeAdaq, recordWith({{665, 14}}), 1157, "12"},
        {"error 0x0003: first row only", kNodeAdaq, recordWith({{663, 0x03}}), kNodeErrorId,
         "The offset calibration for preamp channel #1 failed."},
        {"error 0x0040", kNodePDio, recordWith({{801, 0x40}}), kNodeErrorId, "Unknown Error 0x40"},
        {"no error", kNodeAdaq, recordWith({}), kNodeErrorId, "Normal"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(AcquisitionNodeFields(c.record, c.node), c.id), c.text) << c.name;
}

TEST(NodeStatus, TemperatureUsesTheSinglePrecisionHundredth)
{
    // 2505 hundredths are 25.05, which in double precision would print as 25.1. The
    // single-precision 0.01 is slightly too small, giving about 25.0499994, which prints as 25.0.
    const HOST_STATUS r = recordWith({{838, 0x09},
                                      {839, 0xC9}, // 2505
                                      {842, 0xFF},
                                      {843, 0x9C}, // -100
                                      {844, 0x01},
                                      {845, 0xF4}, // 500 tenths
                                      {848, 0x00},
                                      {849, 0x01},
                                      {836, 0x09}});
    const auto fields = TemperatureNodeFields(r);
    EXPECT_EQ(textOf(fields, 1316), "25.0");
    // 0xFF9C has to be read as a signed 16-bit value, -100; unsigned it would be 65436.
    EXPECT_EQ(textOf(fields, 1320), "-1.0");
    EXPECT_EQ(textOf(fields, 1322), "50.0");
    EXPECT_EQ(textOf(fields, 1321), "On");
    // Numbers are padded to four characters, hence the leading space. This value comes from bytes
    // the record leaves at zero.
    EXPECT_EQ(textOf(fields, 1317), " 0.0");
    EXPECT_EQ(textOf(fields, kNodeErrorId), "The temperature is not at setpoint");
    // The error text is the last field of this list, whereas the simpler nodes tested below have
    // it first.
    EXPECT_EQ(fields.back().id, kNodeErrorId);
}

TEST(NodeStatus, InterfaceSensorsContainerAndIndicators)
{
    struct Case {
        const char* name;
        HOST_STATUS record;
        int id;
        std::string text;
    };
    // The meaning of a set bit varies by row: a set door bit is "Open", but a set green laser bit
    // is "Off", and a clear air flow bit is "Failed". The container uses two bits of byte 779,
    // where 0x20 alone is a tank, neither is a plate, and both together are "Unknown". One byte,
    // 0x04 at 781, opens service door #1 and leaves #2 closed.
    const Case cases[] = {
        {"container bits 0x60", recordWith({{779, 0x60}}), 1307, "Unknown"},
        {"tank", recordWith({{779, 0x20}}), 1307, "Tank"},
        {"plate", recordWith({}), 1307, "Microtiter Plate"},
        {"anode optic set", recordWith({{779, 0x80}}), 1264, "Not Blocked"},
        {"anode stage up #3 set", recordWith({{780, 0x20}}), 1268, "Open"},
        {"service door #2 clear", recordWith({{781, 0x04}}), 1275, "Closed"},
        {"service door #1 set", recordWith({{781, 0x04}}), 1273, "Open"},
        {"green laser bit set", recordWith({{784, 0x04}}), 1285, "Off"},
        {"air flow clear", recordWith({}), 1293, "Failed"},
        {"full power", recordWith({{785, 0x80}}), 1305, "Yes"},
        {"high pressure 210", recordWith({{788, 210}}), 1306, "1001.7"},
        {"code 0x14", recordWith({{786, 0x14}}), kNodeErrorId, "Unknown Error 0x14"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(textOf(InterfaceNodeFields(c.record), c.id), c.text) << c.name;

    // Without the full "CV1" in bytes 620 to 622 the row stays hidden, even with all the indicator
    // bits set.
    EXPECT_FALSE(InterfaceIndicators(recordWith({{622, '1'}, {782, 0xFF}})).shown);
    // 0x41 has two bits set, so exactly two of the five indicators, the first and the fourth, turn
    // red.
    const IndicatorRow row =
        InterfaceIndicators(recordWith({{620, 'C'}, {621, 'V'}, {622, '1'}, {782, 0x41}}));
    EXPECT_TRUE(row.shown);
    EXPECT_EQ(row.red, (std::array<bool, 5>{true, false, false, true, false})); // Z Lock and B1
}

TEST(NodeStatus, HighVoltageScanAndSimpleNodes)
{
    // One record serves several nodes at once, which also shows that each decoder reads only its
    // own bytes. 0x1F40 is 8000 and 0x0064 is 100, high byte first, while the error word 0x4200 is
    // stored as 0x00, 0x42.
    const HOST_STATUS r = recordWith({{731, 0x1F},
                                      {732, 0x40}, // 8000 V
                                      {735, 0x00},
                                      {736, 0x64}, // 100 uA
                                      {729, 0x00},
                                      {730, 0x42}, // 0x4200 in the machine's order
                                      {806, 1},
                                      {726, 0xA5}});
    // The 33.5 is passed in by the caller rather than read from the record. Control 1101 shows it
    // as given, and 1256 shows what is left of the 100: 66.5.
    const auto hv = HighVoltageNodeFields(r, 33.5f);
    EXPECT_EQ(textOf(hv, 1249), "8000.0");
    EXPECT_EQ(textOf(hv, 1101), "33.5");
    EXPECT_EQ(textOf(hv, 1256), "66.5");
    EXPECT_EQ(textOf(hv, kNodeErrorId), "Out of range data sent to HV board, setpoint not changed");
    EXPECT_EQ(ScanNodeFields(r).front(), (NodeField{1158, "Covered", Green}));
    // Zero is a real state here, not a missing value: it reads "Uncovered" in red.
    EXPECT_EQ(ScanNodeFields(recordWith({})).front(), (NodeField{1158, "Uncovered", Red}));
    EXPECT_EQ(CurrentMonitorNodeFields(r).front().text, "Error 0xa5");
    // The beam node's own error bytes are zero, so errors set for other nodes in the same record
    // must not show up here.
    EXPECT_EQ(BeamNodeFields(r).front().text, "Normal");
    EXPECT_EQ(FilterNodeFields(recordWith({{776, 0x10}})).front().text, "Unknown Error 0x10");
}
