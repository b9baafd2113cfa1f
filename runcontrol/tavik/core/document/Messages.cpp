// Messages.cpp -- how the run-control logic shows a message, and its string table.
#include <tavikcore/MessageBoxes.h>
#include <tavikcore/Messages.h>
#include <tavikcore/Strings.h>
#include <tavikcore/TavikDoc.h>
#include <tavikcore/TavikViews.h>

#include <ui/MessageBoxTypes.h>
#include <ui/StringTable.h>

namespace tavik {

int showMessage(const std::string& text, unsigned type)
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (views && views->RemoteControl().IsRemoteControl()) {
        // Nobody need be at the screen: the controlling program hears of it as an error, and the
        // caller goes on as after the box. A question for the client's later answer would have
        // no taker here, so the text goes out without the abort, retry and ignore buttons.
        unsigned flags = type;
        if ((flags & MB_TYPEMASK) == MB_ABORTRETRYIGNORE)
            flags &= ~MB_TYPEMASK;
        views->FrameMessages().ShowMessage(text, flags, 1);
        return 0;
    }
    // The start-up picture must not hide the box it would otherwise cover.
    if (views)
        views->FrameTimers().KillSplashTimer();
    MessageBoxes().Show(text, type);
    return 0;
}

int askMessage(const std::string& text, unsigned type)
{
    CTavikViews* views = CTavikDoc::GetTaskView();
    if (!views || !views->RemoteControl().IsRemoteControl())
        return MessageBoxes().Show(text, type);
    unsigned flags = type;
    if ((flags & MB_TYPEMASK) == MB_ABORTRETRYIGNORE)
        flags &= ~MB_TYPEMASK;
    views->FrameMessages().ShowMessage(text, flags, 1);
    return ui::defaultAnswer(type);
}

void registerStrings()
{
    static const bool once = [] {
        ui::registerStrings(
            {{51401, kStr51401Inject}, {51414, kStr51414}, {51425, kStr51425}, {51426, kStr51426},
             {51440, kStr51440},       {51464, kStr51464}, {51497, kStr51497}, {51635, kStr51635},
             {51636, kStr51636},       {51781, kStr51781}, {51801, kStr51801}, {51802, kStr51802},
             {51803, kStr51803},       {51805, kStr51805}, {51806, kStr51806}, {51818, kStr51818},
             {51830, kStr51830},       {51832, kStr51832}, {53079, kStr53079}, {53100, kStr53100},
             {53142, kStr53142},       {53144, kStr53144}, {53146, kStr53146}, {53148, kStr53148},
             {53150, kStr53150},       {53151, kStr53151}, {53152, kStr53152}, {53153, kStr53153},
             {53303, kStr53303}});
        return true;
    }();
    (void)once;
}

} // namespace tavik

int CTavikDoc::ShowMessage(const char* text, unsigned type)
{
    return tavik::showMessage(text ? text : "", type);
}

int CTavikDoc::ShowMessageId(unsigned id, unsigned type)
{
    tavik::registerStrings();
    return tavik::showMessage(ui::loadString(id), type);
}

int CTavikDoc::ShowFormattedMessage(const char* prefix, unsigned id, const char* a1, const char* a2,
                                    const char* a3)
{
    tavik::registerStrings();
    std::string text = ui::formatString(ui::loadString(id), {a1 ? a1 : "", a2 ? a2 : "", a3 ? a3 : ""});
    return tavik::showMessage((prefix ? std::string(prefix) : std::string()) + text, 0);
}
