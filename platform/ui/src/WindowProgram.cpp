// WindowProgram.cpp -- the display check and the toolkit's run for every window program.
#include <ui/WindowProgram.h>

#include <ui/Commands.h>
#include <ui/MessageBox.h>

#include <wx/app.h>
#include <wx/init.h>

#include <X11/Xlib.h>

#include <cstdio>
#include <cstdlib>
#include <string>

namespace ui {

bool displayReachable()
{
    const char* name = std::getenv("DISPLAY");
    if (!name || !*name)
        return false;
    // The toolkit, started without a display, prints several lines and may stop the program with
    // a trap; one connection of our own answers the question quietly first.
    Display* display = XOpenDisplay(name);
    if (!display)
        return false;
    XCloseDisplay(display);
    return true;
}

bool requireDisplay(std::string_view program)
{
    if (displayReachable())
        return true;
    const std::string line =
        std::string(program) + ": needs a display: set DISPLAY or run it under xvfb-run\n";
    std::fputs(line.c_str(), stderr);
    return false;
}

int runWindowProgram(std::string_view program, std::unique_ptr<wxApp> app, int argc, char** argv)
{
    if (!requireDisplay(program))
        return 1;
    installWxMessageBoxes();
    wxApp::SetInstance(app.release()); // the toolkit owns and deletes it
    const int status = wxEntry(argc, argv);
    // Boxes asked for after the toolkit has gone (destructors of static objects) print again.
    setMessageBoxHandler({});
    // The toolkit answers -1 when the application refused to start; that is a failure, status 1.
    return status < 0 ? 1 : status;
}

} // namespace ui
