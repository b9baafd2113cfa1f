// HelpBook.h -- the program's help: a book (a zip archive of HTML pages with its contents and index
// files) shown in the toolkit's help window, the help topic of each window, and the context-help
// mode in which the next click on a window opens the page about it.
#pragma once

#include <filesystem>
#include <functional>
#include <memory>
#include <string>

class wxHtmlHelpController;
class wxWindow;

namespace ui {

/// What the book was asked to show: its contents, its finder (the index to search in) or a page.
struct HelpRequest {
    enum Kind { Contents, Finder, Topic };
    Kind kind = Contents;
    std::string topic; // the page of a Topic request
};

/// Where a program's book named `name` lies: beside the running program (the working folder when
/// the program's path cannot be read).
std::filesystem::path bookBesideProgram(const std::string& name);

class CHelpBook {
public:
    /// The help window belongs to `parent`.
    explicit CHelpBook(wxWindow* parent);
    ~CHelpBook();
    CHelpBook(const CHelpBook&) = delete;
    CHelpBook& operator=(const CHelpBook&) = delete;

    /// Opens the book; false when it cannot be read (no window is shown then).
    bool Open(const std::filesystem::path& book);
    void DisplayContents();
    void DisplayFinder();
    /// A page of the book by its file name ("tasks.html"); the contents when it has no such page.
    void DisplayTopic(const std::string& page);
    wxHtmlHelpController* GetController() const { return m_controller.get(); }

    /// Tests see each request once the help window was asked to show it.
    static void SetRequestObserver(std::function<void(const HelpRequest&)> observer);

private:
    void notify(const HelpRequest& request);

    std::unique_ptr<wxHtmlHelpController> m_controller;
};

/// The text that names a help book which cannot be opened.
std::string helpBookRefusal(const std::filesystem::path& book);
/// The program's book in `help`, opened for `parent` on first use. When it cannot be read, `refused`
/// is given the text naming it (a message box by default), `help` stays empty and the result is
/// nullptr.
CHelpBook* ensureHelpBook(std::unique_ptr<CHelpBook>& help, wxWindow* parent,
                          const std::filesystem::path& book,
                          const std::function<void(const std::string&)>& refused = {});

/// The help topic of a window and of the windows inside it that have none of their own.
void setHelpTopic(wxWindow* window, const std::string& topic);
/// The topic of the window or of its nearest parent that has one; empty when none has.
std::string findHelpTopic(const wxWindow* window);
/// A Help button that cannot reach the program's book itself (a dialog of a library below the
/// program) asks the main window: a help event from `from` goes to the program's top window, which
/// opens the page `findHelpTopic` gives for `from`. False when there is no top window or it does
/// not answer.
bool askMainWindowForHelp(wxWindow* from);
/// The Help button `buttonId` (a toolkit id) of `window` asks the main window for `topic`.
void bindHelpButton(wxWindow* window, int buttonId, const std::string& topic);

/// Context-help mode: every window of the program shows the question-mark cursor until the next
/// click, which is not passed on; it hands the clicked window to `picked`. Escape ends the mode
/// and hands nullptr. Starting it again while it runs keeps the first.
void beginContextHelp(std::function<void(wxWindow* picked)> picked);
bool inContextHelp();

} // namespace ui
