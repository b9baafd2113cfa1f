// NodeDialogs.cpp -- the node status dialogs and their templates.
#include <morvel/MainFrameCommand.h>
#include <morvel/MorvelDoc.h>
#include <morvel/NodeDialogs.h>

#include <morvel/ScannerSettings.h>

#include <ui/MessageBox.h>

#include <utility>

using namespace morvel;

namespace {

using K = ui::ControlKind;

// Pairs a caption with the id of the readout beside it. Only the pointer is kept, so a label has
// to outlive the builder call, as the literals used here do.
struct Row {
    const char* label;
    int id;
};

// CNodeDlg::OnInitDialog binds this id, so a template that leaves it out simply has no Refresh
// action.
constexpr int kRefresh = 1343;
// Has to equal kHelp in MorvelDlg.cpp, because the base dialog binds the click under its own copy
// of the number.
constexpr int kHelp = 1113;
constexpr MSGID kAllNodeInquiry = 10;

// Labels right-aligned before their readouts: the status row and the converter on the left, the
// channels, tubes and scan mode on the right. The photo diode node has the same layout.
ui::DialogTemplate acquisitionTemplate(int templateId, const char* title, NodeIndex node, const int (&ids)[9])
{
    std::vector<ui::ControlTemplate> c;
    // Self test and failure have one id per node, for example 1200 + node, while 1239 and 1229 are
    // the same in every single-node dialog. ids[0] belongs to this column.
    const Row left[] = {{"Last Self Test:", 1200 + node}, {"Failed / Normal:", 1210 + node},
                        {"Scanning / Idle:", 1239},       {"Busy / Idle:", 1229},
                        {"Sampling Rate:", ids[0]},       {"ADC (bits):", 1157}};
    // ids[1] to ids[6] fill this column from top to bottom; ids[7] is the wide row under both
    // columns.
    const Row right[] = {{"Channel #1:", ids[1]},         {"Channel #2:", ids[2]},
                         {"Channels Converted:", ids[3]}, {"PMT 1 (Volts):", ids[4]},
                         {"PMT 2 (Volts):", ids[5]},      {"Scan Mode:", ids[6]}};
    // The bound is the length of both arrays, so a row added to one needs a partner in the other.
    // The last row, i = 5, has its readout at y = 78 and ends at 90, just above the wide row at
    // 96.
    for (int i = 0; i < 6; ++i) {
        // Captions carry id -1, which IsColoredCtrl rejects, so they keep the normal colours while
        // the sunken readouts turn yellow on black.
        c.push_back({K::StaticRight, -1, left[i].label, 8, 10 + 14 * i, 80, 9});
        c.push_back({K::StaticSunken, left[i].id, "", 92, 8 + 14 * i, 56, 12});
        c.push_back({K::StaticRight, -1, right[i].label, 152, 10 + 14 * i, 80, 9});
        c.push_back({K::StaticSunken, right[i].id, "", 236, 8 + 14 * i, 56, 12});
    }
    c.push_back({K::StaticRight, -1, "Number of Electrophoretic Separation Channels:", 8, 98, 224, 9});
    c.push_back({K::StaticSunken, ids[7], "", 236, 96, 56, 12});
    c.push_back({K::StaticRight, -1, "Status:", 8, 116, 30, 9});
    c.push_back({K::StaticSunken, kNodeErrorId, "", 42, 114, 250, 12});
    c.push_back({K::Button, kRefresh, "Refresh", 8, 136, 50, 14});
    c.push_back({K::Button, kHelp, "Help", 125, 136, 50, 14});
    c.push_back({K::Button, IDCANCEL, "Close", 242, 136, 50, 14});
    return {templateId, title, 300, 156, std::move(c)};
}

// One column: the status row, the node's readings, "Status:" across, then the buttons.
ui::DialogTemplate columnTemplate(int templateId, const char* title, NodeIndex node,
                                  std::initializer_list<Row> readings)
{
    // These four rows come first whatever the node; the node's own readings follow in the order
    // the caller lists them.
    std::vector<Row> rows = {{"Last Self Test:", 1200 + node},
                             {"Failed / Normal:", 1210 + node},
                             {"Scanning / Idle:", 1239},
                             {"Busy / Idle:", 1229}};
    rows.insert(rows.end(), readings);
    std::vector<ui::ControlTemplate> c;
    // The running y also sets the dialog's height. With no readings, four rows end at 64,
    // "Status:" goes to 68, the buttons to 90, and the height is 112. Ten readings move these to
    // 204, 208, 230 and 252.
    int y = 8;
    for (const Row& r : rows) {
        c.push_back({K::StaticRight, -1, r.label, 8, y + 2, 150, 9});
        c.push_back({K::StaticSunken, r.id, "", 162, y, 80, 12});
        y += 14;
    }
    y += 4;
    c.push_back({K::StaticRight, -1, "Status:", 8, y + 2, 30, 9});
    c.push_back({K::StaticSunken, kNodeErrorId, "", 42, y, 250, 12});
    y += 22;
    c.push_back({K::Button, kRefresh, "Refresh", 8, y, 50, 14});
    c.push_back({K::Button, kHelp, "Help", 125, y, 50, 14});
    c.push_back({K::Button, IDCANCEL, "Close", 242, y, 50, 14});
    // The buttons are 14 high, so y + 22 leaves a margin of 8 below them.
    return {templateId, title, 300, y + 22, std::move(c)};
}

// A column per node under its name, a row per status bit.
const ui::DialogTemplate& allNodesTemplate()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid for every dialog made from it. The other template functions do the same.
    static const ui::DialogTemplate t = [] {
        static constexpr const char* kNames[kNodeCount] = {"Adaq", "Beam", "CMon", "Ephv", "Fltr",
                                                           "Intc", "PDio", "Scan", "Tmpr"};
        // Each id is the base for a whole row, and the column number is added to it. The bases are
        // 10 apart, so the rows stay distinct only while there are at most ten nodes.
        const Row rows[] = {{"Last Self Test:", 1200},
                            {"Scanning / Idle:", 1230},
                            {"Failed / Normal:", 1210},
                            {"Busy / Idle:", 1220}};
        std::vector<ui::ControlTemplate> c;
        for (int i = 0; i < kNodeCount; ++i)
            c.push_back({K::Static, -1, kNames[i], 86 + 42 * i, 8, 38, 9});
        // Column 2, "CMon", has its name at x = 170 and its readouts at 168, with the ids 1202,
        // 1232, 1212 and 1222 from top to bottom. The names must therefore stay in the order of
        // the id offsets.
        for (int r = 0; r < 4; ++r) {
            c.push_back({K::StaticRight, -1, rows[r].label, 8, 24 + 14 * r, 72, 9});
            for (int i = 0; i < kNodeCount; ++i)
                c.push_back({K::StaticSunken, rows[r].id + i, "", 84 + 42 * i, 22 + 14 * r, 40, 12});
        }
        c.push_back({K::Button, kRefresh, "Refresh", 8, 86, 50, 14});
        c.push_back({K::Button, kHelp, "Help", 209, 86, 50, 14});
        c.push_back({K::Button, IDCANCEL, "Close", 410, 86, 50, 14});
        // The ninth column ends at 84 + 42 * 8 + 40 = 460, which leaves a margin of 8 in the width
        // of 468; another node would need a wider dialog.
        return ui::DialogTemplate{151, "All Echelon Byte Status", 468, 108, std::move(c)};
    }();
    return t;
}

// The ids are given by position in the layout, not in numeric order: 1247 stands fourth because
// "Channels Converted:" is the fourth slot. Sorting the list would put values beside the wrong
// captions.
const ui::DialogTemplate& adaqTemplate()
{
    static const ui::DialogTemplate t =
        acquisitionTemplate(144, "Analog / Digital Acquisition Node", kNodeAdaq,
                            {1240, 1241, 1242, 1247, 1243, 1244, 1245, 1246, 0});
    return t;
}

// Here the ids from 1308 to 1315 happen to run in slot order, from the sampling rate to the
// separation channels.
const ui::DialogTemplate& pdioTemplate()
{
    static const ui::DialogTemplate t = acquisitionTemplate(
        153, "Photo Diode", kNodePDio, {1308, 1309, 1310, 1311, 1312, 1313, 1314, 1315, 0});
    return t;
}

// With an empty list the dialog shows just the four common rows and "Status:". ShowFields skips a
// field whose id has no control, so extra fields in the node's readings do no harm.
const ui::DialogTemplate& beamTemplate()
{
    static const ui::DialogTemplate t =
        columnTemplate(146, "Beam Splitter & Motor Control Node", kNodeBeam, {});
    return t;
}

const ui::DialogTemplate& cmonTemplate()
{
    static const ui::DialogTemplate t = columnTemplate(142, "Current Monitoring Node", kNodeCMon, {});
    return t;
}

const ui::DialogTemplate& fltrTemplate()
{
    static const ui::DialogTemplate t = columnTemplate(147, "Filter Changer Control Node", kNodeFltr, {});
    return t;
}

// Rows appear in the order listed, which is not the order of the ids. A reading can be moved by
// moving its line, as ShowFields finds the readout by id alone.
const ui::DialogTemplate& ephvTemplate()
{
    static const ui::DialogTemplate t = columnTemplate(143, "Electrophoresis High Voltage Node", kNodeEphv,
                                                       {{"Reading (Volts):", 1249},
                                                        {"Current Reading (uAmps):", 1251},
                                                        {"Capillary Current (uAmps):", 1253},
                                                        {"Setting (Volts):", 1248},
                                                        {"Max. Current (uAmps):", 1250},
                                                        {"Run Time (Secs):", 1252},
                                                        {"Step Time (mSecs):", 1254},
                                                        {"Step Volts:", 1255},
                                                        {"CMon Total Current (uAmps):", 1101},
                                                        {"Current Degradation:", 1256}});
    return t;
}

const ui::DialogTemplate& tmprTemplate()
{
    static const ui::DialogTemplate t = columnTemplate(145, "Temperature Control Node", kNodeTmpr,
                                                       {{"Setting (oC):", 1316},
                                                        {"Reading #1 (oC):", 1317},
                                                        {"Deviation (oC):", 1320},
                                                        {"Heater PWM (%):", 1322},
                                                        {"Cooler PWM (%):", 1323},
                                                        {"Second Heater:", 1321},
                                                        {"Extra Sensor #2 (oC):", 1318},
                                                        {"Extra Sensor #3 (oC):", 1319}});
    return t;
}

// Three columns of label and readout: the status row, every sensor bit, the pressure and the
// container; below them the index indicators, "Status:" and the buttons.
constexpr int kIntcLedY = 196;

// The indicators are not in this template: CIntcNodeDlg::OnInitDialog creates them at kIntcLedY.
// The grid's last readouts end at y = 188 and "Status:" starts at 214, so the band between has to
// stay free.
const ui::DialogTemplate& intcTemplate()
{
    static const ui::DialogTemplate t = [] {
        // The 39 rows fill three columns of 13 exactly. One more would start a fourth column at x
        // = 482, outside the width of 478, so adding a row means changing the layout too.
        const Row rows[] = {{"Last Self Test:", 1200 + kNodeIntc},
                            {"Failed / Normal:", 1210 + kNodeIntc},
                            {"Scanning / Idle:", 1239},
                            {"Busy / Idle:", 1229},
                            {"CatStage Up:", 1257},
                            {"CatStage Down:", 1258},
                            {"Cathode In #1:", 1261},
                            {"Cathode In #2:", 1262},
                            // The doubled colon is the label as service guides show it; keep it.
                            {"Cathode Extra::", 1259},
                            {"Tank Type #1:", 1260},
                            {"Tank Type #2:", 1263},
                            {"Anode Optic #1:", 1264},
                            {"AnoStage Up #2:", 1265},
                            {"AnoStage Up #1:", 1266},
                            {"Clamp Unlock:", 1269},
                            {"Clamp Lock:", 1270},
                            {"Retainer Ring:", 1267},
                            {"AnoStage Up #3:", 1268},
                            {"AnoSlide In #1:", 1271},
                            {"AnoSlide In #2:", 1272},
                            {"Filter Door:", 1274},
                            {"Service Door #1:", 1273},
                            {"Srvc Door #2:", 1275},
                            {"LED Board:", 1277},
                            {"Cathode Connector:", 1279},
                            {"Green Laser:", 1285},
                            {"Press. Cntrl. Extra:", 1287},
                            {"Grn Lsr Intrlck:", 1281},
                            {"Low Pressure:", 1283},
                            {"Fan:", 1291},
                            {"Air Flow:", 1293},
                            {"Power Setting:", 1299},
                            {"On State:", 1301},
                            {"Run State:", 1295},
                            {"Laser State:", 1297},
                            {"On / Off:", 1303},
                            {"Full Power:", 1305},
                            {"High Pressure (psi):", 1306},
                            {"Container Type:", 1307}};
        constexpr int kPerColumn = 13;
        std::vector<ui::ControlTemplate> c;
        // Fills each column downwards before starting the next. Row 13 goes to the top of the
        // second column, x = 166 and y = 8; row 38 is the last of the third, x = 324 and y = 176.
        for (int i = 0; i < static_cast<int>(std::size(rows)); ++i) {
            const int x = 8 + 158 * (i / kPerColumn);
            const int y = 8 + 14 * (i % kPerColumn);
            c.push_back({K::StaticRight, -1, rows[i].label, x, y + 2, 86, 9});
            c.push_back({K::StaticSunken, rows[i].id, "", x + 90, y, 64, 12});
        }
        c.push_back({K::StaticRight, -1, "Status:", 8, 216, 30, 9});
        c.push_back({K::StaticSunken, kNodeErrorId, "", 42, 214, 428, 12});
        c.push_back({K::Button, kRefresh, "Refresh", 8, 234, 50, 14});
        c.push_back({K::Button, kHelp, "Help", 214, 234, 50, 14});
        c.push_back({K::Button, IDCANCEL, "Close", 420, 234, 50, 14});
        return ui::DialogTemplate{149, "Laser, Sensor & Interface Control Node", 478, 256, std::move(c)};
    }();
    return t;
}

constexpr int kForward = 1329;
constexpr int kBack = 1330;
constexpr int kIdle = 1331;
constexpr int kHome = 1332;
constexpr int kScanning = 1333;
// IsColoredCtrl accepts this id, so the Steps field takes the readout colours while it is
// disabled.
constexpr int kSteps = 1334;
// IsColoredCtrl excludes 1335, so showEditState leaves the Cycles field's colours alone even when
// it is disabled.
constexpr int kCycles = 1335;
constexpr int kApply = 1344;
constexpr int kUpdate = 1345;

// The status row and the home sensor on the left, the focus stage control on the right.
const ui::DialogTemplate& scanTemplate()
{
    static const ui::DialogTemplate t = [] {
        const Row rows[] = {{"Last Self Test:", 1200 + kNodeScan},
                            {"Failed / Normal:", 1210 + kNodeScan},
                            {"Scanning / Idle:", 1239},
                            {"Busy / Idle:", 1229},
                            {"Home Sensor:", 1158}};
        std::vector<ui::ControlTemplate> c;
        c.push_back({K::GroupBox, -1, "Focus Control", 160, 4, 196, 102});
        for (int i = 0; i < 5; ++i) {
            c.push_back({K::StaticRight, -1, rows[i].label, 8, 12 + 14 * i, 80, 9});
            c.push_back({K::StaticSunken, rows[i].id, "", 92, 10 + 14 * i, 60, 12});
        }
        // Forward, Back and Home form one choice, Scanning and Idle a second. Each choice opens
        // with RadioFirst and its members follow directly, so keep this order when adding buttons.
        c.push_back({K::RadioFirst, kForward, "Stage Forward", 168, 18, 70, 10});
        c.push_back({K::Radio, kBack, "Stage Back", 168, 32, 70, 10});
        c.push_back({K::Radio, kHome, "Home", 168, 46, 70, 10});
        c.push_back({K::RadioFirst, kScanning, "Scanning", 260, 18, 60, 10});
        c.push_back({K::Radio, kIdle, "Idle", 260, 32, 60, 10});
        c.push_back({K::StaticRight, -1, "Steps:", 168, 66, 30, 9});
        c.push_back({K::Edit, kSteps, "", 202, 64, 44, 12});
        c.push_back({K::StaticRight, -1, "Cycles:", 256, 66, 40, 9});
        c.push_back({K::Edit, kCycles, "", 300, 64, 44, 12});
        c.push_back({K::Button, kApply, "Apply", 168, 84, 50, 14});
        c.push_back({K::Button, kUpdate, "Update", 226, 84, 50, 14});
        c.push_back({K::StaticRight, -1, "Status:", 8, 116, 30, 9});
        c.push_back({K::StaticSunken, kNodeErrorId, "", 42, 114, 314, 12});
        c.push_back({K::Button, kRefresh, "Refresh", 8, 136, 50, 14});
        c.push_back({K::Button, kHelp, "Help", 157, 136, 50, 14});
        c.push_back({K::Button, IDCANCEL, "Close", 306, 136, 50, 14});
        return ui::DialogTemplate{148, "Scan Control Node", 364, 158, std::move(c)};
    }();
    return t;
}

// There is no colour for an indicator without a state; the whole row is hidden instead.
wxColour ledColour(bool red)
{
    return red ? wxColour(255, 0, 0) : wxColour(0, 255, 0);
}

} // namespace

// The node picks both the refresh command and the status row, so it has to be the one the
// template's ids were built from. doc must not be null and has to outlive the dialog, which uses
// it without a test.
CNodeDlg::CNodeDlg(const ui::DialogTemplate& tpl, NodeIndex node, CMorvelDoc* doc,
                   std::function<void()> closed)
    : CMorvelDlg(tpl, doc, std::move(closed)), m_node(node)
{ }

BOOL CNodeDlg::OnInitDialog()
{
    // Goes first because OnClick looks the button up by id and returns silently when the control
    // does not exist yet.
    CMorvelDlg::OnInitDialog();
    OnClick(kRefresh, [this] { OnRefresh(); });
    return TRUE;
}

// Only sends the request. The readouts stay as they are until RefreshFromStatus is called with a
// record.
void CNodeDlg::OnRefresh()
{
    m_doc->Commands().SendNodeCommand(NodeRefreshLine(m_node).c_str());
}

void CNodeDlg::RefreshFromStatus(const HOST_STATUS& record)
{
    // The common row is written before the node's own readings, so if both held the same id, the
    // reading would be the one left on display.
    ShowFields(NodeStatusRow(record, m_node));
    ShowFields(Readings(record));
}

// The same node has to be named here, in adaqTemplate and in Readings, since the readout ids and
// the fields written to them both depend on it.
CAdaqNodeDlg::CAdaqNodeDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CNodeDlg(adaqTemplate(), kNodeAdaq, doc, std::move(closed))
{ }

std::vector<NodeField> CAdaqNodeDlg::Readings(const HOST_STATUS& record) const
{
    return AcquisitionNodeFields(record, kNodeAdaq);
}

CPDioNodeDlg::CPDioNodeDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CNodeColumnDlg(pdioTemplate(), kNodePDio, doc, std::move(closed))
{ }

std::vector<NodeField> CPDioNodeDlg::Readings(const HOST_STATUS& record) const
{
    // Shares the field builder with the acquisition node, as the two share a layout; the node
    // argument tells them apart.
    return AcquisitionNodeFields(record, kNodePDio);
}

CBeamNodeDlg::CBeamNodeDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CNodeColumnDlg(beamTemplate(), kNodeBeam, doc, std::move(closed))
{ }

std::vector<NodeField> CBeamNodeDlg::Readings(const HOST_STATUS& record) const
{
    return BeamNodeFields(record);
}

CCMonNodeDlg::CCMonNodeDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CNodeColumnDlg(cmonTemplate(), kNodeCMon, doc, std::move(closed))
{ }

std::vector<NodeField> CCMonNodeDlg::Readings(const HOST_STATUS& record) const
{
    return CurrentMonitorNodeFields(record);
}

// Keeps the pointer, not the value, and does not own it. The float has to outlive the dialog, and
// each status record picks up its current value.
CEphvNodeDlg::CEphvNodeDlg(CMorvelDoc* doc, std::function<void()> closed, const float* totalCurrent)
    : CNodeColumnDlg(ephvTemplate(), kNodeEphv, doc, std::move(closed)), m_total(totalCurrent)
{ }

std::vector<NodeField> CEphvNodeDlg::Readings(const HOST_STATUS& record) const
{
    // Without a source for the total, the fields are built with 0.
    return HighVoltageNodeFields(record, m_total ? *m_total : 0.0f);
}

CFltrNodeDlg::CFltrNodeDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CNodeColumnDlg(fltrTemplate(), kNodeFltr, doc, std::move(closed))
{ }

std::vector<NodeField> CFltrNodeDlg::Readings(const HOST_STATUS& record) const
{
    return FilterNodeFields(record);
}

CTmprNodeDlg::CTmprNodeDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CNodeColumnDlg(tmprTemplate(), kNodeTmpr, doc, std::move(closed))
{ }

std::vector<NodeField> CTmprNodeDlg::Readings(const HOST_STATUS& record) const
{
    return TemperatureNodeFields(record);
}

CIntcNodeDlg::CIntcNodeDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CNodeDlg(intcTemplate(), kNodeIntc, doc, std::move(closed))
{ }

BOOL CIntcNodeDlg::OnInitDialog()
{
    CNodeDlg::OnInitDialog();
    // An empty record is enough here, because just the ids and captions are used; the colours and
    // visibility wait for a real one.
    const IndicatorRow row = InterfaceIndicators(HOST_STATUS{});
    for (std::size_t i = 0; i < m_leds.size(); ++i) {
        // The positions are in dialog units, like the template's, and have to be converted since
        // these controls are created by hand. Each is 34 wide at a step of 40: the first spans 98
        // to 132, the second starts at 138.
        const wxPoint at = ConvertDialogToPixels(wxPoint(98 + 40 * static_cast<int>(i), kIntcLedY));
        const wxSize size = ConvertDialogToPixels(wxSize(34, 12));
        // The dialog is the parent and deletes its children, so m_leds must not be freed
        // separately. The no-autoresize style keeps the box at its given size.
        m_leds[i] = new CLedStatic(this, row.ids[i], row.captions[i], at, size,
                                   wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE);
        // The base class colours the template's controls only, so the background has to be set
        // here.
        m_leds[i]->SetBackgroundColour(wxColour(0, 0, 0));
        // Stays hidden until a record says that the row is to be shown.
        m_leds[i]->Hide();
    }
    return TRUE;
}

std::vector<NodeField> CIntcNodeDlg::Readings(const HOST_STATUS& record) const
{
    return InterfaceNodeFields(record);
}

void CIntcNodeDlg::RefreshFromStatus(const HOST_STATUS& record)
{
    CNodeDlg::RefreshFromStatus(record);
    const IndicatorRow row = InterfaceIndicators(record);
    for (std::size_t i = 0; i < m_leds.size(); ++i) {
        // The indicators are made in OnInitDialog, so a record that comes earlier can find an
        // empty place.
        if (!m_leds[i])
            continue;
        m_leds[i]->SetForegroundColour(ledColour(row.red[i]));
        // One flag shows or hides the whole row, while the colour is chosen for each indicator.
        m_leds[i]->Show(row.shown);
        m_leds[i]->Refresh();
    }
}

CScanNodeDlg::CScanNodeDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CNodeDlg(scanTemplate(), kNodeScan, doc, std::move(closed))
{ }

// Takes working copies, so the controls can be changed without touching the document. Closing the
// dialog without Apply or Update drops those changes.
void CScanNodeDlg::LoadFromDoc()
{
    const ScannerSettings& s = m_doc->Settings();
    m_focusLines = s.focusLines;
    m_idleSteps = s.idleSteps;
    m_scanSteps = s.focusSteps;
    m_forward = s.focusForward;
    m_applyWhileScanning = s.applyWhileScanning;
    m_home = s.home;
}

// The counterpart of LoadFromDoc: a setting added to one has to be added to the other, or it is
// lost or overwritten with a stale value.
void CScanNodeDlg::StoreToDoc()
{
    ScannerSettings& s = m_doc->Settings();
    s.focusLines = m_focusLines;
    s.idleSteps = m_idleSteps;
    s.focusSteps = m_scanSteps;
    s.focusForward = m_forward;
    s.applyWhileScanning = m_applyWhileScanning;
    s.home = m_home;
}

BOOL CScanNodeDlg::OnInitDialog()
{
    CNodeDlg::OnInitDialog();
    // Has to come before the controls are filled, which show the members and not the document.
    LoadFromDoc();
    // Written here because showFocusControl refreshes Steps but never Cycles.
    SetNumber(kCycles, m_focusLines);
    showFocusControl();
    OnClick(kForward, [this] {
        // Home and the direction are separate flags, and home wins in showFocusControl. It has to
        // be cleared or the Home button would be selected again at once.
        m_home = 0;
        m_forward = 1;
        showFocusControl();
    });
    OnClick(kBack, [this] {
        m_home = 0;
        m_forward = 0;
        showFocusControl();
    });
    OnClick(kHome, [this] {
        // m_forward is left alone, so the last direction is still stored while Home is chosen.
        m_home = 1;
        showFocusControl();
    });
    OnClick(kScanning, [this] { chooseMode(true); });
    OnClick(kIdle, [this] { chooseMode(false); });
    OnFocusLoss(kSteps, [this] {
        // Read when the focus leaves, not when the handler is bound, because the rule for the
        // steps depends on the mode chosen at that moment.
        const bool scanning = m_applyWhileScanning != 0;
        // ValidateNumber writes an accepted number straight into the variable modeSteps() refers
        // to. A refused one is replaced in the field by the value still held there.
        ValidateNumber(kSteps, modeSteps(), [scanning](int v) { return CheckFocusSteps(v, scanning); });
    });
    OnFocusLoss(kCycles, [this] { ValidateNumber(kCycles, m_focusLines, CheckFocusLines); });
    OnClick(kApply, [this] { onApply(); });
    // Update keeps the values in the document without sending anything; Apply does both.
    OnClick(kUpdate, [this] { StoreToDoc(); });
    return TRUE;
}

void CScanNodeDlg::chooseMode(bool whileScanning)
{
    // Set before the check so that the steps and the rule are those of the new mode.
    m_applyWhileScanning = whileScanning ? 1 : 0;
    // A refusal does not undo the mode. The message and the focus change wait until this event is
    // done, so by then showFocusControl has already put the new mode's steps in the field.
    if (auto refusal = CheckFocusSteps(modeSteps(), whileScanning))
        RefuseLater(kSteps, *refusal);
    showFocusControl();
}

// Brings every focus control in line with the members, so handlers change the members first and
// then call this. Setting a radio button from code raises no click event in wxWidgets, so the
// handlers are not entered again.
void CScanNodeDlg::showFocusControl()
{
    const bool home = m_home != 0;
    if (home)
        SetCheck(kHome, true);
    else
        SetCheck(m_forward ? kForward : kBack, true);
    SetCheck(m_applyWhileScanning ? kScanning : kIdle, true);
    Enable(kScanning, !home);
    Enable(kIdle, !home);
    Enable(kSteps, !home);
    // Cycles count only for scanning. With home and the scanning flag both 0, Steps is open and
    // Cycles is closed; with home set, both are closed.
    Enable(kCycles, !home && m_applyWhileScanning);
    // Needed after a mode change, as the one field serves both modes.
    SetNumber(kSteps, modeSteps());
}

void CScanNodeDlg::onApply()
{
    // FocusLine reads the document's settings, so the members have to be stored first or the line
    // would carry the old values.
    StoreToDoc();
    m_doc->Commands().SendSclLine(FocusLine(m_doc->Settings()));
}

std::vector<NodeField> CScanNodeDlg::Readings(const HOST_STATUS& record) const
{
    return ScanNodeFields(record);
}

// The base class needs some node, but the two overrides below do not use it, so kNodeAdaq has no
// effect on them.
CAllNodeStatusDlg::CAllNodeStatusDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CNodeDlg(allNodesTemplate(), kNodeAdaq, doc, std::move(closed))
{ }

// Does not call the base version, which would write the row of a single node; these fields cover
// all nodes in one go.
void CAllNodeStatusDlg::RefreshFromStatus(const HOST_STATUS& record)
{
    ShowFields(AllNodeStatusFields(record));
}

void CAllNodeStatusDlg::OnRefresh()
{
    // The message is handed over with its ownership, so there is nothing to free here, even when
    // sending fails and the user is told.
    if (!m_doc->Commands().SendScanMsg(std::make_unique<SCAN_MSG>(kAllNodeInquiry)))
        AfxMessageBox("Fail sending message.");
}

// Creates the dialog for a menu command. The caller must not delete it: close() runs the closed
// callback and then Destroy(), so that callback is the moment to drop the pointer. totalCurrent
// matters to the high voltage dialog alone.
CNodeDlg* MakeNodeDialog(int command, CMorvelDoc* doc, std::function<void()> closed,
                         const float* totalCurrent)
{
    switch (command) {
    case ID_ADAQ_NODE:
        return new CAdaqNodeDlg(doc, std::move(closed));
    case ID_BEAM_NODE:
        return new CBeamNodeDlg(doc, std::move(closed));
    case ID_CMON_NODE:
        return new CCMonNodeDlg(doc, std::move(closed));
    case ID_EPHV_NODE:
        return new CEphvNodeDlg(doc, std::move(closed), totalCurrent);
    case ID_FLTR_NODE:
        return new CFltrNodeDlg(doc, std::move(closed));
    case ID_TMPR_NODE:
        return new CTmprNodeDlg(doc, std::move(closed));
    case ID_INTC_NODE:
        return new CIntcNodeDlg(doc, std::move(closed));
    case ID_SCAN_NODE:
        return new CScanNodeDlg(doc, std::move(closed));
    case ID_PDIO_NODE:
        return new CPDioNodeDlg(doc, std::move(closed));
    case ID_ALL_NODES:
        return new CAllNodeStatusDlg(doc, std::move(closed));
    default:
        // A command that is not a node dialog gives null, which the caller has to test for; its
        // closed callback is then never run.
        return nullptr;
    }
}
