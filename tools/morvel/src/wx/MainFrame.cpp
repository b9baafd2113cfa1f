// MainFrame.cpp -- the main window and its reactions to the link.
#include <morvel/HostRecord.h>
#include <morvel/MainFrame.h>
#include <morvel/MorvelDoc.h>
#include <morvel/NodeDialogs.h>
#include <morvel/RawView.h>
#include <morvel/Readback.h>
#include <morvel/StatusBars.h>

#include <os/ByteOrder.h>
#include <ui/MessageBox.h>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/splitter.h>

#include <cstdio>
#include <mutex>

using namespace morvel;

namespace {

constexpr MSGID kInquiry = 8;
constexpr MSGID kStartScan = 14;
constexpr MSGID kStopScan = 15;
constexpr MSGID kAllNodeInquiry = 10;
constexpr std::uint16_t kScanDataPacket = 14;
constexpr int kInstrumentCommands[] = {
    ID_RAISE_CATSTAGE, ID_LOWER_CATSTAGE,  ID_RAISE_ANOSTAGE,    ID_LOWER_ANOSTAGE,
    ID_CLAMPLOCK_OPEN, ID_CLAMPLOCK_CLOSE, ID_HIPRESS_ON,        ID_HIPRESS_OFF,
    ID_LOPRESS_ON,     ID_LOPRESS_OFF,     ID_VENTP_ON,          ID_VENTP_OFF,
    ID_LASER_ON,       ID_LASER_OFF,       ID_OPEN_SERVICE_DOOR, ID_ABORT};
constexpr const char* kInstrumentLabels[] = {
    "Raise CatStage", "Lower CatStage",  "Raise AnoStage",    "Lower AnoStage",
    "Clamplock Open", "Clamplock close", "HiPress on",        "HiPress off",
    "LoPress on",     "LoPress off",     "Ventp On",          "Ventp Off",
    "Laser On",       "Laser Off",       "Open Service Door", "Abort"};

// The toolkit's menu items take ids below 0x7FFF, which the command ids pass: menu items carry
// the command id less this offset, and both ids reach the same handler.
constexpr int kMenuOffset = 10000;

int commandOf(int id)
{
    return id >= 22000 && id < 24000 ? id + kMenuOffset : id;
}

bool isInstrumentCommand(int id)
{
    for (int c : kInstrumentCommands)
        if (c == id)
            return true;
    return false;
}

} // namespace

CMainFrame::CMainFrame()
    : CFrameWnd(nullptr, wxID_ANY, "Corvex - Morvel", wxDefaultPosition, wxSize(1200, 700)),
      m_link(std::make_unique<CPelixClientLink>()),
      m_doc(std::make_unique<CMorvelDoc>(
          [this](std::unique_ptr<SCAN_MSG> msg) { return m_link->Send(std::move(msg)); })),
      m_host(HostStartupPicture()), m_nodeDialogs{{{ID_ALL_NODES, "All Node Status", nullptr},
                                                   {ID_ADAQ_NODE, "A/D Acquisition", nullptr},
                                                   {ID_BEAM_NODE, "Beam Control", nullptr},
                                                   {ID_CMON_NODE, "Curent Monitoring", nullptr},
                                                   {ID_EPHV_NODE, "High Voltage Control", nullptr},
                                                   {ID_FLTR_NODE, "Filter Control", nullptr},
                                                   {ID_PDIO_NODE, "Photo Diode", nullptr},
                                                   {ID_TMPR_NODE, "Temperature Control", nullptr}}}
{
    m_doc->OnNewDocument();
    buildMenus();
    auto* column = new wxBoxSizer(wxVERTICAL);
    m_hostBar = new CHostStatusBar(this);
    m_readbackBar = new CReadbackBar(this);
    column->Add(m_hostBar, 0, wxEXPAND);
    column->Add(m_readbackBar, 0, wxEXPAND);

    m_splitter =
        new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    m_rawView = new CRawView;
    m_doc->ScanLineData().AddView(m_rawView);
    m_rawView->Create(m_splitter, wxID_ANY, CRect(0, 0, 600, 200));
    m_sampleView = new CESDView;
    m_doc->SampleData().AddView(m_sampleView);
    m_sampleView->Create(m_splitter, wxID_ANY, CRect(0, 0, 600, 200));
    m_splitter->SplitHorizontally(m_rawView, m_sampleView);
    m_splitter->SetSashGravity(0.5);
    m_splitter->SetMinimumPaneSize(40);
    column->Add(m_splitter, 1, wxEXPAND);

    m_statusLine = new CStatusLine(this);
    column->Add(m_statusLine, 0, wxEXPAND);
    SetSizer(column);
    SetActiveView(m_rawView);
    Layout();

    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        stopLink();
        event.Skip();
    });
    m_link->StartPipeThread(this);
}

CMainFrame::~CMainFrame()
{
    stopLink();
    // The views go with their windows; the documents must not name them after that.
    if (m_rawView)
        m_doc->ScanLineData().RemoveView(m_rawView);
    if (m_sampleView)
        m_doc->SampleData().RemoveView(m_sampleView);
}

void CMainFrame::stopLink()
{
    if (m_linkStopped)
        return;
    m_linkStopped = true;
    m_link->Stop();
}

void CMainFrame::buildMenus()
{
    auto* file = new wxMenu;
    file->Append(wxID_EXIT, "E&xit");
    auto* view = new wxMenu;
    view->AppendCheckItem(ID_CAPILLARY_DATA - kMenuOffset, "&Capillary Data");
    view->AppendCheckItem(ID_RAW_DATA - kMenuOffset, "&Raw Data");
    view->AppendSeparator();
    for (int c = 0; c < 4; ++c)
        view->AppendCheckItem(ID_CHANNEL_1 + c - kMenuOffset, wxString::Format("Channel #%d", c + 1));
    view->AppendCheckItem(ID_AUTOSCALING - kMenuOffset, "Autoscaling");
    view->AppendSeparator();
    view->Append(ID_VIEW_ZOOMIN - kMenuOffset, "Zoom In");
    view->Append(ID_VIEW_ZOOMOUT - kMenuOffset, "Zoom Out");
    view->Append(ID_VIEW_SELECT - kMenuOffset, "Select");
    auto* control = new wxMenu;
    control->Append(ID_START_SCAN - kMenuOffset, "Start Scan");
    control->Append(ID_STOP_SCAN - kMenuOffset, "Stop Scan");
    control->AppendSeparator();
    for (std::size_t i = 0; i < std::size(kInstrumentCommands); ++i)
        control->Append(kInstrumentCommands[i] - kMenuOffset, kInstrumentLabels[i]);
    auto* nodes = new wxMenu;
    for (const NodeDialogSlot& slot : m_nodeDialogs)
        nodes->Append(slot.command - kMenuOffset, slot.label);
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(view, "&View");
    bar->Append(control, "&Control");
    bar->Append(nodes, "&Node Status");
    SetMenuBar(bar);

    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { onCommand(commandOf(event.GetId())); });
    Bind(wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& event) {
        const int id = commandOf(event.GetId());
        event.Enable(IsCommandEnabled(id));
        if (id >= ID_CHANNEL_1 && id < ID_CHANNEL_1 + 4)
            event.Check(m_doc->ScanLine().ChannelShown(id - ID_CHANNEL_1));
        else if (id == ID_AUTOSCALING)
            event.Check(!m_doc->ScanLine().FixedScale());
        else if (id == ID_RAW_DATA)
            event.Check(GetActiveView() == m_rawView);
        else if (id == ID_CAPILLARY_DATA)
            event.Check(GetActiveView() == m_sampleView);
    });
}

bool CMainFrame::IsCommandEnabled(int id) const
{
    if (id == ID_START_SCAN || id == ID_STOP_SCAN || isInstrumentCommand(id))
        return m_connected && m_ready;
    if (const int slot = nodeSlot(id); slot >= 0)
        return m_connected && m_ready && !m_nodeDialogs[slot].dialog;
    return true;
}

void CMainFrame::onCommand(int id)
{
    // Menu accelerators and posted commands can arrive while the item shows disabled.
    if (!IsCommandEnabled(id))
        return;
    if (isInstrumentCommand(id)) {
        m_doc->Commands().RunInstrumentCommand(id, m_host);
        return;
    }
    switch (id) {
    case ID_START_SCAN:
        startScan();
        break;
    case ID_STOP_SCAN:
        stopScan();
        break;
    case ID_RAW_DATA:
        SetActiveView(m_rawView);
        break;
    case ID_CAPILLARY_DATA:
        SetActiveView(m_sampleView);
        break;
    case ID_AUTOSCALING:
        m_doc->ScanLine().SetFixedScale(!m_doc->ScanLine().FixedScale());
        break;
    case ID_VIEW_ZOOMIN:
        m_rawView->OnViewZoomin();
        m_liveRawView = false; // a zoomed line stays as it is
        break;
    case ID_VIEW_ZOOMOUT:
        m_rawView->OnViewZoomout();
        m_liveRawView = true;
        break;
    case ID_VIEW_SELECT:
        m_rawView->OnViewSelect();
        break;
    case wxID_EXIT:
        Close();
        break;
    default:
        if (nodeSlot(id) >= 0)
            openNodeDialog(id);
        else if (id >= ID_CHANNEL_1 && id < ID_CHANNEL_1 + 4)
            m_doc->ScanLine().ToggleChannel(id - ID_CHANNEL_1);
        break;
    }
}

void CMainFrame::startScan()
{
    struct Guard {
        bool applies;
        const char* question;
    };
    const std::uint8_t* b = m_host.bytes;
    const Guard guards[] = {
        {(b[host::kAnode] & 0x22) == 0x22, "AnoStage Is Lowered.  Continue?"},
        {(b[host::kCathode] & 3) == 1, "CatStage Is Lowered.  Continue?"},
        {(b[host::kDoors] & 0x0C) != 0, "Service Door Is Open.  Continue?"},
        {(b[host::kDoors] & 0x01) != 0, "Filter Door Is Open.  Continue?"},
    };
    for (const Guard& guard : guards)
        if (guard.applies &&
            AfxMessageBox(guard.question, MB_OKCANCEL | MB_ICONQUESTION | MB_DEFBUTTON2) != IDOK)
            return;
    if (m_link->Send(std::make_unique<SCAN_MSG>(kStartScan)))
        m_scanning = true;
    else
        AfxMessageBox("Fail sending Q_START_SCAN");
}

int CMainFrame::nodeSlot(int command) const
{
    for (std::size_t i = 0; i < m_nodeDialogs.size(); ++i)
        if (m_nodeDialogs[i].command == command)
            return static_cast<int>(i);
    return -1;
}

CNodeDlg* CMainFrame::NodeDialog(int command) const
{
    const int slot = nodeSlot(command);
    return slot >= 0 ? m_nodeDialogs[slot].dialog : nullptr;
}

void CMainFrame::openNodeDialog(int command)
{
    const int slot = nodeSlot(command);
    if (command == ID_ALL_NODES && !m_scanning && !m_link->Send(std::make_unique<SCAN_MSG>(kAllNodeInquiry)))
        AfxMessageBox("Fail sending message.");
    CNodeDlg* dialog = MakeNodeDialog(
        command, m_doc.get(), [this, slot] { m_nodeDialogs[slot].dialog = nullptr; }, &m_doc->TotalCurrent());
    m_nodeDialogs[slot].dialog = dialog;
    dialog->Create(this);
    dialog->RefreshFromStatus(m_host);
}

void CMainFrame::stopScan()
{
    if (m_link->Send(std::make_unique<SCAN_MSG>(kStopScan)))
        m_scanning = false;
    else
        AfxMessageBox("Fail sending Q_STOP_SCAN");
}

void CMainFrame::PostLinkMessage(unsigned message, const void*)
{
    // The records are the link's shared buffers: the handlers read them under its lock.
    CallAfter([this, message] { OnLinkMessage(message); });
}

void CMainFrame::OnLinkMessage(unsigned message)
{
    switch (message) {
    case kMsgConnected:
        onConnected();
        break;
    case kMsgHostStatus:
        onHostStatus();
        break;
    case kMsgInstStatus:
        onInstStatus();
        break;
    case kMsgShutDown:
        onShutDown();
        break;
    default:
        break;
    }
}

void CMainFrame::onConnected()
{
    m_connected = true;
    m_scanning = false;
    m_link->StartStatusThread(this);
    if (!m_link->Send(std::make_unique<SCAN_MSG>(kInquiry)))
        AfxMessageBox("Fail sending Q_INQUIRY");
    m_hostBar->SetTexts(kHostIdleText, kInstrumentDownText);
}

void CMainFrame::onHostStatus()
{
    bool down = false;
    {
        std::lock_guard guard(LinkLock());
        const HOST_STATUS& record = LinkHostRecord();
        m_doc->SetTitle(HostText(record, host::kTitle, host::kTitleSize).c_str());
        m_ready = !ScanBusy(record);
        m_scanning = ScanState(record) == host::kScanScanning;
        m_acquiring = HostState(record) == host::kStateAcquiring;
        m_hostBar->Update(record);
        m_readbackBar->Update(record);
        m_host = record;
        for (const NodeDialogSlot& slot : m_nodeDialogs)
            if (slot.dialog)
                slot.dialog->RefreshFromStatus(record);
        m_statusLine->SetPaneText(1, HostText(record, host::kTimeText, host::kTimeTextSize));
        down = HostState(record) == host::kStateDown;
    }
    // Shown at once, in this same message cycle, rather than after a further message.
    if (down)
        onShutDown();
}

void CMainFrame::onInstStatus()
{
    std::lock_guard guard(LinkLock());
    auto record = LinkInstRecord();
    if (os::loadLE16(record, 24) != kScanDataPacket)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "Pkt:  %5d", static_cast<int>(os::loadLE16(record, 60)));
    m_statusLine->SetPaneText(2, text);
    if (m_liveRawView)
        m_doc->TakeScanLine(record, m_rawView);
}

void CMainFrame::onShutDown()
{
    m_ready = true;
    m_connected = false;
    m_scanning = false;
    m_hostBar->SetTexts(kHostDownText, kInstrumentStateUnknownText);
}
