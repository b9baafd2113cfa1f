// MessageBox.cpp -- dispatches message boxes to the installed handler or to standard error.
#include <ui/MessageBox.h>

#include <cstdio>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace {

// Guards both the handler and the watcher. The function-local static makes it usable from other
// files' static initialisers.
std::mutex& handlerLock()
{
    static std::mutex lock;
    return lock;
}

ui::MessageBoxHandler& currentHandler()
{
    static ui::MessageBoxHandler handler;
    return handler;
}

ui::MessageBoxWatcher& currentWatcher()
{
    static ui::MessageBoxWatcher watcher;
    return watcher;
}

// Set while the window API's box (messageBox) passes through AfxMessageBox.
thread_local bool t_windowApiBox = false;

// The caption goes beside the handler's arguments: every handler takes text and type alone.
thread_local std::string t_caption;

} // namespace

// Copies the handler and watcher under the lock but calls them after releasing it, so a handler
// can show another box or install a new handler without deadlock. With no handler, the text goes
// to standard error and the answer is IDOK.
int AfxMessageBox(const char* text, unsigned type)
{
    std::string_view shown = text ? std::string_view(text) : std::string_view();
    ui::MessageBoxHandler handler;
    ui::MessageBoxWatcher watcher;
    {
        std::lock_guard<std::mutex> guard(handlerLock());
        handler = currentHandler();
        if (!t_windowApiBox)
            watcher = currentWatcher();
    }
    // Tells the watcher true before the box and false on the way out, by whichever return or
    // exception.
    struct Watched {
        const ui::MessageBoxWatcher& watcher;
        explicit Watched(const ui::MessageBoxWatcher& heard) : watcher(heard)
        {
            if (watcher)
                watcher(true);
        }
        ~Watched()
        {
            if (watcher)
                watcher(false);
        }
    } watched(watcher);
    if (handler)
        return handler(shown, type);
    // One write per box so lines from several threads do not interleave mid-text.
    std::string line(shown);
    line += '\n';
    std::fwrite(line.data(), 1, line.size(), stderr);
    std::fflush(stderr);
    return IDOK;
}

namespace ui {

// The low bits of the type choose the row and bits 8 to 11 the default button: 0x104 picks row 4,
// position 1, so IDNO. A position past the row falls back to its first button.
int defaultAnswer(unsigned type)
{
    static const std::vector<std::vector<int>> buttons = {
        {IDOK},        {IDOK, IDCANCEL},    {IDABORT, IDRETRY, IDIGNORE}, {IDYES, IDNO, IDCANCEL},
        {IDYES, IDNO}, {IDRETRY, IDCANCEL},
    };
    const unsigned set = type & MB_TYPEMASK;
    if (set >= buttons.size())
        return IDOK;
    const std::size_t position = (type >> 8) & 0xF;
    const std::vector<int>& row = buttons[set];
    return position < row.size() ? row[position] : row.front();
}

// Publishes the caption and flag for this thread during the call, then restores the earlier
// values, so nested boxes each see their own caption.
int messageBox(const char* text, const char* caption, unsigned type)
{
    struct Captioned {
        std::string previous;
        bool windowApi;
        explicit Captioned(const char* caption)
            : previous(std::exchange(t_caption, caption ? caption : "")),
              windowApi(std::exchange(t_windowApiBox, true))
        { }
        ~Captioned()
        {
            t_caption = std::move(previous);
            t_windowApiBox = windowApi;
        }
    } captioned(caption);
    return AfxMessageBox(text, type);
}

// The view points into this thread's caption, so a handler that keeps it beyond the box must copy
// it.
std::string_view messageBoxCaption()
{
    return t_caption;
}

// Returns the previous handler so a caller can put it back later; a box already being shown keeps
// the copy it took.
MessageBoxHandler setMessageBoxHandler(MessageBoxHandler handler)
{
    std::lock_guard<std::mutex> guard(handlerLock());
    return std::exchange(currentHandler(), std::move(handler));
}

MessageBoxWatcher setMessageBoxWatcher(MessageBoxWatcher watcher)
{
    std::lock_guard<std::mutex> guard(handlerLock());
    return std::exchange(currentWatcher(), std::move(watcher));
}

} // namespace ui
