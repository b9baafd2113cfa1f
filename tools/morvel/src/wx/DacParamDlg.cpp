// DacParamDlg.cpp -- the DAC parameter dialog and its template.
#include <morvel/DacParamDlg.h>
#include <morvel/MorvelDoc.h>

#include <memory>

using namespace morvel;

namespace {

using K = ui::ControlKind;

constexpr int kOn = 1002;
constexpr int kOff = 1004;
// Runs parallel to kChannelValues: the same index gives the radio and the value it stands for.
// Index 3 pairs radio 1107 with the value 4, so the two arrays must be changed together.
constexpr int kChannelIds[] = {1104, 1105, 1106, 1107};
constexpr int kChannelValues[] = {0, 1, 2, 4};
constexpr int kPmt1 = 1108;
constexpr int kPmt1Spin = 1109;
constexpr int kPmt2 = 1110;
constexpr int kPmt2Spin = 1111;
constexpr int kApply = 1324;
constexpr int kHelp = 1113;
constexpr MSGID kDaqParms = 13;

/// The radio of each data type code.
constexpr int kDataTypeIds[17] = {1175, 1172, 1176, 1177, 1178, 1179, 1180, 1173, 1183,
                                  1184, 1187, 1188, 1189, 1181, 1182, 1185, 1186};

// Three radio groups follow one another, each opened by a RadioFirst entry: current, channels and
// data type. An entry moved across such a boundary would join another group and lose its exclusion
// from its old neighbours.
const ui::DialogTemplate& dacTemplate()
{
    // The frames come first: the seventeen data type radios follow one another so that they form
    // one group, whichever frame holds them.
    static const ui::DialogTemplate t{
        136,
        "DAC Control Parameter Setting",
        300,
        222,
        {
            {K::GroupBox, -1, "Current", 8, 4, 90, 28},
            {K::GroupBox, -1, "Channels", 104, 4, 188, 28},
            {K::GroupBox, -1, "Photo Multiplier Tube Setting (Volts)", 8, 36, 284, 32},
            {K::GroupBox, -1, "Data Type", 8, 70, 70, 58},
            {K::GroupBox, -1, "Raw Diode", 84, 70, 100, 44},
            {K::GroupBox, -1, "Average Diode", 190, 70, 102, 58},
            {K::GroupBox, -1, "CD Raw Diode", 8, 132, 140, 44},
            {K::GroupBox, -1, "CD Average Diode", 152, 132, 140, 58},
            {K::RadioFirst, kOn, "On", 16, 16, 32, 10},
            {K::Radio, kOff, "Off", 56, 16, 32, 10},
            {K::RadioFirst, 1104, "0", 112, 16, 32, 10},
            {K::Radio, 1105, "1", 156, 16, 32, 10},
            {K::Radio, 1106, "2", 200, 16, 32, 10},
            {K::Radio, 1107, "4", 244, 16, 32, 10},
            {K::StaticRight, -1, "PMT 1:", 16, 50, 30, 9},
            {K::Edit, kPmt1, "", 50, 48, 44, 12},
            {K::SpinButton, kPmt1Spin, "", 98, 46, 36, 16},
            {K::StaticRight, -1, "PMT 2:", 160, 50, 30, 9},
            {K::Edit, kPmt2, "", 194, 48, 44, 12},
            {K::SpinButton, kPmt2Spin, "", 242, 46, 36, 16},
            {K::RadioFirst, 1175, "ESD", 14, 82, 58, 10},
            {K::Radio, 1172, "Raw", 14, 96, 58, 10},
            {K::Radio, 1173, "CDRaw", 14, 110, 58, 10},
            {K::Radio, 1176, "Channels 1, 3", 90, 82, 88, 10},
            {K::Radio, 1177, "Channels 2, 4", 90, 96, 88, 10},
            {K::Radio, 1178, "Channels 1, 3", 196, 82, 90, 10},
            {K::Radio, 1179, "Channels 2, 4", 196, 96, 90, 10},
            {K::Radio, 1180, "Raw Diode", 196, 110, 90, 10},
            {K::Radio, 1183, "CD Chans 1, 3", 14, 144, 64, 10},
            {K::Radio, 1184, "CD Chans 2, 4", 14, 158, 64, 10},
            {K::Radio, 1181, "Channels 1, 3", 80, 144, 64, 10},
            {K::Radio, 1182, "Channels 2, 4", 80, 158, 64, 10},
            {K::Radio, 1187, "CD Chans 1, 3", 158, 144, 64, 10},
            {K::Radio, 1188, "CD Chans 2, 4", 158, 158, 64, 10},
            {K::Radio, 1189, "CD Raw Diode", 158, 172, 64, 10},
            {K::Radio, 1185, "Channels 1, 3", 224, 144, 64, 10},
            {K::Radio, 1186, "Channels 2, 4", 224, 158, 64, 10},
            {K::DefaultButton, kApply, "Apply", 8, 200, 50, 14},
            {K::Button, kHelp, "Help", 125, 200, 50, 14},
            {K::Button, IDCANCEL, "Close", 242, 200, 50, 14},
        }};
    return t;
}

} // namespace

CDacParamDlg::CDacParamDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CMorvelDlg(dacTemplate(), doc, std::move(closed))
{ }

// Takes the five values this dialog edits into members. Clicks and field checks change the
// members, and the document sees them after Apply.
void CDacParamDlg::LoadFromDoc()
{
    const ScannerSettings& s = m_doc->Settings();
    m_currentOn = s.currentOn;
    m_channels = s.channels;
    m_dataType = s.dataType;
    m_pmt1 = s.pmt1;
    m_pmt2 = s.pmt2;
}

// Writes just the five edited fields, so settings owned by other dialogs survive. The PMT voltages
// are the same ones the autofocus dialog loads and stores.
void CDacParamDlg::StoreToDoc()
{
    ScannerSettings& s = m_doc->Settings();
    s.currentOn = m_currentOn;
    s.channels = m_channels;
    s.dataType = m_dataType;
    s.pmt1 = m_pmt1;
    s.pmt2 = m_pmt2;
}

// Members are loaded first, then shown, then bound. bindPmt hands out references to m_pmt1 and
// m_pmt2, which are members and so live as long as the dialog.
BOOL CDacParamDlg::OnInitDialog()
{
    CMorvelDlg::OnInitDialog();
    LoadFromDoc();
    SetCheck(m_currentOn ? kOn : kOff, true);
    // A stored count that is not in the table, such as 3, matches no entry, and this loop then
    // checks no channel radio.
    for (std::size_t i = 0; i < std::size(kChannelIds); ++i)
        if (kChannelValues[i] == m_channels)
            SetCheck(kChannelIds[i], true);
    showDataType();
    SetNumber(kPmt1, m_pmt1);
    SetNumber(kPmt2, m_pmt2);

    OnClick(kOn, [this] { m_currentOn = 1; });
    OnClick(kOff, [this] { m_currentOn = 0; });
    for (std::size_t i = 0; i < std::size(kChannelIds); ++i)
        OnClick(kChannelIds[i], [this, i] { m_channels = kChannelValues[i]; });
    // The table index is the data type code itself, so the order of kDataTypeIds matters and not
    // the order on screen. Code 7, for example, belongs to radio 1173, "CDRaw".
    for (int code = 0; code < static_cast<int>(std::size(kDataTypeIds)); ++code)
        OnClick(kDataTypeIds[code], [this, code] {
            m_dataType = code;
            showDataType();
        });
    bindPmt(kPmt1, kPmt1Spin, m_pmt1);
    bindPmt(kPmt2, kPmt2Spin, m_pmt2);
    OnClick(kApply, [this] { OnApply(); });
    return TRUE;
}

// Ties an edit field and its spin button to one stored voltage. The reference is captured as such,
// so it must name something that outlives the handlers; a local variable would not do.
void CDacParamDlg::bindPmt(int edit, int spin, int& volts)
{
    // A spun value is checked and stored at once, so the field's next focus loss finds it valid.
    OnFocusLoss(edit, [this, edit, &volts] { ValidateNumber(edit, volts, CheckDacPmt); });
    OnSpin(spin, [this, edit, &volts](int delta) {
        // The step is added to the number on screen, not to the stored one. With 500 stored, 510
        // typed and a step of 1, the candidate is 511. If it is accepted it is stored and shown;
        // if it is refused, the field returns to 500 and the refusal follows.
        const int next = GetNumber(edit) + delta;
        if (auto refusal = CheckDacPmt(next)) {
            SetNumber(edit, volts);
            RefuseLater(edit, *refusal);
            return;
        }
        volts = next;
        SetNumber(edit, volts);
    });
}

void CDacParamDlg::showDataType()
{
    // Guards the table lookup. A code outside 0 to 16 would read past the seventeen entries, so
    // the radios are left as they are.
    if (m_dataType >= 0 && m_dataType < static_cast<int>(std::size(kDataTypeIds)))
        SetCheck(kDataTypeIds[m_dataType], true);
}

// Builds the message from the members, sends it, then stores the members in the document.
void CDacParamDlg::OnApply()
{
    // Works on a copy, so the payload combines the dialog's five values with the document's other
    // settings while the document itself is still unchanged.
    ScannerSettings s = m_doc->Settings();
    s.dataType = m_dataType;
    s.currentOn = m_currentOn;
    s.channels = m_channels;
    s.pmt1 = m_pmt1;
    s.pmt2 = m_pmt2;
    const auto block = DacParmPayload(s);
    if (!m_doc->Commands().SendScanMsg(std::make_unique<SCAN_MSG>(kDaqParms, block.data())))
        AfxMessageBox("Fail sending Q_DAQ_PARMS");
    // Reached whether or not the send succeeded, so the choices are kept after the failure message
    // as well.
    StoreToDoc();
}
