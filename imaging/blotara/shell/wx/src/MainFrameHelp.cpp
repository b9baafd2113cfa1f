// MainFrameHelp.cpp -- the program's help book: Index, Using Help and F1 open it, and the Help
// buttons of the dialogs and panes open it at their own pages.
#include <shellwx/CMainFrame.h>

#include <ui/DialogTemplate.h>
#include <ui/HelpBook.h>
#include <ui/MessageBox.h>

#include <wx/window.h>

namespace {

constexpr const char* kHelpBookName = "blotara.htb";

} // namespace

void CMainFrame::bindHelpCommands()
{
    m_helpBookPath = ui::bookBesideProgram(kHelpBookName);
    // The menus' Index (and the toolbar's help button), Help and default help: the contents.
    for (int id : {57667, 57670, 57671})
        Bind(
            wxEVT_MENU, [this](wxCommandEvent&) { ShowHelp({}); }, ui::wxIdOf(id));
    // Context help: the next click picks a window, whose page (or its dialog's or pane's) opens.
    Bind(
        wxEVT_MENU,
        [this](wxCommandEvent&) {
            ui::beginContextHelp([this](wxWindow* picked) {
                if (picked)
                    ShowHelp(ui::findHelpTopic(picked));
            });
        },
        ui::wxIdOf(57669));
    // A Help button asks here with its window, whose page its dialog or pane named.
    Bind(wxEVT_HELP, [this](wxHelpEvent& event) {
        ShowHelp(ui::findHelpTopic(dynamic_cast<wxWindow*>(event.GetEventObject())));
    });
}

void CMainFrame::ShowHelp(const std::string& page)
{
    if (!ui::ensureHelpBook(m_help, this, m_helpBookPath))
        return;
    if (page.empty())
        m_help->DisplayContents();
    else
        m_help->DisplayTopic(page);
}
