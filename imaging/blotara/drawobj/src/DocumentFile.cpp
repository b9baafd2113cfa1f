// DocumentFile.cpp -- opening, saving and closing the object documents and managers.
#include "drawobj/DocumentFile.h"

#include <fstream>

namespace drawobj {

// Keeps a document's path, modified flag and views in step on open, save and close. openDocument
// drops the old contents once the path has proved readable, so a failed open leaves the document
// unchanged.
BOOL openDocument(CDocument& document, const char* path)
{
    if (!path || !*path || !std::ifstream(path, std::ios::binary).is_open())
        return 0;
    document.DeleteContents();
    document.SetModifiedFlag(0);
    document.SetPathName(path);
    return 1;
}

BOOL saveDocument(CDocument& document, const char* path)
{
    if (!path || !*path)
        return 0;
    document.SetPathName(path);
    document.SetModifiedFlag(0);
    return 1;
}

void closeDocument(CDocument& document)
{
    // A copy of the list, so RemoveView cannot change what the loop walks.
    const auto views = document.GetViews();
    for (ui::DocumentView* view : views)
        document.RemoveView(view);
    document.DeleteContents();
}

} // namespace drawobj
