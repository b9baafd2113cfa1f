// MainFrame.cpp -- the main window and its reactions to the link.
#include <morvel/AutoFocusDlg.h>
#include <morvel/CurrentMonitoringDlg.h>
#include <morvel/DacParamDlg.h>
#include <morvel/DataAcqDlg.h>
#include <morvel/HostRecord.h>
#include <morvel/MainFrame.h>
#include <morvel/MorvelDoc.h>
#include <morvel/NodeDialogs.h>
#include <morvel/SclDlg.h>
#include <morvel/RawView.h>
#include <morvel/Readback.h>
#include <morvel/StatusBars.h>
#include <morvel/ToolPictures.h>

#include <os/ByteOrder.h>
#include <os/Clock.h>
#include <ui/Commands.h>
#include <ui/DialogTemplate.h>
#include <ui/HelpBook.h>
#include <ui/MessageBox.h>
#include <ui/Print.h>
#include <ui/ToolImage.h>

#include <wx/menu.h>
#include <wx/sizer.h>
#include <wx/splitter.h>
#include <wx/timer.h>
#include <wx/aui/auibar.h>
#include <wx/cmndata.h>

#include <chrono>
#include <cstdio>
#include <mutex>

using namespace morvel;

namespace {

// Builds the main window and keeps its commands, bars, views and dialogs in step with the link to
// the host. Menu items, tools and accelerators all arrive as ids in onCommand, which acts only
// when IsCommandEnabled agrees. Link messages come in through PostLinkMessage, which queues them
// for OnLinkMessage and its handlers. Those handlers set m_connected, m_ready and m_scanning, and
// the same flags decide which commands are enabled and whether the timer polls the scan node. The
// last host record stays in m_host for commands and newly opened dialogs. The pipe thread starts
// last in the constructor, and stopLink must run before the window goes.
constexpr MSGID kInquiry = 8;
constexpr MSGID kStartScan = 14;
constexpr MSGID kStopScan = 15;
constexpr MSGID kAllNodeInquiry = 10;
// Not related to kStartScan, though both are 14: that one goes out as a message id, this one is
// compared with a 16-bit word of a received instrument record.
constexpr std::uint16_t kScanDataPacket = 14;
constexpr auto kTimerPeriod = std::chrono::milliseconds(500);
// Runs parallel to kInstrumentLabels: buildMenus pairs entry i of one with entry i of the other,
// so a command added here needs its label at the same position there. isInstrumentCommand searches
// this table as well, so an entry also gains the connected-and-ready rule and the
// RunInstrumentCommand route.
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

// The inverse of menuIdOf for the reserved range: 22771 gives 32771, while an id outside 22000 to
// 23999 goes through ui::templateIdOf. The menu and update handlers both call it, so everything
// after them compares command ids only.
int commandOf(int id)
{
    // The class library's commands (About, the bars' toggles) take the toolkit's ids reserved
    // for them.
    return id >= 22000 && id < 24000 ? id + kMenuOffset : ui::templateIdOf(id);
}

// The bars' toggles and the Help menu's commands take ids past the menu offset's reach.
int menuIdOf(int command)
{
    // Must cover the same 2000 ids as commandOf, shifted by the offset: 32000 becomes 22000 and
    // 33999 becomes 23999. Changing one range without the other would send a menu item to the
    // wrong command.
    return command >= 32000 && command < 34000 ? command - kMenuOffset : ui::wxIdOf(command);
}

bool isInstrumentCommand(int id)
{
    for (int c : kInstrumentCommands)
        if (c == id)
            return true;
    return false;
}

} // namespace

// The document sends through a lambda that looks up m_link at the time of the call, so its
// commands use the frame's own link. In the dialog table the first flag puts a dialog in the Node
// Status menu and the second has it filled from m_host as soon as it opens. The pointer is null
// while the dialog is closed.
CMainFrame::CMainFrame()
    : CFrameWnd(nullptr, wxID_ANY, "Corvex - Vantorel Morvel", wxDefaultPosition, wxSize(1200, 700)),
      m_link(std::make_unique<CPelixClientLink>()),
      m_doc(std::make_unique<CMorvelDoc>(
          [this](std::unique_ptr<SCAN_MSG> msg) { return m_link->Send(std::move(msg)); })),
      m_host(HostStartupPicture()), m_dialogs{
                                        {{ID_ACQUIRE_DATA, "Acquire Data", false, true, nullptr},
                                         {ID_AUTO_FOCUS, "Auto Focus", false, true, nullptr},
                                         {ID_ALL_NODES, "All Node Status", true, true, nullptr},
                                         {ID_CURRENT, "Current", false, false, nullptr},
                                         {ID_ADAQ_NODE, "A/D Acquisition", true, true, nullptr},
                                         {ID_BEAM_NODE, "Beam Control", true, true, nullptr},
                                         {ID_CMON_NODE, "Curent Monitoring", true, true, nullptr},
                                         {ID_EPHV_NODE, "High Voltage Control", true, true, nullptr},
                                         {ID_FLTR_NODE, "Filter Control", true, true, nullptr},
                                         {ID_INTC_NODE, "Interface Control", true, true, nullptr},
                                         {ID_PDIO_NODE, "Photo Diode", true, true, nullptr},
                                         {ID_SCAN_NODE, "Scan Stage Control", true, true, nullptr},
                                         {ID_TMPR_NODE, "Temperature Control", true, true, nullptr},
                                         {ID_DAC_PARAMETER, "DAC Parameter", false, false, nullptr},
                                         {ID_FLTR_BEAM_SHTR, "FLTR, BEAM, SHTR", false, false, nullptr}}}
{
    m_doc->OnNewDocument();
    // One set of print data serves Print, Print Preview and Print Setup, so a choice made in one
    // carries over to the next.
    m_printSetup = std::make_unique<wxPrintData>();
    buildMenus();
    auto* column = new wxBoxSizer(wxVERTICAL);
    // Creates all three tool bars, but only the control bar goes into the column here. The node
    // status and controls bars are placed on either side of the splitter further down, so this
    // call must come before both uses.
    buildToolBars();
    column->Add(m_controlBar, 0, wxEXPAND);
    m_hostBar = new CHostStatusBar(this);
    m_readbackBar = new CReadbackBar(this);
    // The host bar's tool stands between its two texts, the readback bar's before its fields.
    m_hostBar->InsertTool(1, menuIdOf(ID_ALL_NODES), ToolPicture(ID_ALL_NODES), "All Node Status");
    m_readbackBar->InsertTool(0, menuIdOf(ID_CURRENT), ToolPicture(ID_CURRENT), "Current");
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
    // A resize is shared equally between the panes. The minimum size above zero also keeps a
    // dragged sash from closing one of them, so both views stay on screen.
    m_splitter->SetSashGravity(0.5);
    m_splitter->SetMinimumPaneSize(40);
    auto* middle = new wxBoxSizer(wxHORIZONTAL);
    middle->Add(m_nodeStatusBar, 0, wxEXPAND);
    middle->Add(m_splitter, 1, wxEXPAND);
    middle->Add(m_controlsBar, 0, wxEXPAND);
    // The middle row alone has a proportion of 1 and takes the height the bars leave over; within
    // it, the splitter takes the spare width in the same way.
    column->Add(middle, 1, wxEXPAND);

    m_statusLine = new CStatusLine(this);
    column->Add(m_statusLine, 0, wxEXPAND);
    SetSizer(column);
    // The active view decides what is printed, which View item is checked and where F6 goes, so
    // one is chosen before any event is handled.
    SetActiveView(m_rawView);
    showTitle();
    Layout();

    // The link is stopped while the window is still whole, because its threads were given this
    // frame. Skip then lets the default handling destroy the window.
    Bind(wxEVT_CLOSE_WINDOW, [this](wxCloseEvent& event) {
        stopLink();
        event.Skip();
    });
    m_timer = std::make_unique<wxTimer>(this);
    Bind(wxEVT_TIMER, [this](wxTimerEvent&) { OnTimer(); });
    // The period goes through the program's clock, which may make it shorter than a millisecond;
    // the floor of 1 in the Start call keeps a result of 0 from reaching the timer.
    const auto period =
        std::chrono::duration_cast<std::chrono::milliseconds>(os::clock().toReal(kTimerPeriod));
    m_timer->Start(std::max(1, static_cast<int>(period.count())));
    // Last on purpose: the thread can post messages to the frame, and their handlers use the bars,
    // views and status line built above.
    m_link->StartPipeThread(this);
}

CMainFrame::~CMainFrame()
{
    // Needed for a frame destroyed without a close event, as when the file named at start cannot
    // be opened. After an ordinary close the call returns at once.
    stopLink();
    // The views go with their windows; the documents must not name them after that.
    if (m_rawView)
        m_doc->ScanLineData().RemoveView(m_rawView);
    if (m_sampleView)
        m_doc->SampleData().RemoveView(m_sampleView);
}

int CMainFrame::MenuIdOf(int command)
{
    return menuIdOf(command);
}

// Can be called more than once: the close handler and the destructor both do so, and the flag lets
// only the first call through. The timer stops before the link, so no tick tries to send on a link
// already stopped.
void CMainFrame::stopLink()
{
    if (m_linkStopped)
        return;
    m_linkStopped = true;
    m_timer->Stop();
    m_link->Stop();
}

void CMainFrame::buildMenus()
{
    auto* file = new wxMenu;
    file->Append(menuIdOf(ID_FILE_PRINT), "&Print...\tCtrl+P");
    file->Append(menuIdOf(ID_FILE_PRINT_PREVIEW), "Print Pre&view");
    file->Append(menuIdOf(ID_FILE_PRINT_SETUP), "P&rint Setup...");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit");
    auto* view = new wxMenu;
    view->AppendCheckItem(menuIdOf(ID_VIEW_TOOLBAR), "&Toolbar");
    view->AppendCheckItem(menuIdOf(ID_VIEW_STATUS_BAR), "&Status Bar");
    view->AppendSeparator();
    view->AppendCheckItem(ID_CAPILLARY_DATA - kMenuOffset, "&Capillary Data");
    view->AppendCheckItem(ID_RAW_DATA - kMenuOffset, "&Raw Data");
    view->AppendSeparator();
    // Relies on the four channel ids being consecutive: c = 2 gives ID_CHANNEL_1 + 2 and the label
    // "Channel #3". The update handler and onCommand recover the channel index by subtracting
    // ID_CHANNEL_1.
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
    control->Append(ID_ACQUIRE_DATA - kMenuOffset, "Acqu Data");
    control->Append(ID_SCL - kMenuOffset, "SCL");
    control->AppendSeparator();
    // Adds the dialogs that are not in the Node Status menu. Acquire Data is left out because it
    // already stands above under its own label.
    for (const DialogSlot& slot : m_dialogs)
        if (!slot.nodeMenu && slot.command != ID_ACQUIRE_DATA)
            control->Append(slot.command - kMenuOffset, slot.label);
    control->AppendSeparator();
    for (std::size_t i = 0; i < std::size(kInstrumentCommands); ++i)
        control->Append(kInstrumentCommands[i] - kMenuOffset, kInstrumentLabels[i]);
    auto* nodes = new wxMenu;
    for (const DialogSlot& slot : m_dialogs)
        if (slot.nodeMenu)
            nodes->Append(slot.command - kMenuOffset, slot.label);
    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(view, "&View");
    bar->Append(control, "&Control");
    bar->Append(nodes, "&Node Status");
    auto* help = new wxMenu;
    help->Append(menuIdOf(ID_HELP_FINDER), "&Help Topics");
    help->AppendSeparator();
    help->Append(menuIdOf(ID_APP_ABOUT), "&About Morvel...");
    bar->Append(help, "&Help");
    SetMenuBar(bar);

    // The full stop opens an SCL line, as the SCL command does; the file keys work on the macro
    // document, which the File menu does not offer; F6 goes from one data pane to the other.
    ui::installAccelerators(this, {{wxMOD_NONE, '.', ID_SCL - kMenuOffset},
                                   {wxMOD_CONTROL, 'N', menuIdOf(ID_FILE_NEW)},
                                   {wxMOD_CONTROL, 'O', menuIdOf(ID_FILE_OPEN)},
                                   {wxMOD_CONTROL, 'S', menuIdOf(ID_FILE_SAVE)},
                                   {wxMOD_CONTROL, 'P', menuIdOf(ID_FILE_PRINT)},
                                   {wxMOD_NONE, WXK_F6, menuIdOf(ID_NEXT_PANE)},
                                   {wxMOD_SHIFT, WXK_F6, menuIdOf(ID_PREV_PANE)}});
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) { onCommand(commandOf(event.GetId())); });
    // Enabled and checked states are worked out afresh from the frame and the document each time,
    // so the code that runs a command never has to set a check mark. Autoscaling is the negated
    // one: it is checked when the scale is not fixed.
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
        else if (id == ID_VIEW_TOOLBAR)
            event.Check(m_controlBar->IsShown());
        else if (id == ID_VIEW_STATUS_BAR)
            event.Check(m_statusLine->IsShown());
    });
}

// Falls back to the raw view when the capillary view is not the active one, so print and preview
// have a view to work with even if neither is active.
CNDataVectorView* CMainFrame::printedView() const
{
    if (GetActiveView() == m_sampleView)
        return m_sampleView;
    return m_rawView;
}

// Each inner brace list is one group of tools, and makeToolBar puts a separator between groups.
// The bars are only created here; the constructor places them in the layout.
void CMainFrame::buildToolBars()
{
    m_controlBar = makeToolBar(
        "Control Bar", false,
        {{{ID_ACQUIRE_DATA, "Acquire Data"},
          {ID_DAC_PARAMETER, "DAC Parameter"},
          {ID_START_SCAN, "Start Scan"},
          {ID_STOP_SCAN, "Stop Scan"}},
         {{ID_OPEN_SERVICE_DOOR, "Open Service Door"},
          {ID_RAISE_CATSTAGE, "Raise CatStage"},
          {ID_LOWER_CATSTAGE, "Lower CatStage"},
          {ID_RAISE_ANOSTAGE, "Raise AnoStage"},
          {ID_LOWER_ANOSTAGE, "Lower AnoStage"},
          {ID_CLAMPLOCK_OPEN, "Clamplock Open"},
          {ID_CLAMPLOCK_CLOSE, "Clamplock close"}},
         {{ID_HIPRESS_ON, "HiPress on"},
          {ID_HIPRESS_OFF, "HiPress off"},
          {ID_LOPRESS_ON, "LoPress on"},
          {ID_LOPRESS_OFF, "LoPress off"}},
         {{ID_FLTR_BEAM_SHTR, "FLTR, BEAM, SHTR"}, {ID_AUTO_FOCUS, "Auto Focus"}, {ID_ABORT, "Abort"}}});
    m_controlsBar =
        makeToolBar("Controls", true,
                    {{{ID_CHANNEL_1, "Channel #1"},
                      {ID_CHANNEL_1 + 1, "Channel #2"},
                      {ID_CHANNEL_1 + 2, "Channel #3"},
                      {ID_CHANNEL_1 + 3, "Channel #4"},
                      {ID_AUTOSCALING, "Autoscaling"},
                      {ID_VIEW_ZOOMIN, "Zoom In"},
                      {ID_VIEW_ZOOMOUT, "Zoom Out"},
                      {ID_VIEW_SELECT, "Select"}},
                     {{ID_FILE_PRINT, "Print"}, {ID_APP_ABOUT, "About"}, {ID_CONTEXT_HELP, "Help"}}});
    m_nodeStatusBar = makeToolBar("Node Status", true,
                                  {{{ID_ADAQ_NODE, "A/D Acquisition"},
                                    {ID_BEAM_NODE, "Beam"},
                                    {ID_CMON_NODE, "Current Monitoring"},
                                    {ID_EPHV_NODE, "High Voltage"},
                                    {ID_FLTR_NODE, "Filter"},
                                    {ID_SCAN_NODE, "Scan Stage"},
                                    {ID_PDIO_NODE, "Photo Diode"},
                                    {ID_INTC_NODE, "Interface"},
                                    {ID_TMPR_NODE, "Temperature"}}});
}

wxAuiToolBar*
CMainFrame::makeToolBar(const char* title, bool vertical,
                        std::initializer_list<std::initializer_list<std::pair<int, const char*>>> groups)
{
    auto* bar =
        new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                         wxAUI_TB_DEFAULT_STYLE | (vertical ? wxAUI_TB_VERTICAL : wxAUI_TB_HORIZONTAL));
    bar->SetName(title);
    bar->SetLabel(title);
    bar->SetToolBitmapSize(wxSize(ui::kToolImageWidth, ui::kToolImageHeight));
    bool first = true;
    for (const auto& group : groups) {
        // The separator goes in before each group except the first, so a bar neither starts nor
        // ends with one.
        if (!first)
            bar->AddSeparator();
        first = false;
        for (const auto& [command, label] : group) {
            // The channels and the scale show their state, as their menu items do.
            const bool check =
                (command >= ID_CHANNEL_1 && command < ID_CHANNEL_1 + 4) || command == ID_AUTOSCALING;
            bar->AddTool(menuIdOf(command), label, morvel::ToolPicture(command), label,
                         check ? wxITEM_CHECK : wxITEM_NORMAL);
        }
    }
    bar->Realize();
    // A tool is its command (wxEVT_TOOL is the menu's event): it reaches the frame's handler, and
    // its state follows the rule the menu item follows.
    return bar;
}

// The new layout hands a hidden bar's space to the other windows and makes room again when it is
// shown. The menu's check mark follows from IsShown in the update handler.
void CMainFrame::toggleBar(wxWindow* bar)
{
    bar->Show(!bar->IsShown());
    Layout();
}

// The single rule for whether a command may run, used both to grey out items and to turn away
// commands in onCommand. Scan, SCL, instrument and dialog commands need a connected host that is
// ready; commands not named here are always enabled.
bool CMainFrame::IsCommandEnabled(int id) const
{
    if (id == ID_START_SCAN || id == ID_STOP_SCAN || id == ID_SCL || isInstrumentCommand(id))
        return m_connected && m_ready;
    // A dialog's command is off while that dialog is open, which holds each table entry to one
    // window. Its closed callback clears the pointer and so turns the command on again. SCL is not
    // in the table and can be opened repeatedly.
    if (const int slot = dialogSlot(id); slot >= 0)
        return m_connected && m_ready && !m_dialogs[slot].dialog;
    // The data views print their selected panes: with none selected there is nothing to print.
    if (id == ID_FILE_PRINT || id == ID_FILE_PRINT_PREVIEW)
        return printedView()->bCanPrint();
    return true;
}

// The common entry for menu items, tools and accelerators. Instrument commands are handled first,
// the switch takes the fixed commands, and its default branch covers the dialog table and the
// channel range.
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
        // Flips the scale mode; the menu item and the tool pick up the new state through the
        // update handler.
        m_doc->ScanLine().SetFixedScale(!m_doc->ScanLine().FixedScale());
        break;
    case ID_VIEW_ZOOMIN:
        m_rawView->OnViewZoomin();
        m_liveRawView = false; // a zoomed line stays as it is
        break;
    case ID_VIEW_ZOOMOUT:
        m_rawView->OnViewZoomout();
        // Lets onInstStatus pass new scan lines to the raw view again, after a zoom in had held
        // them back.
        m_liveRawView = true;
        break;
    case ID_VIEW_SELECT:
        m_rawView->OnViewSelect();
        break;
    case wxID_EXIT:
        // Close sends the close event, so leaving by the menu stops the link just as the window's
        // own close button does.
        Close();
        break;
    case ID_FILE_PRINT:
        // A print the dialog accepted but the job could not make must not pass for done.
        if (ui::printViewWithDialog(this, printedView(), m_doc->GetTitle(), *m_printSetup) ==
            ui::PrintResult::failed)
            AfxMessageBox("The page could not be printed.");
        break;
    case ID_FILE_PRINT_PREVIEW:
        ui::previewView(printedView(), m_doc->GetTitle(), *m_printSetup);
        break;
    case ID_FILE_PRINT_SETUP:
        ui::choosePrintSetup(this, *m_printSetup);
        break;
    case ID_VIEW_TOOLBAR:
        toggleBar(m_controlBar);
        break;
    case ID_VIEW_STATUS_BAR:
        toggleBar(m_statusLine);
        break;
    case ID_HELP_FINDER:
        ShowHelp(0);
        break;
    case ID_CONTEXT_HELP:
        BeginContextHelp();
        break;
    case ID_FILE_NEW:
        onFileNew();
        break;
    case ID_FILE_OPEN:
        onFileOpen();
        break;
    case ID_FILE_SAVE:
        onFileSave();
        break;
    case ID_NEXT_PANE:
    case ID_PREV_PANE:
        // Two panes: the next one either way is the other.
        SetActiveView(GetActiveView() == m_rawView ? static_cast<CView*>(m_sampleView) : m_rawView);
        break;
    case ID_APP_ABOUT: {
        CAboutDlg about(this);
        about.DoModal();
        break;
    }
    case ID_SCL: {
        // Each use opens another; the newest is only remembered.
        auto self = std::make_shared<CMorvelDlg*>(nullptr);
        // The callback must know its own dialog, but the pointer exists only once new has
        // returned, so it goes through a shared holder filled on the next statement. With A opened
        // and then B, closing A leaves m_newestScl at B, because A is not the newest; closing B
        // sets it to null.
        auto* dialog = new CSclDlg(m_doc.get(), [this, self] {
            if (m_newestScl == *self)
                m_newestScl = nullptr;
        });
        *self = dialog;
        m_newestScl = dialog;
        dialog->Create(this);
        break;
    }
    default:
        if (dialogSlot(id) >= 0) {
            openDialog(id);
        } else if (id >= ID_CHANNEL_1 && id < ID_CHANNEL_1 + 4) {
            m_doc->ScanLine().ToggleChannel(id - ID_CHANNEL_1);
            // The cast gives null when the Current dialog is closed, so the redraw is simply
            // skipped then.
            if (auto* current = dynamic_cast<CCurrentMonitoringDlg*>(Dialog(ID_CURRENT)))
                current->UpdateDisplay();
        }
        break;
    }
}

// Asks about each door or stage condition found in the last host record, in table order. The first
// answer other than OK ends the attempt with nothing sent.
void CMainFrame::startScan()
{
    struct Guard {
        bool applies;
        const char* question;
    };
    const std::uint8_t* b = m_host.bytes;
    // The anode test needs both bits of 0x22, so 0x02 alone raises no question, and the cathode
    // test needs the low two bits to be exactly 01. Either bit of 0x0C counts as the service door:
    // a doors byte of 0x05 asks about the service door and then about the filter door.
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
    // Set as soon as the message is sent, so the timer's node polling pauses without waiting for a
    // record. The next host record then replaces the flag with the state it reports.
    if (m_link->Send(std::make_unique<SCAN_MSG>(kStartScan)))
        m_scanning = true;
    else
        AfxMessageBox("Fail sending Q_START_SCAN");
}

// Returns -1 for a command without a table entry. Index 0 is a valid slot, so callers test for >=
// 0 rather than for non-zero.
int CMainFrame::dialogSlot(int command) const
{
    for (std::size_t i = 0; i < m_dialogs.size(); ++i)
        if (m_dialogs[i].command == command)
            return static_cast<int>(i);
    return -1;
}

// Gives the open dialog for a command, or null when it is closed or the command has none. SCL
// dialogs live outside the table, so only the newest can be found here.
CMorvelDlg* CMainFrame::Dialog(int command) const
{
    if (command == ID_SCL)
        return m_newestScl;
    const int slot = dialogSlot(command);
    return slot >= 0 ? m_dialogs[slot].dialog : nullptr;
}

CNodeDlg* CMainFrame::NodeDialog(int command) const
{
    return dynamic_cast<CNodeDlg*>(Dialog(command));
}

// The command must have a table entry, since the slot index is used without a test; onCommand
// checks that first. It also reaches this point only while the slot is empty, so no open dialog's
// pointer is overwritten.
void CMainFrame::openDialog(int command)
{
    const int slot = dialogSlot(command);
    // The inquiry is left out during a scan. A failed send is reported, but the dialog still
    // opens.
    if (command == ID_ALL_NODES && !m_scanning && !m_link->Send(std::make_unique<SCAN_MSG>(kAllNodeInquiry)))
        AfxMessageBox("Fail sending message.");
    // Asks for the scan node's status at once, so the new dialog need not wait for the next timer
    // tick; OnTimer repeats the request while the dialog stays open.
    if (command == ID_SCAN_NODE && m_connected && m_ready)
        m_doc->Commands().SendNodeCommand("Node Scan");
    auto closed = [this, slot] { m_dialogs[slot].dialog = nullptr; };
    // A null result means the command is not one of the node dialogs, and the switch below then
    // chooses the class.
    CMorvelDlg* dialog = MakeNodeDialog(command, m_doc.get(), closed, &m_doc->TotalCurrent());
    if (!dialog) {
        switch (command) {
        case ID_ACQUIRE_DATA:
            // The dialog is given the address of m_acquiring, which onHostStatus rewrites with
            // each record, so the frame must outlive the dialog.
            dialog = new CDataAcqDlg(m_doc.get(), closed, &m_acquiring);
            break;
        case ID_AUTO_FOCUS:
            dialog = new CAutoFocusDlg(m_doc.get(), closed);
            break;
        case ID_CURRENT:
            dialog = new CCurrentMonitoringDlg(m_doc.get(), closed);
            break;
        case ID_DAC_PARAMETER:
            dialog = new CDacParamDlg(m_doc.get(), closed);
            break;
        default:
            dialog = new CUnderConstructionDlg(m_doc.get(), closed);
            break;
        }
    }
    m_dialogs[slot].dialog = dialog;
    dialog->Create(this);
    // Fills the dialog from the last record kept in m_host, so it has values before the next one
    // arrives.
    if (m_dialogs[slot].refreshOnOpen)
        dialog->RefreshFromStatus(m_host);
}

// Polls the scan node only while its dialog is open, the host is connected and ready, and no scan
// is running.
void CMainFrame::OnTimer()
{
    std::lock_guard guard(LinkLock());
    if (Dialog(ID_SCAN_NODE) && m_connected && m_ready && !m_scanning)
        m_doc->Commands().SendNodeCommand("Node Scan");
}

int CMainFrame::TimerInterval() const
{
    return m_timer && m_timer->IsRunning() ? m_timer->GetInterval() : 0;
}

// On a failed send m_scanning keeps its value, so the frame goes on treating the scan as running.
void CMainFrame::stopScan()
{
    if (m_link->Send(std::make_unique<SCAN_MSG>(kStopScan)))
        m_scanning = false;
    else
        AfxMessageBox("Fail sending Q_STOP_SCAN");
}

// CallAfter moves the work to the window's event loop, so the handlers can touch controls
// whichever thread posts. Only the message number travels: a handler reads what the shared buffer
// holds when it runs, which may be newer than at the time of posting.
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

// Clears m_scanning until a host record reports the real state. m_ready is left alone, as only a
// host record or a shutdown changes it.
void CMainFrame::onConnected()
{
    m_connected = true;
    m_scanning = false;
    m_link->StartStatusThread(this);
    if (!m_link->Send(std::make_unique<SCAN_MSG>(kInquiry)))
        AfxMessageBox("Fail sending Q_INQUIRY");
    m_hostBar->SetTexts(kHostIdleText, kInstrumentDownText);
}

// Takes one host record and passes it to everything that shows it: caption, flags, bars, open
// dialogs and status line. The lock is held throughout, so all of them see the same record.
void CMainFrame::onHostStatus()
{
    bool down = false;
    {
        std::lock_guard guard(LinkLock());
        const HOST_STATUS& record = LinkHostRecord();
        m_doc->SetTitle(HostText(record, host::kTitle, host::kTitleSize).c_str());
        showTitle();
        m_ready = !ScanBusy(record);
        m_scanning = ScanState(record) == host::kScanScanning;
        m_acquiring = HostState(record) == host::kStateAcquiring;
        m_hostBar->Update(record);
        m_readbackBar->Update(record);
        // Kept for uses outside the lock: the questions in startScan, instrument commands, and
        // dialogs opened between records.
        m_host = record;
        for (const DialogSlot& slot : m_dialogs)
            if (slot.dialog)
                slot.dialog->RefreshFromStatus(record);
        // The high voltage node dialog shares its difference with the current monitoring.
        auto* current = dynamic_cast<CCurrentMonitoringDlg*>(Dialog(ID_CURRENT));
        // Shown only while the Current and High Voltage dialogs are both open.
        if (current && Dialog(ID_EPHV_NODE))
            current->ShowDegradation(CurrentDegradationText(record, m_doc->TotalCurrent()));
        m_statusLine->SetPaneText(1, HostText(record, host::kTimeText, host::kTimeTextSize));
        // Only noted here and acted on after the block has released the lock. onShutDown then
        // clears the readbacks and the time this same record has just filled in.
        down = HostState(record) == host::kStateDown;
    }
    // Shown at once, in this same message cycle, rather than after a further message.
    if (down)
        onShutDown();
}

// Handles scan data packets only; a record whose little-endian word at offset 24 is not 14 is
// dropped. The word at offset 60 is shown as the packet number, padded to five places.
void CMainFrame::onInstStatus()
{
    std::lock_guard guard(LinkLock());
    auto record = LinkInstRecord();
    if (os::loadLE16(record, 24) != kScanDataPacket)
        return;
    char text[32];
    std::snprintf(text, sizeof text, "Pkt:  %5d", static_cast<int>(os::loadLE16(record, 60)));
    m_statusLine->SetPaneText(2, text);
    if (auto* current = dynamic_cast<CCurrentMonitoringDlg*>(Dialog(ID_CURRENT)))
        current->OnScanPacket(record);
    // While the raw view is zoomed in the line is not taken over, though the packet number and the
    // Current dialog have already been updated.
    if (m_liveRawView)
        m_doc->TakeScanLine(record, m_rawView);
}

// Although m_ready becomes true, the commands stay off because m_connected is false. They are
// therefore enabled as soon as onConnected runs, without waiting for a first record.
void CMainFrame::onShutDown()
{
    m_ready = true;
    m_connected = false;
    m_scanning = false;
    m_hostBar->SetTexts(kHostDownText, kInstrumentStateUnknownText);
    // The readbacks, the record's time and the packet number were the dead scan controller's.
    m_readbackBar->Clear();
    m_statusLine->SetPaneText(1, "");
    m_statusLine->SetPaneText(2, "");
}
