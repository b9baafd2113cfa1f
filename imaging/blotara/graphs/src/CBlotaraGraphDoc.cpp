// CBlotaraGraphDoc.cpp -- the graph window's document: open with its read-only state, File Save,
// Save As with its open-file check and overwrite questions, and the save prompt.
#include "graphs/CBlotaraGraphDoc.h"

#include "graphs/GraphDocHost.h"
#include "graphs/GraphSeriesKinds.h"

#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <algorithm>
#include <filesystem>
#include <system_error>
#include <unistd.h>

IMPLEMENT_DYNCREATE(CBlotaraGraphDoc, C2DDataVect)

namespace {

namespace fs = std::filesystem;

bool exists(const std::string& path)
{
    std::error_code error;
    return fs::exists(path, error);
}

int ask(const std::string& text)
{
    return AfxMessageBox(text.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION);
}

constexpr const char* kOverwrite = "Do you want to overwrite existing files?";

} // namespace

// A file the user may not write counts as read-only, as for gel files.
bool CBlotaraGraphDoc::bIsReadOnlyFile(const std::string& path)
{
    return exists(path) && ::access(path.c_str(), W_OK) != 0;
}

std::string CBlotaraGraphDoc::CompletedSavePath(const std::string& answer)
{
    fs::path path(answer);
    if (!path.has_parent_path())
        path = fs::path(blotara::graphDocHost().dialogFolder()) / path;
    if (!path.has_extension())
        path += ".gph";
    return path.string();
}

CBlotaraGraphDoc::CBlotaraGraphDoc()
{
    blotara::registerGraphSeriesKinds();
}

BOOL CBlotaraGraphDoc::OnNewDocument()
{
    CDocument::OnNewDocument();
    // Data the program just made is unsaved until its first save.
    SetModifiedFlag(1);
    return 1;
}

BOOL CBlotaraGraphDoc::OnOpenDocument(const char* path)
{
    if (blotara::graphDocHost().inMessageBox())
        return 0;
    ui::CWaitCursor wait;
    if (!C2DDataVect::OnOpenDocument(path))
        return 0;
    m_bReadOnly = bIsReadOnlyFile(path) ? 1 : 0;
    return 1;
}

BOOL CBlotaraGraphDoc::OnSaveDocument(const char* path)
{
    return C2DDataVect::OnSaveDocument(path) ? 1 : 0;
}

void CBlotaraGraphDoc::OnCloseDocument()
{
    ui::CWaitCursor wait;
    blotara::graphDocHost().releasePanes(this);
}

BOOL CBlotaraGraphDoc::DoFileSave()
{
    const std::string& path = GetPathName();
    if (path.empty() || bIsReadOnlyFile(path))
        return DoSave(nullptr);
    return DoSave(path.c_str());
}

BOOL CBlotaraGraphDoc::DoSave(const char* name, BOOL replace)
{
    if (!name || !*name)
        return DoSaveAs();
    // Kept before the save: SetPathName may be handed the document's own path.
    const std::string target = name;
    {
        ui::CWaitCursor wait;
        if (!OnSaveDocument(target.c_str()))
            return 0;
    }
    if (replace)
        SetPathName(target.c_str());
    return 1;
}

BOOL CBlotaraGraphDoc::saveAs(bool command)
{
    blotara::GraphDocHost& host = blotara::graphDocHost();
    const std::string old = GetPathName();
    const std::optional<std::string> answer = host.askSaveAsPath();
    if (!answer || answer->empty())
        return 0;
    const std::string target = CompletedSavePath(*answer);

    const std::vector<std::string> open = host.otherOpenGraphPaths();
    if (std::find(open.begin(), open.end(), target) != open.end()) {
        AfxMessageBox("We do not allow you to save as to a currently open file!", MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (target == old) {
        if (ask(kOverwrite) != IDYES)
            return 0;
        OnFileSave();
        return 1;
    }
    if (exists(target) && ask(kOverwrite) != IDYES)
        return 0;
    // The document writes a temporary file and renames it over the target, so no copy of the old
    // file is made first; a target the user may not write is refused before anything is written.
    if (bIsReadOnlyFile(target)) {
        const std::string text =
            command ? "Save failed.  Please make sure " + target + " is not Read-Only"
                    : std::string("Unable to copy files.  Check to see if you have enough disk "
                                  "space and that the file you are writing to is not "
                                  "currently open.");
        AfxMessageBox(text.c_str(), command ? MB_OK : MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    if (!DoSave(target.c_str(), 1)) {
        AfxMessageBox(("Unable to save graph as " + target).c_str());
        return 0;
    }
    return 1;
}

void CBlotaraGraphDoc::OnFileClose()
{
    blotara::graphDocHost().closeActiveFrame();
}

BOOL CBlotaraGraphDoc::SaveModified()
{
    if (!IsModified())
        return 1;
    blotara::GraphDocHost& host = blotara::graphDocHost();
    host.activateDocumentFrame(this);
    const std::string& path = GetPathName();
    const std::string question =
        path.empty() ? std::string("Save Changes to the Untitled Graph?")
                     : "Save Changes to the " + host.appName() + " document \"" + path + "\"?";
    switch (ask(question)) {
    case IDYES:
        host.closeGoesOn(false);
        if (!DoFileSave()) {
            host.closeAbandoned();
            return 0;
        }
        return 1;
    case IDNO:
        host.closeGoesOn(true);
        SetModifiedFlag(0);
        return 1;
    default:
        host.closeAbandoned();
        return 0;
    }
}
