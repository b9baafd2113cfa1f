// OpenWindowRecords.cpp -- the walk over the main window's open image and graph windows.
#include <shellwx/OpenWindowRecords.h>

#include <shellwx/CBlotaraImageMDI.h>
#include <shellwx/CMainFrame.h>
#include <chromewx/FramePreferences.h>

namespace blotara {

// Collects preference records in the order of the client window's children, taking an image
// frame's from its member and another frame's through FramePreferences. The pointers are borrowed,
// not owned by the list.
std::vector<CPreferences*> openWindowRecords(CMainFrame& frame)
{
    std::vector<CPreferences*> records;
    wxWindow* client = frame.GetClientWindow();
    if (client == nullptr)
        return records;
    for (wxWindow* child : client->GetChildren()) {
        CPreferences* record = nullptr;
        if (auto* image = dynamic_cast<CBlotaraImageMDI*>(child))
            record = image->m_pPreferences.get();
        else if (auto* own = dynamic_cast<FramePreferences*>(child))
            record = own->OwnPreferences();
        // Windows without a record are left out, so the list holds no null.
        if (record != nullptr)
            records.push_back(record);
    }
    return records;
}

} // namespace blotara
