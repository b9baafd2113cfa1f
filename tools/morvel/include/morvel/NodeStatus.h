// NodeStatus.h -- what the node status dialogs show of a host record: each readout's control id,
// text and colour, decoded without any window so the dialogs only set strings.
#pragma once

#include <hoststate/ZQStatus.h>

#include <array>
#include <cstdint>
#include <string>
#include <vector>

namespace morvel {

/// The nine nodes in the order of their status bytes at 644.
enum NodeIndex : int {
    kNodeAdaq = 0,
    kNodeBeam = 1,
    kNodeCMon = 2,
    kNodeEphv = 3,
    kNodeFltr = 4,
    kNodeIntc = 5,
    kNodePDio = 6,
    kNodeScan = 7,
    kNodeTmpr = 8,
};
inline constexpr int kNodeCount = 9;

/// Readouts are yellow on black; some show their state in red or green instead.
enum class ReadoutColour { Yellow, Red, Green };

/// One readout: the control it goes to, its text and its text colour.
struct NodeField {
    int id;
    std::string text;
    ReadoutColour colour = ReadoutColour::Yellow;
    bool operator==(const NodeField&) const = default;
};

/// The control that shows a node's error text in every single-node dialog.
inline constexpr int kNodeErrorId = 1199;

/// The SCL line a single-node dialog's Refresh sends ("Node Adaq" ... "Node Tmpr").
std::string NodeRefreshLine(NodeIndex node);

/// The four texts of a node's status byte in a single-node dialog: "Last Self Test" (1200 +
/// node), "Failed / Normal" (1210 + node), "Scanning / Idle" (1239), "Busy / Idle" (1229).
std::vector<NodeField> NodeStatusRow(const HOST_STATUS& record, NodeIndex node);
/// The all-node dialog: four texts per node, at 1200, 1230, 1210 and 1220 plus the node index.
std::vector<NodeField> AllNodeStatusFields(const HOST_STATUS& record);

/// Each dialog's fields after its status row, "Status:" last. A field whose byte holds no value
/// of its list is left out: the dialog keeps its previous text.
std::vector<NodeField> AcquisitionNodeFields(const HOST_STATUS& record, NodeIndex node); ///< Adaq, PDio
std::vector<NodeField> BeamNodeFields(const HOST_STATUS& record);
std::vector<NodeField> CurrentMonitorNodeFields(const HOST_STATUS& record);
std::vector<NodeField> FilterNodeFields(const HOST_STATUS& record);
/// `totalCurrent` is the document's total of the capillary currents.
std::vector<NodeField> HighVoltageNodeFields(const HOST_STATUS& record, float totalCurrent);
std::vector<NodeField> InterfaceNodeFields(const HOST_STATUS& record);
std::vector<NodeField> ScanNodeFields(const HOST_STATUS& record);
std::vector<NodeField> TemperatureNodeFields(const HOST_STATUS& record);

/// The "Current Degradation:" text: the capillary current at 735 less the document's total.
std::string CurrentDegradationText(const HOST_STATUS& record, float totalCurrent);

/// The interface dialog's index indicators "Z Lock", "A2", "A1", "B1", "B2": shown only while the
/// instrument needs an index position; each red while its bit of byte 782 is set.
struct IndicatorRow {
    bool shown = false;
    std::array<int, 5> ids{};
    std::array<const char*, 5> captions{};
    std::array<bool, 5> red{};
};
IndicatorRow InterfaceIndicators(const HOST_STATUS& record);

} // namespace morvel
