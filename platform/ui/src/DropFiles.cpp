// DropFiles.cpp -- files dropped on a window, handed over as paths.
#include <ui/DropFiles.h>

#include <wx/event.h>
#include <wx/window.h>

#include <utility>

namespace ui {

// The bound handler keeps the callback for as long as the binding lives. Paths are passed as
// UTF-8, all files of one drop in one call; an empty drop or an empty callback does nothing.
void acceptDroppedFiles(wxWindow* window, std::function<void(const std::vector<std::string>& paths)> dropped)
{
    if (window == nullptr)
        return;
    window->DragAcceptFiles(true);
    window->Bind(wxEVT_DROP_FILES, [dropped = std::move(dropped)](wxDropFilesEvent& event) {
        std::vector<std::string> paths;
        for (int i = 0; i < event.GetNumberOfFiles(); ++i)
            paths.push_back(event.GetFiles()[i].utf8_string());
        if (!paths.empty() && dropped)
            dropped(paths);
    });
}

} // namespace ui
