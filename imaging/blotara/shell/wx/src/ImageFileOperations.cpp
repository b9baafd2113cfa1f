// ImageFileOperations.cpp -- the application's operations that remove image files: File Delete
// and undoing a fluorochrome separation.
#include <shellwx/CBlotaraApp.h>
#include <shellwx/CDeleteDlg.h>
#include <shellwx/CMainFrame.h>

#include <core/File.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <imag/DataSet.h>
#include <os/Numbers.h>
#include <shell/CBlotaraImageDoc.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <wx/app.h>

#include <filesystem>
#include <system_error>

namespace {

// A data set goes with every file of its channel folder: a channel image open as a gel of its
// own is an open file of the data set too.
bool channelFolderFileOpen(const CBlotaraApp& app, const std::string& dataSet)
{
    char folder[DS_MAX_PATH] = {};
    if (getDSDIRFullPath(dataSet.c_str(), folder) <= 0)
        return false;
    std::error_code error;
    for (std::filesystem::directory_iterator it(folder, error), end; !error && it != end; it.increment(error))
        if (app.FindOpenDocument(it->path().string().c_str(), FALSE) != nullptr)
            return true;
    return false;
}

} // namespace

void CBlotaraApp::OpenFile(const std::string& path)
{
    OpenDocumentFile(path.c_str());
}

void CBlotaraApp::OnFileDelete()
{
    ui::CWaitCursor wait;
    m_fileFilter =
        std::string("ZQ Files(*.ds;*.gel)|*.ds;*.gel|Data Set Files (*.ds)|*.ds|Gel Files (*.gel)|*.gel|"
                    "TIFF Files (*.tif)|*.tif|") +
        "Form Files (*.frm)| *.frm|Analysis Files (*.exp)| *.exp|Size Files (*.siz)| *.siz|Amount "
        "Files (*.mas)| *.mas|" +
        "Graph Files (*.gph)| *.gph|Excel Files (*.xls)| *.gph|Text Files (*.txt)| *.txt|CSV Files "
        "(*.csv)| *.csv|All Files (*.*)|*.*||";
    CDeleteDlg dialog(1, m_defaultExt.c_str(), nullptr, 0, "Data Set Files (*.ds)|*.ds||", nullptr);
    if (dialog.DoModal() != IDOK)
        return;
    // The whole path: a path cut to a fixed length could name another file.
    const std::string path = dialog.GetPathName();
    if (path.empty())
        return;
    if (CBlotaraImageDoc::IsDataSetReadOnly(path) &&
        DoMessageBox(
            "At least one of the DataSet files is marked an Read Only!\nDo you want to delete it anyway?",
            MB_YESNO | MB_ICONQUESTION, 0) != IDYES)
        return;
    if (DoMessageBox(os::format("DELETE FILE\n%s AND ALL ASSOCIATED FILES?", path.c_str()).c_str(),
                     MB_YESNO | MB_ICONEXCLAMATION, 0) != IDYES)
        return;
    const bool dataSet = IsZQDSFile(path.c_str()) == 1;
    if (FindOpenDocument(path.c_str(), FALSE) != nullptr || (dataSet && channelFolderFileOpen(*this, path))) {
        DoMessageBox("You can not delete an open file!", MB_ICONEXCLAMATION, 0);
        return;
    }
    int result = 0;
    if (dataSet) {
        result = DeleteDSFile(path.c_str());
    } else {
        std::error_code error;
        result = std::filesystem::remove(path, error) ? 1 : 0;
    }
    if (result != 1)
        DoMessageBox("Unable to delete file(s).\n Please make sure the file(s) are not in use.",
                     MB_ICONEXCLAMATION, 0);
}

BOOL CBlotaraApp::UndoFluorochromeSeparation()
{
    ui::CWaitCursor wait;
    if (DoMessageBox("Are you sure you want to undo fluorochrome separation?", MB_YESNO | MB_ICONQUESTION,
                     0) != IDYES)
        return FALSE;
    CMDIChildWnd* frame = m_mainFrame ? m_mainFrame->MDIGetActive() : nullptr;
    auto* doc = frame ? dynamic_cast<CBlotaraImageDoc*>(frame->GetActiveDocument()) : nullptr;
    if (doc == nullptr)
        return FALSE;
    const std::string path = doc->GetPathName();
    char first[DS_MAX_PATH] = {};
    char second[DS_MAX_PATH] = {};
    getUnSepChannelFullName(path.c_str(), 1, first);
    getUnSepChannelFullName(path.c_str(), 2, second);
    if (!IsFileExist(first) || !IsFileExist(second)) {
        DoMessageBox("Unseparated files do not exist!\nYou can not undo separation", MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
    if (doc->GetDOMgrDoc() == nullptr)
        return FALSE;
    // Unsaved objects are offered for saving first; Cancel keeps everything as it is.
    if (!doc->SaveModified())
        return FALSE;
    doc->SetObjectsModified(false);
    doc->SetModifiedFlag(FALSE);
    frame->Close(true);
    // The frame and with it the document go at once, so that the data set opens afresh below.
    if (wxTheApp)
        wxTheApp->ProcessIdle();
    if (setSepChannelCount(path.c_str(), 0) == -1) {
        DoMessageBox(
            "Unable to write to file - unable to complete Fluorochrome Separation - Check File Permissions.",
            MB_ICONEXCLAMATION, 0);
        return FALSE;
    }
    for (int channel = 1; channel <= 4; ++channel) {
        char name[DS_MAX_PATH] = {};
        getSepChannelFullName(path.c_str(), channel, name);
        if (IsFileExist(name)) {
            std::error_code error;
            std::filesystem::remove(name, error);
        }
    }
    OpenDocumentFile(path.c_str());
    return TRUE;
}
