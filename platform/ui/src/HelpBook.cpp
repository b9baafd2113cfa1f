// HelpBook.cpp -- the help book over the toolkit's HTML help window, window topics and the
// context-help mode.
#include <ui/HelpBook.h>
#include <ui/MessageBox.h>

#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/cshelp.h>
#include <wx/eventfilter.h>
#include <wx/filename.h>
#include <wx/filesys.h>
#include <wx/fs_arc.h>
#include <wx/html/helpctrl.h>
#include <wx/html/helpwnd.h>
#include <wx/splitter.h>
#include <wx/utils.h>
#include <wx/window.h>

#include <mutex>
#include <system_error>
#include <utility>

namespace ui {

namespace {

std::mutex g_observerLock;
std::function<void(const HelpRequest&)> g_observer;

// Catches the one click (or Escape) that ends context-help mode before any window sees it.
class ContextHelpFilter : public wxEventFilter {
public:
    explicit ContextHelpFilter(std::function<void(wxWindow*)> picked) : m_picked(std::move(picked))
    {
        wxEvtHandler::AddFilter(this);
        wxBeginBusyCursor(&m_cursor);
    }
    ~ContextHelpFilter() override
    {
        wxEndBusyCursor();
        wxEvtHandler::RemoveFilter(this);
    }
    ContextHelpFilter(const ContextHelpFilter&) = delete;
    ContextHelpFilter& operator=(const ContextHelpFilter&) = delete;

    int FilterEvent(wxEvent& event) override;

private:
    void end(wxWindow* picked);

    wxCursor m_cursor{wxCURSOR_QUESTION_ARROW};
    std::function<void(wxWindow*)> m_picked;
    bool m_ended = false;
};

std::unique_ptr<ContextHelpFilter> g_contextHelp;

void ContextHelpFilter::end(wxWindow* picked)
{
    m_ended = true;
    // The toolkit is still walking its filters: this one is taken out once the event is done.
    std::shared_ptr<ContextHelpFilter> ending(g_contextHelp.release());
    wxTheApp->CallAfter([ending, handler = m_picked, picked] {
        (void)ending;
        if (handler)
            handler(picked);
    });
}

int ContextHelpFilter::FilterEvent(wxEvent& event)
{
    if (m_ended)
        return Event_Skip;
    const wxEventType type = event.GetEventType();
    if (type == wxEVT_LEFT_DOWN || type == wxEVT_RIGHT_DOWN || type == wxEVT_MIDDLE_DOWN) {
        end(wxDynamicCast(event.GetEventObject(), wxWindow));
        return Event_Processed;
    }
    if (type == wxEVT_CHAR_HOOK && static_cast<wxKeyEvent&>(event).GetKeyCode() == WXK_ESCAPE) {
        end(nullptr);
        return Event_Processed;
    }
    return Event_Skip;
}

// The toolkit's help frame, given its size and laid out before it is first shown: shown first, it
// allocates its contents and index lists at their default size, below the least their scroll bars
// need, and its longer contents titles are cut at the sash.
class LaidOutHelpFrame : public wxHtmlHelpFrame {
public:
    using wxHtmlHelpFrame::wxHtmlHelpFrame;

    bool Show(bool show = true) override
    {
        if (show && !m_laidOut) {
            m_laidOut = true;
            SetSize(FromDIP(wxSize(860, 540)));
            if (wxHtmlHelpWindow* window = GetHelpWindow(); window && window->GetSplitterWindow())
                window->GetSplitterWindow()->SetSashPosition(FromDIP(320));
            Layout();
            layOutPages(this);
        }
        return wxHtmlHelpFrame::Show(show);
    }

private:
    // A notebook sizes its pages only once it is shown: until then they and the lists on them are
    // at their default size, too small for the lists' scroll bars.
    static void layOutPages(wxWindow* window)
    {
        if (auto* book = dynamic_cast<wxBookCtrlBase*>(window)) {
            for (size_t i = 0; i < book->GetPageCount(); ++i) {
                wxWindow* page = book->GetPage(i);
                page->SetSize(book->GetClientSize());
                page->Layout();
            }
        }
        for (wxWindow* child : window->GetChildren())
            layOutPages(child);
    }

    bool m_laidOut = false;
};

class HelpController : public wxHtmlHelpController {
public:
    using wxHtmlHelpController::wxHtmlHelpController;

protected:
    wxHtmlHelpFrame* CreateHelpFrame(wxHtmlHelpData* data) override
    {
        // As the toolkit's own, with the frame that lays itself out before it shows.
        m_helpFrame = new LaidOutHelpFrame(data);
        m_helpFrame->SetController(this);
        m_helpFrame->SetTitleFormat(m_titleFormat);
        m_helpFrame->Create(m_parentWindow, wxID_ANY, wxEmptyString, m_FrameStyle
#if wxUSE_CONFIG
                            ,
                            m_Config, m_ConfigRoot
#endif
        );
        m_helpFrame->SetShouldPreventAppExit(m_shouldPreventAppExit);
        return m_helpFrame;
    }
};

} // namespace

CHelpBook::CHelpBook(wxWindow* parent)
{
    // The book is a zip archive, read through the toolkit's archive file system.
    static const bool archives = [] {
        if (!wxFileSystem::HasHandlerForPath("file.zip#zip:index.html"))
            wxFileSystem::AddHandler(new wxArchiveFSHandler);
        return true;
    }();
    (void)archives;
    m_controller = std::make_unique<HelpController>(wxHF_DEFAULT_STYLE, parent);
}

CHelpBook::~CHelpBook() = default;

std::filesystem::path bookBesideProgram(const std::string& name)
{
    std::error_code ec;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", ec);
    return (ec ? std::filesystem::current_path(ec) : self.parent_path()) / name;
}

std::string helpBookRefusal(const std::filesystem::path& book)
{
    return "The help file " + book.string() + " cannot be opened.";
}

CHelpBook* ensureHelpBook(std::unique_ptr<CHelpBook>& help, wxWindow* parent,
                          const std::filesystem::path& book,
                          const std::function<void(const std::string&)>& refused)
{
    if (help)
        return help.get();
    auto opened = std::make_unique<CHelpBook>(parent);
    if (!opened->Open(book)) {
        if (refused)
            refused(helpBookRefusal(book));
        else
            AfxMessageBox(helpBookRefusal(book).c_str(), MB_OK | MB_ICONSTOP);
        return nullptr;
    }
    help = std::move(opened);
    return help.get();
}

bool CHelpBook::Open(const std::filesystem::path& book)
{
    return m_controller->AddBook(wxFileName(wxString::FromUTF8(book.string())));
}

void CHelpBook::DisplayContents()
{
    m_controller->DisplayContents();
    notify({HelpRequest::Contents, {}});
}

void CHelpBook::DisplayFinder()
{
    m_controller->DisplayIndex();
    notify({HelpRequest::Finder, {}});
}

void CHelpBook::DisplayTopic(const std::string& page)
{
    if (page.empty() || !m_controller->Display(wxString::FromUTF8(page)))
        m_controller->DisplayContents();
    notify({HelpRequest::Topic, page});
}

void CHelpBook::SetRequestObserver(std::function<void(const HelpRequest&)> observer)
{
    const std::lock_guard lock(g_observerLock);
    g_observer = std::move(observer);
}

void CHelpBook::notify(const HelpRequest& request)
{
    std::function<void(const HelpRequest&)> observer;
    {
        const std::lock_guard lock(g_observerLock);
        observer = g_observer;
    }
    if (observer)
        observer(request);
}

void setHelpTopic(wxWindow* window, const std::string& topic)
{
    if (!window)
        return;
    // The provider forgets a window when it is destroyed.
    if (!wxHelpProvider::Get())
        wxHelpProvider::Set(new wxSimpleHelpProvider);
    wxHelpProvider::Get()->AddHelp(window, wxString::FromUTF8(topic));
}

std::string findHelpTopic(const wxWindow* window)
{
    wxHelpProvider* provider = wxHelpProvider::Get();
    if (!provider)
        return {};
    for (const wxWindow* w = window; w; w = w->GetParent()) {
        const wxString topic = provider->GetHelp(w);
        if (!topic.empty())
            return topic.utf8_string();
    }
    return {};
}

bool askMainWindowForHelp(wxWindow* from)
{
    wxWindow* main = wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
    if (main == nullptr)
        return false;
    wxHelpEvent help(wxEVT_HELP, from ? from->GetId() : wxID_ANY);
    help.SetEventObject(from);
    // Straight to the main window: a dialog between it and `from` would stop the event climbing.
    return main->GetEventHandler()->ProcessEvent(help);
}

void bindHelpButton(wxWindow* window, int buttonId, const std::string& topic)
{
    setHelpTopic(window, topic);
    window->Bind(
        wxEVT_BUTTON, [window](wxCommandEvent&) { askMainWindowForHelp(window); }, buttonId);
}

void beginContextHelp(std::function<void(wxWindow* picked)> picked)
{
    if (g_contextHelp)
        return;
    g_contextHelp = std::make_unique<ContextHelpFilter>(std::move(picked));
}

bool inContextHelp()
{
    return g_contextHelp != nullptr;
}

} // namespace ui
