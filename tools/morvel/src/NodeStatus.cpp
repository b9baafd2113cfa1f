// NodeStatus.cpp -- decoding the node sections of the host record for the node status dialogs.
#include <morvel/HostRecord.h>
#include <morvel/NodeErrors.h>
#include <morvel/NodeStatus.h>

#include <cstdio>
#include <cstring>

namespace morvel {

namespace {

// Turns the raw bytes of a HOST_STATUS into control ids paired with display texts, one function
// for each node's dialog. The functions keep no state: each one reads fixed byte offsets of the
// record it is given and returns a fresh list. Measured values go through be16 and number, error
// words through word16 and errorField, and the status bytes, one per node from kStatusBytes on,
// through statusTexts. The total current is the one displayed value that comes from the caller
// instead of the record.
constexpr std::size_t kStatusBytes = 644;
// The photo diode node's section lies this far after the A/D acquisition node's.
constexpr std::size_t kPhotoDiodeShift = 138;

// The instrument's scale factors are single-precision constants applied in double precision:
// 2505 hundredths show "25.0", not "25.1".
constexpr double kHundredth = static_cast<double>(0.01f);
constexpr double kTenth = static_cast<double>(0.1f);
constexpr double kPmtVoltsPerStep = static_cast<double>(4.3137255f);
constexpr double kPsiPerStep = static_cast<double>(4.77f);

// The width of 4 pads short values on the left, so 5 gives " 5.0", while longer ones such as
// 100000.0 are written in full.
std::string number(double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%4.1f", value);
    return text;
}

// Error words are written in the machine's order.
std::uint16_t word16(const HOST_STATUS& record, std::size_t offset)
{
    std::uint16_t value;
    // Copied rather than read through a cast pointer because several error words start at odd
    // offsets, such as 663 and 695.
    std::memcpy(&value, record.bytes + offset, sizeof value);
    return value;
}

std::uint16_t be16(const HOST_STATUS& record, std::size_t offset)
{
    // Measured values are stored high byte first, unlike the error words, so word16 and be16 must
    // not be swapped.
    return HostBigEndian16(record, offset);
}

std::uint8_t statusByte(const HOST_STATUS& record, int node)
{
    // The node index is the byte index: node 2 is at 646. The index is not checked here.
    return record.bytes[kStatusBytes + static_cast<std::size_t>(node)];
}

ReadoutColour alarm(bool set)
{
    return set ? ReadoutColour::Red : ReadoutColour::Green;
}

/// The four texts of a status byte with their ids, in bit order 0x01, 0x02, 0x04, 0x10.
std::vector<NodeField> statusTexts(std::uint8_t b, const std::array<int, 4>& ids)
{
    // A byte of 0x12 reads Passed, Idle, Normal, Busy. Bit 0x08 has no text, and only the two
    // pass/fail texts are given a colour.
    return {
        {ids[0], b & 0x01 ? "Failed" : "Passed", alarm(b & 0x01)},
        {ids[1], b & 0x02 ? "Idle" : "Scanning"},
        {ids[2], b & 0x04 ? "Failed" : "Normal", alarm(b & 0x04)},
        {ids[3], b & 0x10 ? "Busy" : "Idle"},
    };
}

NodeField errorField(NodeKind kind, std::uint16_t word)
{
    // Every node's error text goes to the same id, so the kind has to accompany the word to tell
    // whose error it is.
    return {kNodeErrorId, NodeErrorText(kind, word)};
}

} // namespace

std::string NodeRefreshLine(NodeIndex node)
{
    // Indexed directly by NodeIndex, so the order must follow that enumeration. A node added
    // without a line here would leave a null pointer that cannot become a string.
    static constexpr const char* kLines[kNodeCount] = {"Node Adaq", "Node Beam", "Node CMon",
                                                       "Node Ephv", "Node Fltr", "Node Intc",
                                                       "Node PDio", "Node Scan", "Node Tmpr"};
    return kLines[node];
}

std::vector<NodeField> NodeStatusRow(const HOST_STATUS& record, NodeIndex node)
{
    // Here the second and fourth ids are fixed and only the first and third follow the node: node
    // 2 fills 1202, 1239, 1212 and 1229. AllNodeStatusFields gives each node its own id in all
    // four columns, so node 2 fills 1202, 1232, 1212 and 1222 there.
    return statusTexts(statusByte(record, node), {1200 + node, 1239, 1210 + node, 1229});
}

std::vector<NodeField> AllNodeStatusFields(const HOST_STATUS& record)
{
    std::vector<NodeField> fields;
    for (int i = 0; i < kNodeCount; ++i)
        for (NodeField& f : statusTexts(statusByte(record, i), {1200 + i, 1230 + i, 1210 + i, 1220 + i}))
            fields.push_back(std::move(f));
    return fields;
}

std::vector<NodeField> AcquisitionNodeFields(const HOST_STATUS& record, NodeIndex node)
{
    const bool diode = node == kNodePDio;
    // Both nodes share one section layout, so the acquisition offsets serve the photo diode once
    // shifted: the divisor at 654 is read at 792 for it. Any node other than kNodePDio is decoded
    // as the acquisition node.
    const std::size_t shift = diode ? kPhotoDiodeShift : 0;
    const std::uint8_t* b = record.bytes + shift;
    std::vector<NodeField> fields;
    const std::uint16_t divisor = be16(record, 654 + shift);
    // A zero divisor shows 100000.0 instead of dividing by zero; a divisor of 100 shows 25000.0.
    fields.push_back({diode ? 1308 : 1240, number(divisor == 0 ? 100000.0 : 2500000.0 / divisor)});
    const char* source = b[656] ? "External" : "Preamp";
    fields.push_back({diode ? 1309 : 1241, source});
    fields.push_back({diode ? 1310 : 1242, source});
    static constexpr const char* kConverted[] = {"1, 2", "1", "2"};
    // A value of 3 or more would index past the table, so the field is left out and the list is
    // one shorter. Callers must match fields by id, not by position.
    if (b[658] < 3)
        fields.push_back({diode ? 1311 : 1247, kConverted[b[658]]});
    // The full byte range spans 1100 V: 255 gives "1100.0" and 100 gives "431.4".
    fields.push_back({diode ? 1312 : 1243, number(b[659] * kPmtVoltsPerStep)});
    fields.push_back({diode ? 1313 : 1244, number(b[660] * kPmtVoltsPerStep)});
    static constexpr const char* kModes[] = {"Sync", "Free Run", "Start Line Sync"};
    if (b[661] < 3)
        fields.push_back({diode ? 1314 : 1245, kModes[b[661]]});
    fields.push_back({diode ? 1315 : 1246, std::to_string(b[662])});
    // Both nodes use id 1157, and any value other than 16 reads as 12.
    fields.push_back({1157, b[665] == 16 ? "16" : "12"});
    fields.push_back(
        errorField(diode ? NodeKind::PhotoDiode : NodeKind::Acquisition, word16(record, 663 + shift)));
    return fields;
}

std::vector<NodeField> BeamNodeFields(const HOST_STATUS& record)
{
    return {errorField(NodeKind::Beam, word16(record, 695))};
}

std::vector<NodeField> CurrentMonitorNodeFields(const HOST_STATUS& record)
{
    return {errorField(NodeKind::CurrentMonitor, word16(record, 726))};
}

std::vector<NodeField> FilterNodeFields(const HOST_STATUS& record)
{
    return {errorField(NodeKind::Filter, word16(record, 776))};
}

std::string CurrentDegradationText(const HOST_STATUS& record, float totalCurrent)
{
    // The reading at 735 less the caller's total, so it goes negative when the total is larger:
    // 120 against 130.5 gives "-10.5".
    return number(static_cast<float>(be16(record, 735)) - totalCurrent);
}

std::vector<NodeField> HighVoltageNodeFields(const HOST_STATUS& record, float totalCurrent)
{
    // The readings are shown unscaled, and ids do not rise with offsets: 737 fills 1248 while 731
    // fills 1249. Offset 735 is used twice, for its own field and inside the degradation text.
    return {
        {1249, number(be16(record, 731))},
        {1251, number(be16(record, 733))},
        {1253, number(be16(record, 735))},
        {1248, number(be16(record, 737))},
        {1250, number(be16(record, 739))},
        {1252, number(be16(record, 741))},
        {1254, number(be16(record, 743))},
        {1255, number(be16(record, 745))},
        {1101, number(totalCurrent)},
        {1256, CurrentDegradationText(record, totalCurrent)},
        errorField(NodeKind::HighVoltage, word16(record, 729)),
    };
}

std::vector<NodeField> InterfaceNodeFields(const HOST_STATUS& record)
{
    struct Bit {
        int id;
        std::size_t byte;
        std::uint8_t mask;
        const char* set;
        const char* clear;
    };
    static constexpr const char* kOpen = "Open";
    static constexpr const char* kClosed = "Closed";
    static constexpr const char* kNotBlocked = "Not Blocked";
    static constexpr const char* kBlocked = "Blocked";
    // Each row carries its own polarity because a set bit does not mean the same thing throughout:
    // it reads "Off" for 1285 but "On" for 1303. Ids do not follow bit order either, so check each
    // row by itself when changing one.
    static constexpr Bit kBits[] = {
        {1257, 779, 0x01, kOpen, kClosed},
        {1258, 779, 0x02, kOpen, kClosed},
        {1261, 779, 0x04, kOpen, kClosed},
        {1262, 779, 0x08, kOpen, kClosed},
        {1259, 779, 0x10, kOpen, kClosed},
        {1260, 779, 0x20, kOpen, kClosed},
        {1263, 779, 0x40, kOpen, kClosed},
        {1264, 779, 0x80, kNotBlocked, kBlocked},
        {1265, 780, 0x01, kNotBlocked, kBlocked},
        {1266, 780, 0x02, kNotBlocked, kBlocked},
        {1269, 780, 0x04, kNotBlocked, kBlocked},
        {1270, 780, 0x08, kNotBlocked, kBlocked},
        {1267, 780, 0x10, kNotBlocked, kBlocked},
        {1268, 780, 0x20, kOpen, kClosed},
        {1271, 780, 0x40, kNotBlocked, kBlocked},
        {1272, 780, 0x80, kNotBlocked, kBlocked},
        {1274, 781, 0x01, kOpen, kClosed},
        {1273, 781, 0x04, kOpen, kClosed},
        {1275, 781, 0x08, kOpen, kClosed},
        {1277, 784, 0x01, "Present", "Not Found"},
        {1279, 784, 0x02, "Present", "Not Found"},
        {1285, 784, 0x04, "Off", "On"},
        {1287, 784, 0x08, kOpen, kClosed},
        {1281, 784, 0x10, kOpen, kClosed},
        {1283, 784, 0x20, "Low", "Normal"},
        {1291, 785, 0x01, "Off", "On"},
        {1293, 785, 0x02, "Normal", "Failed"},
        {1299, 785, 0x04, "Off", "On"},
        {1301, 785, 0x08, "Yes", "No"},
        {1295, 785, 0x10, "Yes", "No"},
        {1297, 785, 0x20, "Failed", "Normal"},
        {1303, 785, 0x40, "On", "Off"},
        {1305, 785, 0x80, "Yes", "No"},
    };
    std::vector<NodeField> fields;
    for (const Bit& bit : kBits)
        fields.push_back({bit.id, record.bytes[bit.byte] & bit.mask ? bit.set : bit.clear});
    // A raw 210 shows "1001.7".
    fields.push_back({1306, number(record.bytes[788] * kPsiPerStep)});
    const std::uint8_t container = record.bytes[779];
    // Bit 0x40 is tested first, so it outranks 0x20: with both set the container is "Unknown".
    fields.push_back({1307, container & 0x40 ? "Unknown" : container & 0x20 ? "Tank" : "Microtiter Plate"});
    fields.push_back(errorField(NodeKind::Interface, word16(record, 786)));
    return fields;
}

IndicatorRow InterfaceIndicators(const HOST_STATUS& record)
{
    IndicatorRow row;
    // Only visibility depends on this; ids, captions and colours are filled in either case.
    row.shown = IndexPositionNeeded(record);
    row.ids = {1351, 1352, 1353, 1350, 1349};
    row.captions = {"Z Lock", "A2", "A1", "B1", "B2"};
    // Masks, ids and captions correspond by position. A byte of 0x50 turns "Z Lock" and "A1" red
    // and leaves the other three unset.
    static constexpr std::uint8_t kMasks[] = {0x40, 0x20, 0x10, 0x01, 0x04};
    for (std::size_t i = 0; i < row.red.size(); ++i)
        row.red[i] = (record.bytes[782] & kMasks[i]) != 0;
    return row;
}

std::vector<NodeField> ScanNodeFields(const HOST_STATUS& record)
{
    const bool covered = record.bytes[806] != 0;
    return {
        {1158, covered ? "Covered" : "Uncovered", covered ? ReadoutColour::Green : ReadoutColour::Red},
        errorField(NodeKind::ScanStage, word16(record, 833)),
    };
}

std::vector<NodeField> TemperatureNodeFields(const HOST_STATUS& record)
{
    // Scales differ by field: hundredths, tenths or whole units. Only the value at 842 is signed,
    // so the cast must come before scaling: 0xFF38 is -200 and shows "-2.0" rather than a large
    // positive number.
    return {
        {1316, number(be16(record, 838) * kHundredth)},
        {1317, number(be16(record, 840) * kHundredth)},
        {1320, number(static_cast<std::int16_t>(be16(record, 842)) * kHundredth)},
        {1322, number(be16(record, 844) * kTenth)},
        {1323, number(be16(record, 846))},
        {1321, be16(record, 848) ? "On" : "Off"},
        {1318, number(be16(record, 850) * kHundredth)},
        {1319, number(be16(record, 852) * kHundredth)},
        errorField(NodeKind::Temperature, word16(record, 836)),
    };
}

} // namespace morvel
