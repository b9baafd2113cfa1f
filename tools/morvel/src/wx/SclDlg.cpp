// SclDlg.cpp -- the SCL line dialog and the placeholder dialog.
#include <morvel/CurrentMonitor.h>
#include <morvel/MorvelDoc.h>
#include <morvel/SclDlg.h>

#include <memory>

using namespace morvel;

namespace {

using K = ui::ControlKind;

// Two small windows built on CMorvelDlg: one takes a typed SCL line, checks it and sends it as a
// scan message through the document, the other only shows a fixed text with its buttons. Both hand
// a static template, the document and the closed callback to the base class, which does the rest
// of the window's work.
constexpr int kLine = 1136;
constexpr int kHelp = 1113;
constexpr MSGID kSclLine = 25;

const ui::DialogTemplate& sclTemplate()
{
    static const ui::DialogTemplate t{141,
                                      "SCL",
                                      216,
                                      50,
                                      {
                                          {K::Edit, kLine, "", 8, 8, 200, 12},
                                          {K::DefaultButton, IDOK, "OK", 8, 28, 50, 14},
                                          {K::Button, IDCANCEL, "Cancel", 83, 28, 50, 14},
                                          {K::Button, kHelp, "Help", 158, 28, 50, 14},
                                      }};
    return t;
}

const ui::DialogTemplate& underConstructionTemplate()
{
    static const ui::DialogTemplate t{152,
                                      "Shutter, Beam, Filter Controls",
                                      176,
                                      52,
                                      {
                                          {K::Static, -1, "Sorry, Under Construction !!!", 8, 10, 160, 9},
                                          {K::DefaultButton, IDOK, "OK", 30, 30, 50, 14},
                                          {K::Button, IDCANCEL, "Cancel", 96, 30, 50, 14},
                                      }};
    return t;
}

} // namespace

CSclDlg::CSclDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CMorvelDlg(sclTemplate(), doc, std::move(closed))
{ }

BOOL CSclDlg::OnInitDialog()
{
    CMorvelDlg::OnInitDialog();
    if (wxWindow* line = GetDlgItem(kLine))
        line->SetFocus();
    // By the MFC convention FALSE says the handler has placed the focus itself, so the cursor
    // stays in the line field.
    return FALSE;
}

void CSclDlg::OnOK()
{
    // Once closing has begun a further OK must do nothing, or the same line would be checked and
    // sent twice.
    if (IsClosing())
        return;
    const std::string line = GetDlgItemText(kLine);
    // The check yields a text only for a refused line, so the send in the other branch is reached
    // by accepted lines alone.
    if (auto refusal = CheckSclLine(line)) {
        AfxMessageBox(refusal->c_str());
    } else if (!m_doc->Commands().SendScanMsg(std::make_unique<SCAN_MSG>(kSclLine, line.c_str()))) {
        AfxMessageBox(kFailSending);
    }
    // Refused and unsent lines end here too: the window closes after the message box.
    CMorvelDlg::OnOK();
}

CUnderConstructionDlg::CUnderConstructionDlg(CMorvelDoc* doc, std::function<void()> closed)
    : CMorvelDlg(underConstructionTemplate(), doc, std::move(closed))
{ }
