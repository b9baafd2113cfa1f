// MorvelApp.cpp -- the program: one main window watching the scan controller.
#include <morvel/MainFrame.h>

#include <wx/app.h>

namespace {

class CMorvelApp : public wxApp {
public:
    bool OnInit() override
    {
        // "/Embedding" and "/Automation" start the program as usual: there is no container to
        // embed it in. Other arguments are not ours to refuse.
        auto* frame = new CMainFrame;
        frame->Show();
        SetTopWindow(frame);
        return true;
    }
};

} // namespace

wxIMPLEMENT_APP(CMorvelApp);
