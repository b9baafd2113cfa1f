// CBlotaraApp.cpp -- start-up, opening files once, message boxes and the application's commands.
#include <shellwx/CBlotaraApp.h>

#include <shellwx/CAboutDlg.h>
#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CBlotaraImageView.h>
#include <shellwx/CMainFrame.h>
#include <shellwx/ProgramWiring.h>
#include <shellwx/CStartupSplashDlg.h>

#include <inspector/CInspectorWnd.h>
#include <drawobj/ClipBoard.h>
#include <graphs/CBlotaraGraphDoc.h>
#include <imag/Img.h>
#include <imag/ImgDoc.h>
#include <imag/ImgInfo.h>
#include <os/Clock.h>
#include <os/RegularFile.h>
#include <reportswx/ExcelReportTemplate.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/OpenDocumentKey.h>
#include <tools/DrawingTools.h>
#include <ui/DialogTemplate.h>
#include <ui/DocTemplate.h>
#include <ui/MessageBox.h>
#include <ui/Message.h>
#include <ui/WaitCursor.h>

#include <wx/app.h>
#include <wx/aui/tabmdi.h>
#include <wx/statusbr.h>

#include <cctype>
#include <chrono>
#include <fcntl.h>
#include <utility>

namespace {

std::uint32_t tickCount()
{
    using namespace std::chrono;
    return static_cast<std::uint32_t>(
        duration_cast<milliseconds>(os::clock().now().time_since_epoch()).count());
}

void refreshStatusBar(CMainFrame* frame)
{
    if (frame && frame->GetStatusBar())
        frame->GetStatusBar()->Refresh(true);
}

} // namespace

const std::vector<CBlotaraApp::Magnification>& CBlotaraApp::Magnifications()
{
    static const std::vector<Magnification> table{
        {5779, "800%", 8.0},  {6801, "700%", 7.0}, {6802, "600%", 6.0}, {15807, "500%", 5.0},
        {15808, "400%", 4.0}, {4819, "300%", 3.0}, {5839, "200%", 2.0}, {5840, "100%", 1.0},
        {5842, "50%", 0.5},   {5841, "30%", 0.3},  {5843, "25%", 0.25},
    };
    return table;
}

CBlotaraApp::CBlotaraApp() : m_fileFilter(kFileFilter)
{
    // Every box the program's code shows passes the application, as DoMessageBox's own do.
    m_previousWatcher = ui::setMessageBoxWatcher([this](bool showing) {
        m_messageBoxDepth += showing ? 1 : -1;
        m_inMessageBox = m_messageBoxDepth > 0 ? 1 : 0;
    });
}

CBlotaraApp::~CBlotaraApp()
{
    ui::setMessageBoxWatcher(std::move(m_previousWatcher));
    ClipBoard::clear();
}

blotara::GraphFrameHost* CBlotaraApp::GraphFrame() const
{
    return m_mainFrame;
}

ImageFrameHost* CBlotaraApp::ImageFrame() const
{
    return m_mainFrame;
}

std::vector<CDocument*> CBlotaraApp::OpenDocuments() const
{
    std::vector<CDocument*> open;
    for (const auto& tpl : m_templates)
        for (CDocument* doc : tpl->GetDocuments())
            open.push_back(doc);
    return open;
}

namespace {

// The extension of a file name in lower case, with its dot; empty without one.
std::string extensionOf(const char* path)
{
    std::string name = path ? path : "";
    const std::size_t dot = name.find_last_of('.');
    if (dot == std::string::npos || name.find_first_of("/\\", dot) != std::string::npos)
        return {};
    std::string extension = name.substr(dot);
    for (char& c : extension)
        c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return extension;
}

// Gel, TIFF and data-set files open as image documents.
bool isImageFileName(const char* path)
{
    const std::string extension = extensionOf(path);
    return extension == ".gel" || extension == ".tif" || extension == ".tiff" || extension == ".ds";
}

} // namespace

void CBlotaraApp::AddDocTemplate(std::unique_ptr<CMultiDocTemplate> tpl)
{
    if (tpl)
        m_templates.push_back(std::move(tpl));
}

void CBlotaraApp::AddFileKind(FileKind kind)
{
    if (kind.tpl != nullptr && kind.open)
        m_fileKinds.push_back(std::move(kind));
}

void CBlotaraApp::RegisterImageTemplate()
{
    if (m_pImageTemplate != nullptr)
        return;
    // The image frame loads no resources of its own: its menus are the main window's.
    auto tpl = std::make_unique<CMultiDocTemplate>(0, RUNTIME_CLASS(CBlotaraImageDoc),
                                                   RUNTIME_CLASS(CBlotaraImageMDI),
                                                   RUNTIME_CLASS(CBlotaraImageView));
    m_pImageTemplate = tpl.get();
    AddDocTemplate(std::move(tpl));
}

BOOL CBlotaraApp::InitInstance(const std::string& commandLine)
{
    // The document kinds join the list as their classes come: the graph, histogram and report
    // templates are added by the code that builds those documents.
    RegisterImageTemplate();
    // Every image frame gives its panes' tool managers these tools.
    tools::registerDrawingTools();
    auto* frame = new CMainFrame(this);
    if (frame->OnCreate() != 0) {
        frame->Destroy();
        return FALSE;
    }
    m_mainFrame = frame;
    // The program's hooks reach the frame, which keeps them and lets them go before it goes.
    frame->AdoptWiring(std::make_unique<blotara::ProgramWiring>(*frame, this, m_graphWindows));
    // The spreadsheet report documents are made with the main frame, whose tabs they open in.
    if (reports::ExcelReportTemplate* reports = frame->ReportDocuments())
        m_pReportTemplate = &reports->GetTemplate();
    frame->SetTitle(kCaption);
    frame->InstallAccelerators();
    frame->SetMainMenu(CMainFrame::CreateMainMenu());
    bindCommands();
    wxTheApp->SetTopWindow(frame);

    if (!frame->IsIconized() && commandLine.empty()) {
        m_splash = new CStartupSplashDlg(frame, 0);
        m_splash->Show();
        m_splash->Update();
    }
    m_splashStartTick = tickCount();

    frame->DragAcceptFiles(true);
    frame->Bind(wxEVT_DROP_FILES, [this](wxDropFilesEvent& event) {
        for (int i = 0; i < event.GetNumberOfFiles(); ++i)
            OpenDocumentFile(event.GetFiles()[i].utf8_string().c_str());
    });
    if (!commandLine.empty())
        OpenDocumentFile(commandLine.c_str());

    frame->Show();
    frame->Update();
    refreshStatusBar(frame);
    return TRUE;
}

BOOL CBlotaraApp::OnIdle(long /*count*/)
{
    if (!m_splash)
        return FALSE;
    // Unsigned: a wrap of the tick counter does no harm.
    if (tickCount() - m_splashStartTick <= kSplashMilliseconds)
        return TRUE;
    closeSplash();
    return FALSE;
}

void CBlotaraApp::PreTranslateMessage(const wxEvent& event)
{
    if (!m_splash)
        return;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_KEY_DOWN || type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN ||
        type == wxEVT_MIDDLE_DOWN)
        closeSplash();
}

void CBlotaraApp::closeSplash()
{
    if (!m_splash)
        return;
    m_splash->Destroy();
    m_splash = nullptr;
    if (m_mainFrame) {
        m_mainFrame->Update();
        refreshStatusBar(m_mainFrame);
    }
}

void CBlotaraApp::DestroySplash()
{
    closeSplash();
}

CDocument* CBlotaraApp::FindOpenDocument(const char* path, BOOL returnDocument) const
{
    if (!path)
        return nullptr;
    const OpenDocumentKey key(path);
    for (const auto& tpl : m_templates)
        for (CDocument* doc : tpl->GetDocuments()) {
            if (key.matchesDocument(doc->GetPathName()))
                return doc;
            // A gel shown as a channel of an open data set is that data set's: opening it again
            // would put a second, diverging copy of the file on screen.
            if (auto* images = dynamic_cast<ImgDoc*>(doc))
                for (int i = 0; i < images->GetSize(); ++i) {
                    ImgInfo info;
                    if (Img* channel = images->GetAt(i)) {
                        channel->getImgInfo(info);
                        if (key.matchesChannel(info.fileName))
                            return returnDocument ? doc : static_cast<CDocument*>(channel);
                    }
                }
        }
    return nullptr;
}

CDocument* CBlotaraApp::OpenDocumentFile(const char* path)
{
    // A folder, FIFO or device is no document: refused before a reader's open could wait on it
    // or read without end.
    if (os::openRegularFile(path, O_RDONLY).notRegular) {
        DoMessageBox("Failed to open document.", MB_ICONEXCLAMATION, 0);
        ui::sendCommand(m_mainFrame, ID_FIT_TO_WINDOW);
        return nullptr;
    }
    ui::CWaitCursor wait;
    const bool inspectorShown = m_pInspector && m_pInspector->IsShown();
    if (inspectorShown)
        m_pInspector->Hide();
    CDocument* doc = FindOpenDocument(path, TRUE);
    if (doc) {
        if (m_mainFrame)
            m_mainFrame->ActivateDocumentFrame(doc);
        return doc;
    }
    CDocument* opened = openNewDocument(path);
    focusOpenedDocument(opened, inspectorShown);
    // After a failure only: a fit right after a successful open, before the window has its
    // final size, leaves the display's next fit one pixel too large for its view.
    if (opened == nullptr)
        ui::sendCommand(m_mainFrame, ID_FIT_TO_WINDOW);
    return opened;
}

void CBlotaraApp::focusOpenedDocument(CDocument* opened, bool inspectorWasShown)
{
    CMDIChildWnd* active = m_mainFrame && opened ? m_mainFrame->MDIGetActive() : nullptr;
    CView* view = active ? active->GetActiveView() : nullptr;
    if (view == nullptr)
        return;
    // The Inspector hidden for the open comes back through the image frame's activation.
    if (dynamic_cast<CBlotaraImageDoc*>(opened) != nullptr) {
        if (inspectorWasShown && dynamic_cast<CBlotaraImageMDI*>(active) &&
            dynamic_cast<CBlotaraImageView*>(view))
            active->SetFocus();
    } else if (dynamic_cast<CBlotaraGraphDoc*>(opened) != nullptr &&
               dynamic_cast<CBlotaraGraphDoc*>(view->GetDocument()) != nullptr) {
        view->SetFocus();
        active->SetFocus();
    }
}

CDocument* CBlotaraApp::openNewDocument(const char* path)
{
    if (m_pImageTemplate != nullptr && isImageFileName(path)) {
        auto image = std::make_unique<CBlotaraImageDoc>();
        if (image->OnOpenDocument(path)) {
            CDocument* opened = m_pImageTemplate->AddDocument(std::move(image));
            if (CMDIChildWnd* frame = m_pImageTemplate->CreateNewFrame(opened, nullptr, m_mainFrame)) {
                m_pImageTemplate->InitialUpdateFrame(frame, opened, TRUE);
                if (m_mainFrame)
                    m_mainFrame->AddRecentFile(path);
                return opened;
            }
        }
    }
    const std::string extension = extensionOf(path);
    for (const FileKind& kind : m_fileKinds) {
        if (kind.extension != extension)
            continue;
        std::unique_ptr<CDocument> read = kind.open(path);
        if (!read)
            break;
        CDocument* opened = kind.tpl->AddDocument(std::move(read));
        if (CMDIChildWnd* frame = kind.tpl->CreateNewFrame(opened, nullptr, m_mainFrame)) {
            kind.tpl->InitialUpdateFrame(frame, opened, TRUE);
            if (m_mainFrame)
                m_mainFrame->AddRecentFile(path);
            return opened;
        }
        break;
    }
    // A file no document kind of the program reads: the open fails as the platform's would.
    DoMessageBox("Failed to open document.", MB_ICONEXCLAMATION, 0);
    return nullptr;
}

int CBlotaraApp::DoMessageBox(const char* prompt, UINT type, UINT /*helpId*/)
{
    m_inMessageBox = 1;
    const int answer = AfxMessageBox(prompt, type);
    m_inMessageBox = 0;
    return answer;
}

void CBlotaraApp::OnAppAbout()
{
    ui::CWaitCursor wait;
    CAboutDlg about(m_mainFrame);
    about.DoModal();
}

void CBlotaraApp::OnAppExit()
{
    m_closing = 1;
    if (m_mainFrame) {
        m_mainFrame->SetExiting(true);
        m_mainFrame->Close();
    }
}

void CBlotaraApp::OnHelpIndex()
{
    ui::CWaitCursor wait;
    if (m_mainFrame)
        m_mainFrame->ShowHelp({});
}

void CBlotaraApp::OnHelpUsing()
{
    ui::CWaitCursor wait;
    if (m_mainFrame)
        m_mainFrame->ShowHelp("usinghelp.html");
}

void CBlotaraApp::OnStartupFullSize()
{
    ui::CWaitCursor wait;
    if (m_mainFrame)
        m_mainFrame->SetFullSizeAtStartup(true);
}

void CBlotaraApp::OnStartupMagnification(int command)
{
    ui::CWaitCursor wait;
    for (const Magnification& m : Magnifications())
        if (m.command == command && m_mainFrame) {
            m_mainFrame->SetStartupMagnification(m.factor);
            m_mainFrame->SetFullSizeAtStartup(false);
        }
}

bool CBlotaraApp::IsMagnificationChecked(int command) const
{
    if (!m_mainFrame)
        return false;
    if (command == ID_STARTUP_FULL_SIZE)
        return m_mainFrame->FullSizeAtStartup();
    for (const Magnification& m : Magnifications())
        if (m.command == command)
            return !m_mainFrame->FullSizeAtStartup() && m_mainFrame->StartupMagnification() == m.factor;
    return false;
}

BOOL CBlotaraApp::SaveAllModified()
{
    for (const auto& tpl : m_templates)
        for (CDocument* doc : tpl->GetDocuments())
            if (auto* image = dynamic_cast<CBlotaraImageDoc*>(doc)) {
                // An image's unsaved draw objects are asked about with its own question, as
                // closing its frame does; the frames then close without asking again.
                if (!image->SaveModified())
                    return FALSE;
            } else if (const FileKind* kind = fileKindOf(tpl.get()); kind && kind->saveModified) {
                if (!kind->saveModified(*doc))
                    return FALSE;
            } else if (doc->IsModified()) {
                const std::string prompt = "Save changes to " + doc->GetTitle() + "?";
                if (DoMessageBox(prompt.c_str(), MB_YESNOCANCEL | MB_ICONEXCLAMATION, 0) == IDCANCEL)
                    return FALSE;
            }
    return TRUE;
}

const CBlotaraApp::FileKind* CBlotaraApp::fileKindOf(const CMultiDocTemplate* tpl) const
{
    for (const FileKind& kind : m_fileKinds)
        if (kind.tpl == tpl)
            return &kind;
    return nullptr;
}

void CBlotaraApp::CloseAllDocuments(BOOL /*endSession*/)
{
    if (!m_mainFrame)
        return;
    // Closing a document's last frame closes the document.
    std::vector<wxWindow*> children;
    for (wxWindow* child : m_mainFrame->GetChildren())
        if (dynamic_cast<wxAuiMDIChildFrame*>(child))
            children.push_back(child);
    if (wxWindow* client = m_mainFrame->GetClientWindow())
        for (wxWindow* page : client->GetChildren())
            if (dynamic_cast<wxAuiMDIChildFrame*>(page))
                children.push_back(page);
    for (wxWindow* child : children)
        child->Close(true);
}

void CBlotaraApp::bindCommands()
{
    CMainFrame* frame = m_mainFrame;
    // The menus and keys send these ids as the toolkit's stand-ins (they are above its range).
    frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAppAbout(); }, ui::wxIdOf(ID_APP_ABOUT));
    frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnFileDelete(); }, ui::wxIdOf(ID_FILE_DELETE));
    frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnAppExit(); }, ui::wxIdOf(ID_APP_EXIT));
    frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnHelpIndex(); }, ui::wxIdOf(ID_HELP_INDEX));
    frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnHelpUsing(); }, ui::wxIdOf(ID_HELP_USING));
    frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnFileOpen(); }, ui::wxIdOf(ID_FILE_OPEN));
    frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnFilePrintSetup(); }, ui::wxIdOf(ID_FILE_PRINT_SETUP));
    frame->Bind(
        wxEVT_MENU, [this](wxCommandEvent&) { OnStartupFullSize(); }, ID_STARTUP_FULL_SIZE);
    frame->Bind(
        wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(IsMagnificationChecked(e.GetId())); },
        ID_STARTUP_FULL_SIZE);
    for (const Magnification& m : Magnifications()) {
        frame->Bind(
            wxEVT_MENU, [this](wxCommandEvent& e) { OnStartupMagnification(e.GetId()); }, m.command);
        frame->Bind(
            wxEVT_UPDATE_UI, [this](wxUpdateUIEvent& e) { e.Check(IsMagnificationChecked(e.GetId())); },
            m.command);
    }
}
