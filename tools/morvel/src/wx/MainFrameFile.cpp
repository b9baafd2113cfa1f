// MainFrameFile.cpp -- the macro document's file keys (New, Open, Save), the window's caption, and
// the program's start with a file named on its command line; files dropped on the window.
#include <morvel/MainFrame.h>
#include <morvel/MorvelDoc.h>

#include <ui/DropFiles.h>
#include <ui/FileDialog.h>
#include <ui/MessageBox.h>

#include <wx/app.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

constexpr const char* kProgramTitle = "Vantorel Morvel";
constexpr const char* kFileTypes = "Morvel Files (*.mac)|*.mac;*.MAC|All Files (*.*)|*";
constexpr const char* kExtension = ".mac";

// A document title as a file name: the characters no file name takes become underscores.
std::string fileNameOf(std::string title)
{
    for (char& c : title)
        if (c == '/' || c == '\\' || c == ':' || c == '*' || c == '?' || c == '"' || c == '<' || c == '>' ||
            c == '|')
            c = '_';
    return title.empty() ? "Morvel" : title;
}

// "/Embedding", "-Automation", "/p": a path starts with '/' too, but goes on past a folder or names
// a file with an extension.
bool isSwitch(const std::string& word)
{
    if (word.empty() || word[0] == '-')
        return true;
    return word[0] == '/' && word.find_first_of("/.", 1) == std::string::npos;
}

} // namespace

void CMainFrame::showTitle()
{
    SetTitle(wxString::FromUTF8(m_doc->GetTitle() + " - " + kProgramTitle));
}

bool CMainFrame::OpenDocumentFile(const std::string& path)
{
    std::string error;
    if (!m_doc->OpenFile(path, error)) {
        AfxMessageBox(error.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return false;
    }
    showTitle();
    return true;
}

void CMainFrame::onFileNew()
{
    m_doc->OnNewDocument();
    showTitle();
}

void CMainFrame::onFileOpen()
{
    ui::FileDialog dialog(this, "Open", wxString(), wxString(), kFileTypes, wxFD_OPEN | wxFD_FILE_MUST_EXIST);
    if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty())
        return;
    OpenDocumentFile(dialog.GetPath().utf8_string());
}

void CMainFrame::onFileSave()
{
    std::filesystem::path path = m_doc->GetPathName();
    // Nothing the user does changes the document, so its file already holds what a save would
    // write; a file of another kind under that name is left as it is.
    std::error_code code;
    if (!path.empty() && !m_doc->IsModified() && std::filesystem::exists(path, code))
        return;
    if (path.empty()) {
        ui::FileDialog dialog(this, "Save As", wxString(),
                              wxString::FromUTF8(fileNameOf(m_doc->GetTitle()) + kExtension), kFileTypes,
                              wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
        if (dialog.ShowModal() != wxID_OK || dialog.GetPath().empty())
            return;
        path = dialog.GetPath().utf8_string();
        if (!path.has_extension())
            path += kExtension;
    }
    std::string error;
    if (!m_doc->SaveFile(path, error)) {
        AfxMessageBox(error.c_str(), MB_OK | MB_ICONEXCLAMATION);
        return;
    }
    showTitle();
}

namespace morvel {

CMainFrame* StartMainWindow(const std::vector<std::string>& arguments)
{
    auto* frame = new CMainFrame;
    // The shell's file: the first word that is no switch.
    for (const std::string& word : arguments) {
        if (isSwitch(word))
            continue;
        if (!frame->OpenDocumentFile(word)) {
            frame->Destroy();
            return nullptr;
        }
        break;
    }
    // A macro file dropped on the window opens as Open would open it; of several, the first.
    ui::acceptDroppedFiles(frame, [frame](const std::vector<std::string>& paths) {
        frame->Raise();
        frame->OpenDocumentFile(paths.front());
    });
    frame->Show();
    wxTheApp->SetTopWindow(frame);
    return frame;
}

} // namespace morvel
