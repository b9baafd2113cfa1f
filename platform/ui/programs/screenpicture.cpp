// screenpicture.cpp -- writes what the X screen shows as a PNG file, for pictures of the running
// programs (the window tests take theirs the same way).
#include <ui/ScreenPicture.h>

#include <wx/image.h>
#include <wx/init.h>

#include <cstdlib>
#include <cstring>
#include <iostream>
#include <string>

// Checks the arguments, starts the toolkit without an event loop, takes the asked part of the
// screen as an image and saves it as PNG. Status 2 means the arguments were refused, 1 that the
// toolkit, the picture or the file failed, and 0 success or printed help.
int main(int argc, char** argv)
{
    if (argc != 2 && argc != 6) {
        std::cerr << "Usage: screenpicture OUT.png [X Y WIDTH HEIGHT]\n"
                     "  Writes the screen of $DISPLAY, or the given part of it, to OUT.png.\n";
        return 2;
    }
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << "Usage: screenpicture OUT.png [X Y WIDTH HEIGHT]\n";
        return 0;
    }
    wxRect rect(0, 0, 1 << 15, 1 << 15);
    if (argc == 6) {
        int values[4];
        for (int i = 0; i < 4; ++i) {
            char* end = nullptr;
            const long value = std::strtol(argv[2 + i], &end, 10);
            // An empty argument leaves end at its start and "12x" leaves it on the x, so both are
            // refused. The bounds also refuse what strtol clamps on overflow and keep the later
            // cast to int exact.
            if (end == argv[2 + i] || *end != '\0' || value < -(1 << 15) || value > (1 << 15)) {
                std::cerr << "screenpicture: not a number of pixels: " << argv[2 + i] << "\n";
                return 2;
            }
            values[i] = int(value);
        }
        rect = wxRect(values[0], values[1], values[2], values[3]);
    }
    wxInitializer toolkit;
    if (!toolkit.IsOk()) {
        std::cerr << "screenpicture: the toolkit did not start\n";
        return 1;
    }
    // The toolkit's handler list takes ownership of the handler, and SaveFile below can write PNG
    // only once it is registered.
    wxImage::AddHandler(new wxPNGHandler);
    const wxImage picture = ui::screenPicture(rect);
    if (!picture.IsOk()) {
        std::cerr << "screenpicture: no display, or nothing of the part lies on the screen\n";
        return 1;
    }
    if (!picture.SaveFile(wxString::FromUTF8(argv[1]), wxBITMAP_TYPE_PNG)) {
        std::cerr << "screenpicture: could not write " << argv[1] << "\n";
        return 1;
    }
    return 0;
}
