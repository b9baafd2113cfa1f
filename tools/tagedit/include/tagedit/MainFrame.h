// MainFrame.h -- CMainFrame: the Tagedit main window, the header tree and the value list side by
// side in a splitter, with the menus, the tool bar and the status bar's folder and clock panes.
#pragma once

#include <tagedit/RightView.h>
#include <tagedit/StdHeaderDlg.h>
#include <tagedit/TageditSettings.h>
#include <tagedit/TageditView.h>

#include <ui/Frame.h>

#include <wx/aui/framemanager.h>
#include <wx/splitter.h>
#include <wx/statusbr.h>
#include <wx/timer.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>

class wxAuiToolBar;
namespace ui {
class CHelpBook;
}

class CMainFrame : public CFrameWnd, public TageditFrameHooks {
    DECLARE_DYNAMIC(CMainFrame)
public:
    /// The window over `document`, placed as `placement` says; `document` and `dialogs` must
    /// outlive it.
    CMainFrame(CTageditDoc& document, tagedit::ElementDialogs& dialogs,
               const tagedit::WindowPlacement& placement);
    ~CMainFrame() override;

    CTageditView* GetTreeView() const { return m_tree; }
    CRightView* GetListView() const { return m_list; }
    wxSplitterWindow* GetSplitter() const { return m_splitter; }
    CStdHeaderDlg* GetStandardHeaderWindow() const { return m_standardHeader; }
    wxStatusBar* GetStatusPane() const { return m_status; }
    wxAuiToolBar* GetToolBarPane() const { return m_tools; }
    /// The manager of the docking tool bar: its pane is named "toolbar".
    wxAuiManager& GetDocking() { return m_docking; }

    void ShowStandardHeader(bool show) override;
    void SetFolderPane(bool on) override;

    /// Opens `path` after the current document may be left; false when it stays.
    bool OpenFile(const std::string& path);
    /// Saves to the document's file, or asks for a name when it has none; false when not saved.
    bool Save();
    /// Whether the document may be left: folder changes not applied are applied or dropped as the
    /// user answers, then other changes are saved or dropped; false when the user cancels.
    bool CanLeaveDocument();
    /// The clock pane's text, local time "HH:MM".
    static std::string ClockText();

    /// Help Topics: the help book at its contents; a book that cannot be read is named in a
    /// message box.
    void ShowHelpTopics();
    /// The help window's book once Help Topics opened it, else null.
    ui::CHelpBook* HelpBook() const { return m_help.get(); }
    /// Where Help Topics looks for the book: beside the running program unless set here.
    void SetHelpBookPath(std::filesystem::path book) { m_helpBookPath = std::move(book); }
    /// The book's place beside the running program.
    static std::filesystem::path DefaultHelpBookPath();

private:
    void OnMenu(wxCommandEvent& event);
    void OnUpdateMenu(wxUpdateUIEvent& event);
    void OnClose(wxCloseEvent& event);
    void OnDropFiles(wxDropFilesEvent& event);
    void OnClockTimer(wxTimerEvent& event);
    void OnIdleTitle(wxIdleEvent& event);
    void BuildMenus();
    void BuildToolBar();
    void SetPaneText(int pane, const std::string& text);
    bool SaveAs();
    void NewDocument();
    /// The view that the editing commands go to: the list when it has the focus, else the tree.
    bool ListIsActive() const;

    CTageditDoc& m_doc;
    tagedit::ElementDialogs& m_dialogs;
    wxAuiManager m_docking;
    wxAuiToolBar* m_tools = nullptr;
    wxStatusBar* m_status = nullptr;
    wxSplitterWindow* m_splitter = nullptr;
    CTageditView* m_tree = nullptr;
    CRightView* m_list = nullptr;
    CStdHeaderDlg* m_standardHeader = nullptr;
    wxTimer m_clock;
    std::filesystem::path m_helpBookPath;
    std::unique_ptr<ui::CHelpBook> m_help;
};
