// CurrentMonitoringDlg.cpp -- the current monitoring dialog and its template.
#include <morvel/CurrentMonitor.h>
#include <morvel/CurrentMonitoringDlg.h>
#include <morvel/HostRecord.h>
#include <morvel/MorvelDoc.h>

#include <string>

using namespace morvel;

namespace {

using K = ui::ControlKind;

constexpr int kTotal = 1101;
constexpr int kPacket = 1102;
constexpr int kOutputCurrent = 1253;
constexpr int kDegradation = 1256;
constexpr int kFirstChannelBox = 1325;
constexpr int kThreshold = 1336;
constexpr int kUpdate = 1337;
constexpr int kColumns = 8;
// The division must leave no remainder. With one, the last capillaries would get k / 8 equal to
// kRows, and the row computed in the template would become -1, above the grid.
constexpr int kRows = kCapillaries / kColumns;
constexpr int kCellX = 30;
constexpr int kCellY = 13;

// The grid: capillary k in row 1 + k / 8 counted from the bottom, column k mod 8. The readings
// and the graph control on the right.
const ui::DialogTemplate& currentTemplate()
{
    // The lambda runs once and fills the control list in a loop. The row names are static because
    // the list takes raw pointers to their characters, which must stay valid after the lambda
    // returns.
    static const ui::DialogTemplate t = [] {
        static const char* const kColumnNames[kColumns] = {"A", "B", "C", "D", "E", "F", "G", "H"};
        static std::string rowNames[kRows];
        std::vector<ui::ControlTemplate> c;
        c.push_back({K::GroupBox, -1, "Graph Control", 280, 82, 128, 78});
        for (int col = 0; col < kColumns; ++col)
            c.push_back({K::Static, -1, kColumnNames[col], 36 + kCellX * col, 8, 10, 9});
        for (int row = 0; row < kRows; ++row) {
            // Rows are drawn from the top down but numbered from the bottom up, so the top label
            // is kRows and the last one is 1.
            rowNames[row] = std::to_string(kRows - row);
            c.push_back({K::StaticRight, -1, rowNames[row].c_str(), 4, 20 + kCellY * row, 16, 9});
        }
        for (int k = 0; k < kCapillaries; ++k) {
            // Turns the bottom-up capillary row into a top-down screen row. Capillary 9 has 9 / 8
            // = 1 and 9 mod 8 = 1, so it sits in the second row from the bottom, under column B,
            // at x = 24 + 30 = 54.
            const int row = kRows - 1 - k / kColumns;
            c.push_back({K::StaticSunken, kFirstCurrentId + k, "", 24 + kCellX * (k % kColumns),
                         18 + kCellY * row, 28, 11});
        }
        c.push_back({K::Static, -1, "(uAmp)", 24, 178, 40, 9});
        const std::pair<const char*, int> readings[] = {{"CMon Reading:", kTotal},
                                                        {"Packet Number:", kPacket},
                                                        {"HV Output Current:", kOutputCurrent},
                                                        {"Current Degradation:", kDegradation}};
        for (int i = 0; i < 4; ++i) {
            c.push_back({K::StaticRight, -1, readings[i].first, 272, 20 + 14 * i, 80, 9});
            c.push_back({K::StaticSunken, readings[i].second, "", 356, 18 + 14 * i, 52, 12});
        }
        for (int ch = 0; ch < 4; ++ch) {
            static const char* const kNames[] = {"Ch. 1", "Ch. 2", "Ch. 3", "Ch. 4"};
            // Two boxes per row: channel index 3 lands at x = 288 + 58 = 346 and y = 94 + 14 =
            // 108. Adding the index to kFirstChannelBox requires the four IDs to be consecutive.
            c.push_back({K::CheckBox, kFirstChannelBox + ch, kNames[ch], 288 + 58 * (ch % 2),
                         94 + 14 * (ch / 2), 50, 10});
        }
        c.push_back({K::StaticRight, -1, "Graph Threshold:", 286, 126, 62, 9});
        c.push_back({K::Edit, kThreshold, "", 352, 124, 48, 12});
        c.push_back({K::Button, kUpdate, "Update", 288, 142, 50, 14});
        c.push_back({K::DefaultButton, IDCANCEL, "Close", 358, 168, 50, 14});
        return ui::DialogTemplate{135, "Current Monitoring", 416, 190, std::move(c)};
    }();
    return t;
}

} // namespace

CCurrentMonitoringDlg::CCurrentMonitoringDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CMorvelDlg(currentTemplate(), doc, std::move(closed))
{ }

// The controls are filled from the scan line before the handlers are attached. Channel boxes act
// on the scan line at once, while the threshold waits for Update.
BOOL CCurrentMonitoringDlg::OnInitDialog()
{
    CMorvelDlg::OnInitDialog();
    UpdateDisplay();
    for (int ch = 0; ch < 4; ++ch)
        OnClick(kFirstChannelBox + ch, [this, ch] {
            ScanLineAssembler& line = m_doc->ScanLine();
            // ToggleChannel can only flip, so it is called just when the box and the scan line
            // disagree. An unconditional call would turn an out-of-step pair the wrong way round.
            if (line.ChannelShown(ch) != IsChecked(kFirstChannelBox + ch))
                line.ToggleChannel(ch);
        });
    OnFocusLoss(kThreshold, [this] {
        const int typed = GetNumber(kThreshold);
        // A refused value never reaches m_threshold, so Update goes on using the last accepted
        // one.
        if (auto refusal = CheckThreshold(typed)) {
            RefuseLater(kThreshold, *refusal); // the text stays as typed
            return;
        }
        m_threshold = typed;
        SetNumber(kThreshold, typed);
    });
    // The graph gets a fixed scale whose maximum comes from the accepted threshold, not from the
    // text in the field. Until this click a new threshold has no effect on the graph.
    OnClick(kUpdate, [this] {
        m_doc->ScanLine().SetFixedScale(true);
        m_doc->ScanLine().SetIntensityMaximum(ThresholdMaximum(m_threshold));
    });
    return TRUE;
}

// Reads the state back from the scan line, which owns it. A threshold accepted but not yet applied
// with Update is replaced by the current maximum.
void CCurrentMonitoringDlg::UpdateDisplay()
{
    for (int ch = 0; ch < 4; ++ch)
        SetCheck(kFirstChannelBox + ch, m_doc->ScanLine().ChannelShown(ch));
    m_threshold = m_doc->ScanLine().IntensityMaximum();
    SetNumber(kThreshold, m_threshold);
}

// The output current is the one reading here that comes from the status record, as a 16-bit value
// with the high byte first. The grid, total and packet number come through OnScanPacket.
void CCurrentMonitoringDlg::RefreshFromStatus(const HOST_STATUS& record)
{
    SetDlgItemText(kOutputCurrent, OutputCurrentText(HostBigEndian16(record, 735)));
}

// The caller supplies the finished text; nothing is computed or kept here.
void CCurrentMonitoringDlg::ShowDegradation(const std::string& text)
{
    SetDlgItemText(kDegradation, text);
}

// A record that yields no readings changes nothing, so the window and the document keep the
// previous values.
void CCurrentMonitoringDlg::OnScanPacket(std::span<const std::byte> record)
{
    const auto readings = ReadCurrents(record);
    if (!readings)
        return;
    // TotalCurrent gives access to the document's own value, so this assignment publishes the
    // total beyond this dialog.
    m_doc->TotalCurrent() = readings->total;
    // Compares with the text on screen and rewrites just the cells that differ, which avoids
    // repainting the whole grid for each packet.
    for (int k = 0; k < kCapillaries; ++k)
        if (GetDlgItemText(kFirstCurrentId + k) != readings->currents[k])
            SetDlgItemText(kFirstCurrentId + k, readings->currents[k]);
    SetDlgItemText(kTotal, readings->totalText);
    SetDlgItemText(kPacket, readings->packetText);
}
