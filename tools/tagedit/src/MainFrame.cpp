// MainFrame.cpp -- the main window: panes, menus, tool bar, status bar, placement and leaving a
// document.
#include <tagedit/MainFrame.h>

#include <tagedit/AboutDlg.h>
#include <tagedit/TageditStrings.h>

#include <ui/Commands.h>
#include <ui/HelpBook.h>
#include <ui/MessageBox.h>
#include <ui/StringTable.h>
#include <ui/ToolImage.h>

#include <wx/artprov.h>
#include <wx/filedlg.h>
#include <wx/menu.h>
#include <wx/statusbr.h>
#include <wx/aui/auibar.h>

#include <algorithm>
#include <ctime>

// Builds the main window around one document: a tree and a value list side by side, with menus, a
// dockable tool bar and a status bar. Menu entries, tool buttons and accelerator keys share
// command ids, so they all arrive in OnMenu, which hands editing commands to the pane in use and
// deals with file, help and about itself. New, Open, a dropped file and a close that can be
// refused first ask CanLeaveDocument, and false stops them. Idle time and a one-second timer keep
// the title and the clock current.
IMPLEMENT_DYNAMIC(CMainFrame, CFrameWnd)

namespace {

using Cmd = CTageditView::Command;

// Given to the timer and to its Bind call alike; with different ids the ticks would not reach
// OnClockTimer.
constexpr int kTimerId = 4096;
// Status bar fields count from 0; field 0 is the stretching one on the left, so the folder text
// and the clock are fields 1 and 2.
constexpr int kFolderPane = 1;
constexpr int kClockPane = 2;
// The part before the bar is the label shown, the part after it the patterns. Both cases are
// listed because file names can be matched with regard to case.
constexpr const char* kFilter = "ESD/RSD Files (*.esd;*.rsd)|*.esd;*.rsd;*.ESD;*.RSD";
constexpr const char* kHelpBookName = "tagedit.htb";

// The size must agree with SetToolBitmapSize in BuildToolBar, which lays the buttons out for 16 by
// 15 pixels.
wxBitmap art(const wxArtID& id)
{
    return wxArtProvider::GetBitmap(id, wxART_TOOLBAR, wxSize(16, 15));
}

} // namespace

// The saved right and bottom are the first pixels outside the window, as OnClose stores them, so
// plain differences give the size: left 100 and right 860 make a width of 760. Without a saved
// placement the system picks the position and the size is 760 by 520.
CMainFrame::CMainFrame(CTageditDoc& document, tagedit::ElementDialogs& dialogs,
                       const tagedit::WindowPlacement& placement)
    : CFrameWnd(nullptr, wxID_ANY, "Tagedit",
                placement.saved ? wxPoint(placement.left, placement.top) : wxDefaultPosition,
                placement.saved ? wxSize(placement.right - placement.left, placement.bottom - placement.top)
                                : wxSize(760, 520)),
      m_doc(document), m_dialogs(dialogs), m_clock(this, kTimerId), m_helpBookPath(DefaultHelpBookPath())
{
    // Comes before any ui::loadString below, since the status bar widths are measured from these
    // texts.
    tagedit::RegisterTageditStrings();
    m_splitter =
        new wxSplitterWindow(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxSP_3D | wxSP_LIVE_UPDATE);
    // A minimum above zero also keeps the user from dragging the sash to the edge and so closing a
    // pane.
    m_splitter->SetMinimumPaneSize(20);
    m_tree = new CTageditView(m_splitter, m_doc, m_dialogs, this);
    m_list = new CRightView(m_splitter, m_doc, m_dialogs, this);
    // The default width is 200 pixels of the dialog font the window was laid out for (6 pixels a
    // character); in a wider font it grows alike, so top-level labels such as
    // "SAMPLE NAME (ASCII)" are not cut. A width the user left is kept as it is.
    int splitWidth = placement.splitWidth;
    // The larger value wins, so a narrow font never shrinks the pane: 200 with 9-pixel characters
    // gives 300, with 5-pixel characters 166, and 200 is kept.
    if (!placement.splitSaved)
        splitWidth = std::max(splitWidth, splitWidth * m_tree->GetCharWidth() / 6);
    m_splitter->SplitVertically(m_tree, m_list, splitWidth);

    BuildMenus();
    // The tool bar docks at the top and can be moved to any side or float; the panes fill the
    // rest, and the status bar keeps its place below everything.
    m_docking.SetManagedWindow(this);
    BuildToolBar();
    m_docking.AddPane(m_splitter, wxAuiPaneInfo().Name("panes").CenterPane());
    // The bar is a docking pane and is not handed to SetStatusBar, so the frame's own
    // SetStatusText does not find it; write to it through SetPaneText.
    m_status =
        new wxStatusBar(this, wxID_ANY, wxSTB_SIZEGRIP | wxSTB_ELLIPSIZE_END | wxFULL_REPAINT_ON_RESIZE);
    m_status->SetFieldsCount(3);
    wxStatusBar* status = m_status;
    // The status bar is the outermost bottom pane, so a tool bar docked at the bottom stays above it.
    m_docking.AddPane(m_status, wxAuiPaneInfo()
                                    .Name("status")
                                    .Bottom()
                                    .Layer(10)
                                    .CaptionVisible(false)
                                    .PaneBorder(false)
                                    .Dockable(false)
                                    .Floatable(false)
                                    .Movable(false)
                                    .Resizable(false)
                                    .MinSize(-1, m_status->GetSize().y));
    // Panes added to the docking manager are laid out only when Update is called, so it follows
    // the last AddPane.
    m_docking.Update();
    // A width of -1 gives field 0 whatever the two fixed fields leave over. SetFolderPane computes
    // the same layout again whenever its text changes.
    const int widths[3] = {-1, status->GetTextExtent(ui::loadString(tagedit::IDS_PANE_FOLDER)).x + 12,
                           status->GetTextExtent("00:00").x + 32};
    status->SetStatusWidths(3, widths);
    SetFolderPane(false);
    SetPaneText(kClockPane, ClockText());

    // Copy, paste and delete have a second key that the menu labels do not show, such as
    // Ctrl+Insert for copy. Ctrl+X runs kDelete, the same command as Shift+Delete.
    ui::installAccelerators(this, {
                                      {wxMOD_CONTROL, 'C', Cmd::kCopy},
                                      {wxMOD_CONTROL, WXK_INSERT, Cmd::kCopy},
                                      {wxMOD_CONTROL, 'V', Cmd::kPaste},
                                      {wxMOD_SHIFT, WXK_INSERT, Cmd::kPaste},
                                      {wxMOD_CONTROL, 'X', Cmd::kDelete},
                                      {wxMOD_SHIFT, WXK_DELETE, Cmd::kDelete},
                                      {wxMOD_CONTROL, 'N', wxID_NEW},
                                      {wxMOD_CONTROL, 'O', wxID_OPEN},
                                      {wxMOD_CONTROL, 'S', wxID_SAVE},
                                      {wxMOD_NONE, WXK_F1, wxID_HELP_CONTENTS},
                                  });
    Bind(wxEVT_MENU, &CMainFrame::OnMenu, this);
    Bind(wxEVT_UPDATE_UI, &CMainFrame::OnUpdateMenu, this);
    Bind(wxEVT_CLOSE_WINDOW, &CMainFrame::OnClose, this);
    DragAcceptFiles(true);
    Bind(wxEVT_DROP_FILES, &CMainFrame::OnDropFiles, this);
    Bind(wxEVT_TIMER, &CMainFrame::OnClockTimer, this, kTimerId);
    Bind(wxEVT_IDLE, &CMainFrame::OnIdleTitle, this);
    // Keys F6 and Shift+F6 move between the panes.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        // Shift is masked out of the test, so F6 and Shift+F6 both pass while Ctrl+F6 does not.
        // With two panes, forward and backward are the same move.
        if (event.GetKeyCode() == WXK_F6 && (event.GetModifiers() & ~wxMOD_SHIFT) == 0) {
            if (ListIsActive())
                m_tree->SetFocus();
            else
                m_list->SetFocus();
            // Returning without Skip uses the key up; other keys are skipped below so that they
            // still reach the focused pane.
            return;
        }
        event.Skip();
    });

    m_doc.AddView(m_tree);
    m_doc.AddView(m_list);
    // A direct call with hint 0 fills the panes with what the document holds already, without
    // waiting for its next broadcast.
    m_tree->OnUpdate(nullptr, 0, nullptr);
    m_list->OnUpdate(nullptr, 0, nullptr);
    // The clock shows minutes but is refreshed each second, so a new minute appears about a second
    // late at worst.
    m_clock.Start(1000);
    m_tree->SetFocus();
}

// Undoes the constructor's links while the child windows still exist: they are destroyed by the
// base class after this body, so m_tree and m_list are still valid pointers here.
CMainFrame::~CMainFrame()
{
    // Stopped first, so that no tick writes to a window being taken down.
    m_clock.Stop();
    // The docking manager hooks itself into the frame's event handling and must let go before the
    // frame is destroyed.
    m_docking.UnInit();
    if (m_standardHeader)
        m_standardHeader->Destroy();
    // The views leave the document before they go, which the document outlives.
    m_doc.RemoveView(m_tree);
    m_doc.RemoveView(m_list);
}

// Ids taken from Cmd are carried out by the views, the wxID_ ones by OnMenu. Menus appended to the
// bar belong to it, and the bar to the frame, so nothing is deleted here.
void CMainFrame::BuildMenus()
{
    auto* file = new wxMenu;
    file->Append(wxID_NEW, "&New\tCtrl+N");
    file->Append(wxID_OPEN, "&Open...\tCtrl+O");
    file->Append(wxID_SAVE, "&Save\tCtrl+S");
    file->Append(wxID_SAVEAS, "Save &As...");
    file->AppendSeparator();
    file->Append(wxID_EXIT, "E&xit");

    auto* insert = new wxMenu;
    insert->Append(Cmd::kInsertString, "&String");
    insert->Append(Cmd::kInsertBoolean, "&Boolean");
    insert->Append(Cmd::kInsertNumber, "&Number");
    insert->Append(Cmd::kInsertList, "&List");
    auto* edit = new wxMenu;
    edit->AppendSubMenu(insert, "&Insert");
    edit->AppendSeparator();
    edit->Append(Cmd::kDelete, "Dele&te\tCtrl+X");
    edit->Append(Cmd::kCopy, "&Copy\tCtrl+C");
    edit->Append(Cmd::kPaste, "&Paste\tCtrl+V");
    edit->AppendSeparator();
    edit->Append(Cmd::kEdit, "&Edit");
    edit->AppendSeparator();
    // The tick is set from the document's folder mode in OnUpdateMenu, not by the click, so it
    // stays right when the switch is refused.
    edit->AppendCheckItem(Cmd::kAllSamplesInFolder, "&All Samples in Folder");
    edit->Append(Cmd::kCancelField, "&Cancel Field");

    auto* view = new wxMenu;
    view->Append(Cmd::kViewStandardHeader, "&Standard Header");

    auto* help = new wxMenu;
    help->Append(wxID_HELP_CONTENTS, "&Help Topics\tF1");
    help->AppendSeparator();
    help->Append(wxID_ABOUT, "&About Tagedit...");

    auto* bar = new wxMenuBar;
    bar->Append(file, "&File");
    bar->Append(edit, "&Edit");
    bar->Append(view, "&View");
    bar->Append(help, "&Help");
    SetMenuBar(bar);
}

// The buttons use the same ids as the menu entries, so OnMenu and OnUpdateMenu serve both and a
// new button for an existing command needs no handler.
void CMainFrame::BuildToolBar()
{
    m_tools = new wxAuiToolBar(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                               wxAUI_TB_DEFAULT_STYLE | wxAUI_TB_GRIPPER);
    wxAuiToolBar* tools = m_tools;
    tools->SetToolBitmapSize(wxSize(16, 15));
    tools->AddTool(wxID_NEW, "New", art(wxART_NEW), "New");
    tools->AddTool(wxID_OPEN, "Open", art(wxART_FILE_OPEN), "Open");
    tools->AddTool(wxID_SAVE, "Save", art(wxART_FILE_SAVE), "Save");
    tools->AddSeparator();
    tools->AddTool(Cmd::kDelete, "Delete", art(wxART_DELETE), "Delete");
    tools->AddTool(Cmd::kCopy, "Copy", art(wxART_COPY), "Copy");
    tools->AddTool(Cmd::kPaste, "Paste", art(wxART_PASTE), "Paste");
    tools->AddSeparator();
    tools->AddTool(Cmd::kInsertString, "String", ui::letterToolImage("S", wxColour(40, 120, 200)),
                   "Insert String");
    tools->AddTool(Cmd::kInsertNumber, "Number", ui::letterToolImage("N", wxColour(40, 150, 60)),
                   "Insert Number");
    tools->AddTool(Cmd::kInsertBoolean, "Boolean", ui::letterToolImage("B", wxColour(200, 120, 0)),
                   "Insert Boolean");
    tools->AddTool(Cmd::kInsertList, "List", ui::letterToolImage("L", wxColour(200, 170, 40)), "Insert List");
    tools->AddSeparator();
    // The long form of AddTool is needed to make this a check button; OnUpdateMenu keeps it
    // pressed while folder mode is on.
    tools->AddTool(Cmd::kAllSamplesInFolder, "Folder", ui::letterToolImage("F", wxColour(130, 60, 160)),
                   wxNullBitmap, wxITEM_CHECK, "All Samples in Folder", "All Samples in Folder", nullptr);
    tools->AddTool(Cmd::kCancelField, "Cancel Field", ui::letterToolImage("C", wxColour(180, 50, 50)),
                   "Cancel Field");
    tools->AddSeparator();
    tools->AddTool(wxID_ABOUT, "About", art(wxART_INFORMATION), "About");
    // Realize works out the layout of the tools added so far, so it comes after the last AddTool
    // and before the bar is docked.
    tools->Realize();
    m_docking.AddPane(tools, wxAuiPaneInfo()
                                 .Name("toolbar")
                                 .Caption("Toolbar")
                                 .ToolbarPane()
                                 .Top()
                                 .Gripper()
                                 .TopDockable()
                                 .BottomDockable()
                                 .LeftDockable()
                                 .RightDockable());
}

// False also when neither pane has the focus, which makes the tree the default target for
// commands.
bool CMainFrame::ListIsActive() const
{
    return wxWindow::FindFocus() == m_list;
}

void CMainFrame::OnMenu(wxCommandEvent& event)
{
    const int id = event.GetId();
    // The range test relies on kDelete being the lowest and kViewStandardHeader the highest of the
    // view commands; a command added outside these ends would not reach the views.
    if (id >= Cmd::kDelete && id <= Cmd::kViewStandardHeader) {
        if (ListIsActive())
            m_list->DoCommand(id);
        else
            m_tree->DoCommand(id);
        return;
    }
    switch (id) {
    case wxID_NEW:
        if (CanLeaveDocument())
            NewDocument();
        break;
    case wxID_OPEN: {
        // Unsaved changes are settled before the file dialog appears; cancelling that dialog then
        // leaves the present document open.
        if (!CanLeaveDocument())
            break;
        wxFileDialog dialog(this, "Open", "", "", kFilter, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
        if (dialog.ShowModal() == wxID_OK)
            OpenFile(dialog.GetPath().ToStdString());
        break;
    }
    case wxID_SAVE:
        Save();
        break;
    case wxID_SAVEAS:
        SaveAs();
        break;
    case wxID_EXIT:
        // Close sends the close event, so Exit gets the same questions and the same saving of the
        // placement as the window's close button.
        Close();
        break;
    case wxID_HELP_CONTENTS:
        ShowHelpTopics();
        break;
    case wxID_ABOUT:
        CAboutDlg(this).DoModal();
        break;
    default:
        event.Skip();
    }
}

void CMainFrame::OnUpdateMenu(wxUpdateUIEvent& event)
{
    const int id = event.GetId();
    if (id >= Cmd::kDelete && id <= Cmd::kViewStandardHeader) {
        // Asks the pane that OnMenu would send the command to, so what is enabled follows the
        // focus.
        event.Enable(ListIsActive() ? m_list->IsCommandEnabled(id) : m_tree->IsCommandEnabled(id));
        if (id == Cmd::kAllSamplesInFolder)
            event.Check(m_doc.IsFolderMode());
        return;
    }
    // Save is greyed out for a read-only document, while Save As stays enabled because it can
    // write elsewhere.
    if (id == wxID_SAVE || id == wxID_SAVEAS)
        event.Enable(!m_doc.IsReadOnly() || id == wxID_SAVEAS);
    else
        event.Skip();
}

void CMainFrame::NewDocument()
{
    // The standard header window holds a pointer to the document's header, so it is closed before
    // that header is replaced.
    ShowStandardHeader(false);
    m_doc.SetFolderMode(false);
    // The empty path makes a later Save ask for a name, and it disables the commands that need a
    // file on disk, such as folder mode in the list.
    m_doc.SetPathName("");
    m_doc.OnNewDocument();
    m_doc.SetTitle("Untitled");
}

// Asks nothing about unsaved changes, so callers that may lose some must go through
// CanLeaveDocument first. False means that the document could not be opened.
bool CMainFrame::OpenFile(const std::string& path)
{
    ShowStandardHeader(false);
    m_doc.SetFolderMode(false);
    return m_doc.OnOpenDocument(path.c_str()) != 0;
}

bool CMainFrame::Save()
{
    if (m_doc.GetPathName().empty())
        return SaveAs();
    // Nothing the user did not edit is written: the file would only get a new layout of the
    // same header.
    if (!m_doc.IsModified())
        return true;
    return m_doc.OnSaveDocument(m_doc.GetPathName().c_str()) != 0;
}

// False covers both a cancelled dialog and a failed write. Unlike Save, it writes even an
// unmodified document, since the chosen file may not exist yet.
bool CMainFrame::SaveAs()
{
    wxFileDialog dialog(this, "Save As", "", m_doc.GetTitle(), kFilter, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    return m_doc.OnSaveDocument(dialog.GetPath().ToStdString().c_str()) != 0;
}

// Returns true when the present document may be replaced or closed. Pending folder changes are
// settled first by switching folder mode off; if that does not succeed, the user stays where they
// are.
bool CMainFrame::CanLeaveDocument()
{
    if (m_doc.IsFolderMode() && CTageditDoc::HasFolderChanges(m_doc.GetRoot())) {
        tagedit::HeaderEditor editor(m_doc, m_dialogs);
        if (!editor.ToggleFolderMode())
            return false;
    }
    // Tested after the switch above, which may have changed the mode. A document still in folder
    // mode is left without the question below.
    if (!m_doc.IsModified() || m_doc.IsFolderMode())
        return true;
    std::string name = m_doc.GetTitle();
    // A leading star in the title is dropped for the question, so "*a.esd" is asked about as
    // "a.esd".
    if (!name.empty() && name.front() == '*')
        name.erase(0, 1);
    switch (AfxMessageBox(("Save changes to " + name + "?").c_str(), MB_YESNOCANCEL)) {
    case IDYES:
        // A cancelled Save As or a failed write gives false here, so the changes are not lost by
        // leaving anyway.
        return Save();
    case IDNO:
        return true;
    default:
        return false;
    }
}

void CMainFrame::OnClose(wxCloseEvent& event)
{
    // When the close cannot be refused, the user is not asked and the window goes at once.
    if (event.CanVeto() && !CanLeaveDocument()) {
        event.Veto();
        return;
    }
    // The rectangle of a minimised window is no use for the next start, so the placement saved
    // earlier is kept.
    if (!IsIconized()) {
        // wxRect counts its right and bottom as the last pixels inside, hence the added 1: left
        // 100 and width 760 give GetRight 859, stored as 860.
        const wxRect r = GetRect();
        tagedit::SaveWindowPlacement(r.GetLeft(), r.GetTop(), r.GetRight() + 1, r.GetBottom() + 1,
                                     m_splitter->GetSashPosition());
    }
    ShowStandardHeader(false);
    Destroy();
}

void CMainFrame::OnDropFiles(wxDropFilesEvent& event)
{
    // One document at a time: the first file dropped is opened, as Open would, after the
    // questions about changes not saved.
    if (event.GetNumberOfFiles() < 1 || !CanLeaveDocument())
        return;
    Raise();
    OpenFile(event.GetFiles()[0].ToStdString());
}

// Showing creates the window on first use and afterwards brings the existing one forward, so there
// is one at most. It is given the address of m_standardHeader so that it can clear the pointer
// when the user closes it.
void CMainFrame::ShowStandardHeader(bool show)
{
    if (!show) {
        if (m_standardHeader)
            m_standardHeader->Destroy(); // clears m_standardHeader as it goes
        m_standardHeader = nullptr;
        return;
    }
    if (!m_standardHeader) {
        m_standardHeader = new CStdHeaderDlg(&m_doc.GetHeader(), &m_standardHeader);
        m_standardHeader->Create();
    }
    m_standardHeader->Show();
    m_standardHeader->Raise();
}

// Sets the folder field's text, width and tool tip together. In folder mode the folder is cut from
// the document's path, so the path must be set before this is called.
void CMainFrame::SetFolderPane(bool on)
{
    std::string text = ui::loadString(on ? tagedit::IDS_PANE_FOLDER : tagedit::IDS_PANE_NORMAL);
    std::string folder;
    if (on) {
        const std::string& path = m_doc.GetPathName();
        const auto cut = path.find_last_of("\\/");
        // For "/data/set/a.esd" the cut is at 9 and the folder is "/data/set". A bare file name,
        // or a file directly under "/", gives no folder, and the text stays without one.
        if (cut != std::string::npos && cut > 0)
            folder = path.substr(0, cut);
        if (!folder.empty())
            text += ": " + folder;
    }
    wxStatusBar* status = m_status;
    if (!status)
        return;
    // The width is measured for the new text, since a long folder name would not fit the width set
    // for the previous one.
    int widths[3] = {-1, status->GetTextExtent(text).x + 12, status->GetTextExtent("00:00").x + 32};
    status->SetStatusWidths(3, widths);
    SetPaneText(kFolderPane, text);
    status->SetToolTip(folder);
}

void CMainFrame::SetPaneText(int pane, const std::string& text)
{
    if (wxStatusBar* status = m_status)
        status->SetStatusText(wxString::FromUTF8(text), pane);
}

// Uses no member, because the constructor calls it while the members are still being initialised.
std::filesystem::path CMainFrame::DefaultHelpBookPath()
{
    return ui::bookBesideProgram(kHelpBookName);
}

// m_help is used only after ensureHelpBook reports success; otherwise nothing is opened here.
void CMainFrame::ShowHelpTopics()
{
    if (ui::ensureHelpBook(m_help, this, m_helpBookPath))
        m_help->DisplayContents();
}

std::string CMainFrame::ClockText()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    // Five characters and the closing zero, as in "09:05", fit into the 8 bytes.
    char text[8] = {};
    std::strftime(text, sizeof text, "%H:%M", &local);
    return text;
}

void CMainFrame::OnClockTimer(wxTimerEvent&)
{
    SetPaneText(kClockPane, ClockText());
}

void CMainFrame::OnIdleTitle(wxIdleEvent& event)
{
    m_doc.IsReadOnly(); // keeps the document's title in step
    const wxString title = wxString::FromUTF8(m_doc.GetTitle() + " - Tagedit");
    // Idle events come often, so the title is set only when it differs.
    if (GetTitle() != title)
        SetTitle(title);
    // Skipped so that the toolkit's own idle work still runs.
    event.Skip();
}
