// AdaqNodeDlg.cpp -- the A/D acquisition node dialog.
#include <morvel/MorvelDoc.h>
#include <morvel/NodeDialogs.h>

namespace {

using K = ui::ControlKind;

// Labels right-aligned before their readouts: the status row and the converter on the left, the
// channels, tubes and scan mode on the right.
const ui::DialogTemplate kTemplate{
    144,
    "Analog / Digital Acquisition Node",
    300,
    156,
    {
        {K::StaticRight, -1, "Last Self Test:", 8, 10, 80, 9},
        {K::StaticSunken, 1200, "", 92, 8, 56, 12},
        {K::StaticRight, -1, "Failed / Normal:", 8, 24, 80, 9},
        {K::StaticSunken, 1210, "", 92, 22, 56, 12},
        {K::StaticRight, -1, "Scanning / Idle:", 8, 38, 80, 9},
        {K::StaticSunken, 1239, "", 92, 36, 56, 12},
        {K::StaticRight, -1, "Busy / Idle:", 8, 52, 80, 9},
        {K::StaticSunken, 1229, "", 92, 50, 56, 12},
        {K::StaticRight, -1, "Sampling Rate:", 8, 66, 80, 9},
        {K::StaticSunken, 1240, "", 92, 64, 56, 12},
        {K::StaticRight, -1, "ADC (bits):", 8, 80, 80, 9},
        {K::StaticSunken, 1157, "", 92, 78, 56, 12},
        {K::StaticRight, -1, "Channel #1:", 152, 10, 80, 9},
        {K::StaticSunken, 1241, "", 236, 8, 56, 12},
        {K::StaticRight, -1, "Channel #2:", 152, 24, 80, 9},
        {K::StaticSunken, 1242, "", 236, 22, 56, 12},
        {K::StaticRight, -1, "Channels Converted:", 152, 38, 80, 9},
        {K::StaticSunken, 1247, "", 236, 36, 56, 12},
        {K::StaticRight, -1, "PMT 1 (Volts):", 152, 52, 80, 9},
        {K::StaticSunken, 1243, "", 236, 50, 56, 12},
        {K::StaticRight, -1, "PMT 2 (Volts):", 152, 66, 80, 9},
        {K::StaticSunken, 1244, "", 236, 64, 56, 12},
        {K::StaticRight, -1, "Scan Mode:", 152, 80, 80, 9},
        {K::StaticSunken, 1245, "", 236, 78, 56, 12},
        {K::StaticRight, -1, "Number of Electrophoretic Separation Channels:", 8, 98, 224, 9},
        {K::StaticSunken, 1246, "", 236, 96, 56, 12},
        {K::StaticRight, -1, "Status:", 8, 116, 30, 9},
        {K::StaticSunken, 1199, "", 42, 114, 250, 12},
        {K::Button, 1343, "Refresh", 8, 136, 50, 14},
        {K::Button, 1113, "Help", 125, 136, 50, 14},
        {K::Button, IDCANCEL, "Close", 242, 136, 50, 14},
    },
};

} // namespace

// The document pointer is kept by the base class and is used here to reach the command channel.
// The closed callback is moved on and not touched again.
CAdaqNodeDlg::CAdaqNodeDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CMorvelDlg(kTemplate, doc, std::move(closed))
{ }

// The numbers bound here must match the button entries in kTemplate: 1343 is Refresh and 1113 is
// Help. Close carries IDCANCEL and gets no handler here.
BOOL CAdaqNodeDlg::OnInitDialog()
{
    CMorvelDlg::OnInitDialog();
    Bind(
        wxEVT_BUTTON,
        [this](wxCommandEvent&) {
            // This sends the request and changes no readout. New values appear when a status
            // record arrives and RefreshFromStatus runs.
            m_doc->Commands().SendNodeCommand(morvel::NodeRefreshLine(morvel::kNodeAdaq).c_str());
        },
        1343);
    // The help file is not here: the button does nothing.
    Bind(
        wxEVT_BUTTON, [](wxCommandEvent&) {}, 1113);
    return TRUE;
}

// Every readout starts with the empty text from the template and is filled from a status record.
// The dialog keeps no copy of the record, so each call works from its argument alone.
void CAdaqNodeDlg::RefreshFromStatus(const HOST_STATUS& record)
{
    // Both calls must name the same node, or the common status row and the acquisition readouts
    // would describe different nodes in one window.
    ShowFields(morvel::NodeStatusRow(record, morvel::kNodeAdaq));
    ShowFields(morvel::AcquisitionNodeFields(record, morvel::kNodeAdaq));
}
