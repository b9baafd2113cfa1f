// MainFrame.h -- the monitor's main window: the status bars, the two data panes, the commands that
// start and stop scans and move the instrument, and the reactions to the link's messages.
#pragma once

#include <morvel/HelpHost.h>
#include <morvel/MainFrameCommand.h>
#include <morvel/PelixClientLink.h>

#include <hoststate/ZQStatus.h>
#include <ui/Dialog.h>
#include <ui/Frame.h>

#include <array>
#include <initializer_list>
#include <memory>
#include <string>
#include <utility>
#include <vector>

class CHostStatusBar;
class CReadbackBar;
class CStatusLine;
class CRawView;
class CESDView;
class CNDataVectorView;
class CMorvelDoc;
class CMorvelDlg;
class CNodeDlg;
class wxSplitterWindow;
class wxTimer;
class wxPanel;
class wxPrintData;
class wxAuiToolBar;
namespace ui {
class CHelpBook;
}

/// The About box: the program's name and version, and its build.
class CAboutDlg : public CDialog {
public:
    explicit CAboutDlg(wxWindow* parent);
    static constexpr int kNameId = 1355;
    static constexpr int kBuildId = 1354;

protected:
    BOOL OnInitDialog() override;
};

class CMainFrame : public CFrameWnd, public morvel::LinkOwner, public morvel::HelpHost {
public:
    /// Builds the window and starts the link's pipe thread.
    CMainFrame();
    ~CMainFrame() override;

    /// From the link's threads: handled on the window's thread, in order.
    void PostLinkMessage(unsigned message, const void* record) override;
    /// The handling of one link message (0x464 to 0x467).
    void OnLinkMessage(unsigned message);

    bool IsConnected() const { return m_connected; }
    bool IsReady() const { return m_ready; }
    bool IsScanning() const { return m_scanning; }
    bool IsAcquiring() const { return m_acquiring; }
    /// The id a command's menu item and tool carry.
    static int MenuIdOf(int command);
    /// Whether a command is enabled now (the rule the menus follow).
    bool IsCommandEnabled(int id) const;

    CHostStatusBar* HostBar() const { return m_hostBar; }
    CReadbackBar* ReadbackBar() const { return m_readbackBar; }
    CStatusLine* StatusLine() const { return m_statusLine; }
    CRawView* RawView() const { return m_rawView; }
    CESDView* SampleView() const { return m_sampleView; }
    CMorvelDoc& Document() { return *m_doc; }
    morvel::CPelixClientLink& Link() { return *m_link; }
    const HOST_STATUS& HostCopy() const { return m_host; }
    /// The open dialog of a command, or null; for the SCL command the newest one.
    CMorvelDlg* Dialog(int command) const;
    /// The open node dialog of a Node Status command, or null.
    CNodeDlg* NodeDialog(int command) const;
    /// The 500 ms tick: while the scan node dialog is open, the scan controller accepts commands
    /// and no scan runs, the scan node is asked for its status again.
    void OnTimer();
    /// The tick's period (real time), 0 when it is not running.
    int TimerInterval() const;
    /// Opens the help book at its contents (context 0) or at the page of a dialog's help context.
    /// A book that cannot be read is named in a message box.
    void ShowHelp(int context) override;
    /// The context-help tool: the next click picks a window, whose help opens: a dialog's page,
    /// else the book's contents. Escape opens nothing.
    void BeginContextHelp();
    /// The help book once it was opened, else null.
    ui::CHelpBook* HelpBook() const { return m_help.get(); }
    /// The "Control Bar" tool bar (docked at the top).
    wxAuiToolBar* ControlBar() const { return m_controlBar; }
    /// The "Controls" tool bar (docked at the right): the scan line's display and the Help.
    wxAuiToolBar* ControlsBar() const { return m_controlsBar; }
    /// The "Node Status" tool bar (docked at the left): one node dialog each.
    wxAuiToolBar* NodeStatusBar() const { return m_nodeStatusBar; }
    /// The macro document's file: opens `path` as the document (nothing of it is read: the
    /// document keeps no contents in its file). A file that cannot be read is named in a message
    /// box and the document stays as it was. False then.
    bool OpenDocumentFile(const std::string& path);
    /// The printer and paper Print Setup chose; File Print starts from them.
    const wxPrintData& PrintSetup() const { return *m_printSetup; }

private:
    void buildMenus();
    void buildToolBars();
    wxAuiToolBar*
    makeToolBar(const char* title, bool vertical,
                std::initializer_list<std::initializer_list<std::pair<int, const char*>>> groups);
    void onFileNew();
    void onFileOpen();
    void onFileSave();
    /// The frame's caption: the document's title and the program's.
    void showTitle();
    /// Shows or hides a bar of the window (View > Toolbar, View > Status Bar).
    void toggleBar(wxWindow* bar);
    /// File Print and Print Preview: the pane the user works in, else the scan line.
    CNDataVectorView* printedView() const;
    void onCommand(int id);
    void startScan();
    void stopScan();
    void onConnected();
    void onHostStatus();
    void onInstStatus();
    void onShutDown();
    void stopLink();
    void openDialog(int command);
    int dialogSlot(int command) const;

    std::unique_ptr<morvel::CPelixClientLink> m_link;
    std::unique_ptr<CMorvelDoc> m_doc;
    bool m_liveRawView = true;
    CHostStatusBar* m_hostBar = nullptr;
    CReadbackBar* m_readbackBar = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    CStatusLine* m_statusLine = nullptr;
    wxAuiToolBar* m_controlBar = nullptr;
    wxAuiToolBar* m_controlsBar = nullptr;
    wxAuiToolBar* m_nodeStatusBar = nullptr;
    std::unique_ptr<ui::CHelpBook> m_help;
    std::unique_ptr<wxPrintData> m_printSetup;
    CRawView* m_rawView = nullptr;
    CESDView* m_sampleView = nullptr;
    HOST_STATUS m_host;
    /// The dialogs one at a time, in the order they are refreshed; each owned by its window.
    struct DialogSlot {
        int command;
        const char* label;
        bool nodeMenu; ///< in the Node Status menu, else in Control
        bool refreshOnOpen; ///< shown with the frame's record at once
        CMorvelDlg* dialog;
    };
    std::array<DialogSlot, 15> m_dialogs;
    CMorvelDlg* m_newestScl = nullptr;
    std::unique_ptr<wxTimer> m_timer;
    bool m_connected = false;
    bool m_acquiring = false;
    bool m_scanning = false;
    bool m_ready = false;
    bool m_linkStopped = false;
};

namespace morvel {

/// The program's start: its main window, shown and made the application's top window, with the
/// command line's words after the program's name: a file among them opens as the document. Null,
/// with the window gone, when that file cannot be opened.
CMainFrame* StartMainWindow(const std::vector<std::string>& arguments = {});

} // namespace morvel
