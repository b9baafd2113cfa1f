// CBlotaraHistogramDoc.cpp -- the histogram window's document: its save through the save dialog
// and its save prompt.
#include "graphs/CBlotaraHistogramDoc.h"

#include "graphs/GraphDocHost.h"

#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

IMPLEMENT_DYNCREATE(CBlotaraHistogramDoc, CBlotaraGraphDoc)

BOOL CBlotaraHistogramDoc::OnOpenDocument(const char* path)
{
    ui::CWaitCursor wait;
    return CBlotaraGraphDoc::OnOpenDocument(path);
}

void CBlotaraHistogramDoc::OnCloseDocument()
{
    ui::CWaitCursor wait;
    CBlotaraGraphDoc::OnCloseDocument();
}

BOOL CBlotaraHistogramDoc::DoSave(const char* name, BOOL replace)
{
    std::string target = name ? name : "";
    if (target.empty()) {
        const std::optional<std::string> answer = blotara::graphDocHost().askHistogramSavePath();
        if (!answer || answer->empty())
            return 0;
        target = CompletedSavePath(*answer);
    }
    // The rename of a finished save would replace a file the user may not write all the same.
    if (bIsReadOnlyFile(target)) {
        AfxMessageBox(("Save failed.  Please make sure " + target + " is not Read-Only").c_str(), MB_OK);
        return 0;
    }
    {
        ui::CWaitCursor wait;
        if (!OnSaveDocument(target.c_str()))
            return 0;
    }
    if (replace)
        SetPathName(target.c_str());
    return 1;
}

BOOL CBlotaraHistogramDoc::SaveModified()
{
    if (!IsModified())
        return 1;
    blotara::GraphDocHost& host = blotara::graphDocHost();
    host.activateDocumentFrame(this);
    // Built whole, however long the program's name and the title are.
    const std::string question =
        "Save Changes to the " + host.appName() + " document \"" + GetTitle() + "\"?";
    switch (AfxMessageBox(question.c_str(), MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDYES:
        host.closeGoesOn(false);
        return DoFileSave() ? 1 : 0;
    case IDNO:
        return 1;
    default:
        return 0;
    }
}
