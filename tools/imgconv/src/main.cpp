// main.cpp -- imgconv: the conversion dialog, and the program ends when it closes.
#include <os/RegularFile.h>
#include <imgconv/ConvertDialog.h>

#include <ui/WaitCursor.h>
#include <ui/WindowProgram.h>

#include <wx/app.h>

#include <cstring>
#include <iostream>
#include <memory>

namespace {

// Set once the dialog has been shown: the program's success, whatever the toolkit's status says.
bool dialogShown = false;

class ImgconvApp : public wxApp {
public:
    bool OnInit() override
    {
        ui::useToolkitWaitCursor();
        CConvertDialog dialog;
        dialog.DoModal();
        dialogShown = true;
        return false; // nothing more to run: the program ends with the dialog
    }
};

// The program itself; main checks what it wrote on standard output.
int runProgram(int argc, char** argv)
{
    static const char* const kUsage =
        "Usage: imgconv\n"
        "  Shows the RAW -> GEL dialog: choose a .raw (or .dat) file and Convert; the six\n"
        "  images sep1.gel to sep4.gel, unsep0.gel and unsep1.gel go into its folder.\n"
        "  Exit status 0 when the dialog closes, 1 without a display, 2 for an argument.\n";
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << kUsage;
        return 0;
    }
    if (argc > 1) {
        // The file is chosen in the dialog; an argument would be silently lost.
        std::cerr << "imgconv: takes no arguments: " << argv[1] << "\n" << kUsage;
        return 2;
    }
    if (!ui::requireDisplay("imgconv"))
        return 1;
    // The application ends by refusing to go on once its dialog has closed: that is success. A
    // toolkit that did not start has said so, and its status stands.
    char* wxArgv[] = {argv[0], nullptr};
    const int status = ui::runWindowProgram("imgconv", std::make_unique<ImgconvApp>(), 1, wxArgv);
    return dialogShown ? 0 : status;
}

} // namespace

int main(int argc, char** argv)
{
    return os::endProgram("imgconv", runProgram(argc, argv));
}
