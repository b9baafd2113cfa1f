// MainFrameHelp.cpp -- the Help menu: the help book, which the dialogs' Help buttons open at their
// pages too, and the About box.
#include <morvel/MainFrame.h>
#include <morvel/MorvelDlg.h>
#include <morvel/MorvelHelp.h>

#include <ui/DialogTemplate.h>
#include <ui/HelpBook.h>
#include <ui/MessageBox.h>

#include <wx/weakref.h>

#include <cstdio>

namespace {

// Supplies the About box and opens the help book, at its contents or at a dialog's page.
// BeginContextHelp lets the user pick a window, finds the dialog it belongs to and hands that
// dialog's context number to ShowHelp, where 0 stands for the contents.
constexpr const char* kProgram = "Morvel";
constexpr const char* kVersion = "3.1";
constexpr const char* kBuild = "(Build 3.1.0206.1300)";

// Built on the first call and kept for the life of the program, so the returned reference stays
// valid. The two static texts are empty because OnInitDialog fills them.
const ui::DialogTemplate& aboutTemplate()
{
    using K = ui::ControlKind;
    static const ui::DialogTemplate t{100,
                                      "About Morvel",
                                      200,
                                      56,
                                      {
                                          {K::Static, CAboutDlg::kNameId, "", 10, 10, 130, 10},
                                          {K::Static, CAboutDlg::kBuildId, "", 10, 24, 130, 10},
                                          {K::DefaultButton, IDOK, "OK", 148, 8, 44, 14},
                                      }};
    return t;
}

} // namespace

CAboutDlg::CAboutDlg(wxWindow* parent) : CDialog(aboutTemplate(), parent) { }

BOOL CAboutDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    char name[64];
    std::snprintf(name, sizeof name, "Corvex %s %s", kProgram, kVersion);
    SetDlgItemText(kNameId, name);
    SetDlgItemText(kBuildId, kBuild);
    return TRUE;
}

void CMainFrame::ShowHelp(int context)
{
    // Without a usable book there is nothing to display, so the call ends here.
    if (!ui::ensureHelpBook(m_help, this, morvel::HelpBookPath()))
        return;
    if (context == 0)
        m_help->DisplayContents();
    else
        m_help->DisplayTopic(morvel::HelpPageOf(context));
}

void CMainFrame::BeginContextHelp()
{
    // The pick comes later, when the frame may already be gone; the weak reference then turns null
    // and the callback does nothing.
    wxWeakRef<CMainFrame> self(this);
    ui::beginContextHelp([self](wxWindow* picked) {
        if (picked == nullptr || !self)
            return;
        // A window inside a dialog has the dialog's page where the book has one.
        for (wxWindow* w = picked; w != nullptr; w = w->GetParent())
            if (const auto* dialog = dynamic_cast<const CMorvelDlg*>(w)) {
                const int context = dialog->HelpContext();
                if (context != 0 && !morvel::HelpPageOf(context).empty()) {
                    self->ShowHelp(context);
                    return;
                }
                // Only the nearest enclosing dialog counts. If it has no page of its own, the
                // search stops and the contents are shown.
                break;
            }
        self->ShowHelp(0);
    });
}
