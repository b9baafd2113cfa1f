// ConsoleMessageBoxTest.cpp -- boxes asked on a terminal, and answered at once when nobody can be.
#include <ui/ConsoleMessageBox.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

// Checks message boxes on a console, with two temporary files standing for the terminal's input
// and output. The handler is given a test of whether anyone can answer, a log function and the two
// streams. With nobody there it prints and logs the text and returns a fixed answer; otherwise it
// prompts and reads one.
struct Console {
    std::FILE* in = std::tmpfile();
    std::FILE* out = std::tmpfile();
    ~Console()
    {
        std::fclose(in);
        std::fclose(out);
    }
    void type(const std::string& text)
    {
        std::fputs(text.c_str(), in);
        // Back to the start, so that the handler reads what was just written; C also requires
        // repositioning between writing and reading a stream.
        std::rewind(in);
    }
    std::string shown()
    {
        std::rewind(out);
        std::string text;
        int c;
        while ((c = std::fgetc(out)) != EOF)
            text += static_cast<char>(c);
        return text;
    }
};

TEST(ConsoleMessageBoxTest, UnattendedBoxesArePrintedLoggedAndAnsweredAtOnce)
{
    Console console;
    std::vector<std::string> logged;
    auto handler = ui::consoleMessageBoxHandler(
        {[] { return false; }, [&](std::string_view t) { logged.emplace_back(t); }, console.in, console.out});
    // Unattended, a question gets its declining answer: No here, Cancel below.
    EXPECT_EQ(handler("Continue?", MB_YESNO), IDNO);
    EXPECT_EQ(handler("Note\r\n", MB_OK), IDOK);
    EXPECT_EQ(handler("Again?", MB_RETRYCANCEL), IDCANCEL);
    // A line end is added only where the text has none: "Note\r\n" stays as it is.
    EXPECT_EQ(console.shown(), "Continue?\nNote\r\nAgain?\n");
    EXPECT_EQ(logged, (std::vector<std::string>{"Continue?", "Note\r\n", "Again?"}));
}

TEST(ConsoleMessageBoxTest, AnInteractiveBoxReadsTheAnswer)
{
    struct Case {
        const char* typed;
        unsigned type;
        int answer;
    };
    // A letter or a whole word will do, in either case; an unknown word and the end of input both
    // count as No.
    const Case cases[] = {
        {"y\n", MB_YESNO, IDYES}, {"No\n", MB_YESNO, IDNO}, {"maybe\n", MB_YESNO, IDNO},
        {"", MB_YESNO, IDNO},     {"\n", MB_OK, IDOK},      {"r\n", MB_ABORTRETRYIGNORE, IDRETRY},
    };
    for (const Case& c : cases) {
        Console console;
        console.type(c.typed);
        bool logged = false;
        auto handler = ui::consoleMessageBoxHandler(
            {[] { return true; }, [&](std::string_view) { logged = true; }, console.in, console.out});
        EXPECT_EQ(handler("Go on?", c.type), c.answer) << c.typed;
        EXPECT_FALSE(logged);
    }
    Console console;
    console.type("n\n");
    auto handler = ui::consoleMessageBoxHandler({[] { return true; }, {}, console.in, console.out});
    handler("Go on?", MB_YESNO);
    EXPECT_EQ(console.shown(), "Go on?\n[Yes/No] ");
}

} // namespace
