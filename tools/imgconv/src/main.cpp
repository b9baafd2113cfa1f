// main.cpp -- imgconv: the conversion dialog, and the program ends when it closes.
#include <imgconv/ConvertDialog.h>

#include <ui/Commands.h>
#include <ui/WaitCursor.h>

#include <wx/app.h>
#include <wx/init.h>

#include <cstring>
#include <iostream>

namespace {

class ImgconvApp : public wxApp {
public:
    bool OnInit() override
    {
        ui::useToolkitWaitCursor();
        ui::installWxMessageBoxes();
        CConvertDialog dialog;
        dialog.DoModal();
        return false; // nothing more to run: the program ends with the dialog
    }
};

} // namespace

int main(int argc, char** argv)
{
    if (argc == 2 && std::strcmp(argv[1], "--help") == 0) {
        std::cout << "Usage: imgconv\n"
                     "  Shows the RAW -> GEL dialog: choose a .raw (or .dat) file and Convert; the six\n"
                     "  images sep1.gel to sep4.gel, unsep0.gel and unsep1.gel go into its folder.\n";
        return 0;
    }
    wxApp::SetInstance(new ImgconvApp); // the toolkit owns and deletes it
    int wxArgc = 1;
    char* wxArgv[] = {argv[0], nullptr};
    return wxEntry(wxArgc, wxArgv);
}
