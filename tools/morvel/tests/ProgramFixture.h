// ProgramFixture.h -- window tests of the program as its start-up makes it: the main window
// connected to the fake scan controller and ready, driven through its menus with real keys.
#pragma once

#include "MainFrameFixture.h"

#include <morvel/MainFrame.h>

#include <ui/DialogTemplate.h>
#include <ui/HelpBook.h>

#include <wx/html/helpctrl.h>

#include <vector>

namespace morveltest {

class Program : public MainFrame {
protected:
    void SetUp() override
    {
        MainFrame::SetUp();
        ui::CHelpBook::SetRequestObserver([this](const ui::HelpRequest& r) { requests.push_back(r); });
    }
    void TearDown() override
    {
        ui::CHelpBook::SetRequestObserver({});
        MainFrame::TearDown();
    }

    /// The main window as the program starts it, connected to the fake and ready.
    CMainFrame* start()
    {
        CMainFrame* frame = morvel::StartMainWindow();
        frame->SetSize(wxSize(1240, 640));
        EXPECT_TRUE(pumpUntil([frame] { return frame->IsConnected(); }));
        HOST_STATUS idle = idleHost();
        EXPECT_TRUE(pelix.status().UpdateHost(&idle));
        pelix.status().InformNewHostStatus();
        EXPECT_TRUE(pumpUntil([frame] { return frame->IsReady() && ScanState(frame->HostCopy()) == 61; }));
        frame->Raise();
        pump();
        return frame;
    }

    /// Opens a menu with Alt and its mnemonic and picks the item by its mnemonic.
    void menu(CMainFrame* frame, int menuKey, int itemKey)
    {
        frame->Raise();
        frame->SetFocus();
        pump();
        key(menuKey, wxMOD_ALT);
        pump();
        key(itemKey);
        pump();
    }

    /// A real click in the middle of a dialog's control.
    void press(wxWindow* dialog, int id)
    {
        wxWindow* control = dialog->FindWindow(ui::wxIdOf(id));
        ASSERT_NE(control, nullptr) << id;
        const wxSize size = control->GetClientSize();
        click(control, wxPoint(size.x / 2, size.y / 2));
        pump();
    }

    wxFrame* helpWindow(CMainFrame* frame)
    {
        return frame->HelpBook() ? frame->HelpBook()->GetController()->GetFrame() : nullptr;
    }

    std::vector<ui::HelpRequest> requests;
};

} // namespace morveltest
