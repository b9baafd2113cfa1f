// MainFrameHelp.cpp -- the Help menu's commands: the help book at its contents, its finder, and
// context help, which opens the page about the window the operator clicks next.
#include <tavikshell/MainFrame.h>

#include <tavikcore/FrameCommands.h>
#include <tavikui/TaskView.h>
#include <tavikcore/TavikDoc.h>

#include <os/Root.h>
#include <platewise/PlateCatalogView.h>
#include <platewise/PlateParamView.h>
#include <ui/HelpBook.h>
#include <ui/MessageBox.h>

#include <wx/weakref.h>

#include <filesystem>

namespace {

// The book's pages.
constexpr const char* kFirstPage = "index.html";
constexpr const char* kTasksPage = "tasks.html";
constexpr const char* kSettingsPage = "settings.html";

} // namespace

wxHtmlHelpController* CMainFrame::GetHelpController() const
{
    return m_pHelp ? m_pHelp->GetController() : nullptr;
}

BOOL CMainFrame::openHelpBook()
{
    // Under remote control the refusal becomes a notice, as every message of the frame does.
    const std::filesystem::path book =
        os::hostPath(CTavikDoc::GetInstrumentControlPath() + tavik::kHelpFileName);
    return ui::ensureHelpBook(m_pHelp, this, book,
                              [this](const std::string& text) { ShowMessage(text, MB_OK | MB_ICONSTOP, -1); })
               ? TRUE
               : FALSE;
}

void CMainFrame::OnHelpTopics()
{
    if (openHelpBook())
        m_pHelp->DisplayContents();
}

void CMainFrame::OnHelpFinder()
{
    if (openHelpBook())
        m_pHelp->DisplayFinder();
}

std::string CMainFrame::HelpTopicFor(wxWindow* window)
{
    // Each page's windows lead to the page about them; the rest of the frame to the first page.
    ui::setHelpTopic(this, kFirstPage);
    if (m_pTaskView)
        ui::setHelpTopic(m_pTaskView, kTasksPage);
    if (m_pParamView)
        ui::setHelpTopic(m_pParamView, kSettingsPage);
    if (m_pCatalogView)
        ui::setHelpTopic(m_pCatalogView, kSettingsPage);
    const std::string topic = ui::findHelpTopic(window);
    return topic.empty() ? kFirstPage : topic;
}

void CMainFrame::OnContextHelp()
{
    if (!openHelpBook())
        return;
    wxWeakRef<CMainFrame> self(this);
    ui::beginContextHelp([self](wxWindow* picked) {
        // Escape, or a frame closed meanwhile, opens nothing.
        if (picked && self && !self->m_bDestroying && self->m_pHelp)
            self->m_pHelp->DisplayTopic(self->HelpTopicFor(picked));
    });
}
