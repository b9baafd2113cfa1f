// ConsoleMessageBox.cpp -- message boxes on a console.
#include <ui/ConsoleMessageBox.h>

#include <cctype>
#include <string>
#include <vector>
#include <utility>

namespace ui {

namespace {

// Shows message boxes as console text. The handler prints the message and, when the options say
// someone is there, a list of button names, then matches the first letter of the line read against
// each button's initial. With nobody to ask, at the end of input or on an unknown letter,
// unattendedAnswer gives a fixed reply by box type. Initials must be lower case and differ within
// a box, since the typed letter is lowered and the first match wins.
struct Button {
    char initial;
    const char* name;
    int id;
};

// The buttons of a box type, in the order a dialog shows them.
std::vector<Button> Buttons(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
        return {{'o', "OK", IDOK}, {'c', "Cancel", IDCANCEL}};
    case MB_ABORTRETRYIGNORE:
        return {{'a', "Abort", IDABORT}, {'r', "Retry", IDRETRY}, {'i', "Ignore", IDIGNORE}};
    case MB_YESNOCANCEL:
        return {{'y', "Yes", IDYES}, {'n', "No", IDNO}, {'c', "Cancel", IDCANCEL}};
    case MB_YESNO:
        return {{'y', "Yes", IDYES}, {'n', "No", IDNO}};
    case MB_RETRYCANCEL:
        return {{'r', "Retry", IDRETRY}, {'c', "Cancel", IDCANCEL}};
    default:
        return {{'o', "OK", IDOK}};
    }
}

// The flush makes a prompt without a newline visible before the read that follows it.
void Write(std::FILE* out, const std::string& text)
{
    std::fwrite(text.data(), 1, text.size(), out);
    std::fflush(out);
}

} // namespace

// Picks the reply that declines where the box offers one, so a caller that loops on Retry gets
// Cancel or Abort and can end. A Yes, No and Cancel box gives No, not Cancel.
int unattendedAnswer(unsigned type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL:
    case MB_RETRYCANCEL:
        return IDCANCEL;
    case MB_ABORTRETRYIGNORE:
        return IDABORT;
    case MB_YESNOCANCEL:
    case MB_YESNO:
        return IDNO;
    default:
        return IDOK;
    }
}

MessageBoxHandler consoleMessageBoxHandler(ConsoleMessageBoxOptions options)
{
    // The handler owns its copy of the options, but the streams in them belong to the caller and
    // must stay open while the handler is installed.
    return [options = std::move(options)](std::string_view text, unsigned type) {
        std::string shown(text);
        if (shown.empty() || shown.back() != '\n')
            shown += '\n';
        if (!options.interactive || !options.interactive()) {
            Write(options.out, shown);
            // The log gets the caller's text without the newline added for the console.
            if (options.log)
                options.log(text);
            return unattendedAnswer(type);
        }
        const std::vector<Button> buttons = Buttons(type);
        std::string prompt = shown + "[";
        for (std::size_t i = 0; i < buttons.size(); ++i) {
            if (i)
                prompt += '/';
            prompt += buttons[i].name;
        }
        prompt += "] ";
        Write(options.out, prompt);
        char line[256];
        if (!std::fgets(line, sizeof line, options.in))
            return unattendedAnswer(type);
        std::size_t i = 0;
        while (line[i] == ' ' || line[i] == '\t')
            ++i;
        // tolower is defined only for unsigned char values and EOF, hence the cast for bytes above
        // 127.
        const char first = static_cast<char>(std::tolower(static_cast<unsigned char>(line[i])));
        // Enter alone confirms a box with a single button. With several it matches no initial and
        // falls to the unattended answer.
        if (buttons.size() == 1 && (first == '\n' || first == '\0'))
            return buttons.front().id;
        for (const Button& b : buttons)
            if (b.initial == first)
                return b.id;
        return unattendedAnswer(type);
    };
}

} // namespace ui
