// DropFiles.h -- files dropped on a window from the desktop's file manager.
#pragma once

#include <functional>
#include <string>
#include <vector>

class wxWindow;

namespace ui {

/// `window` takes files dropped on it (the window API's DragAcceptFiles): each drop hands the
/// dropped files' paths to `dropped`, in the order of the drop. A drop of nothing calls nothing.
void acceptDroppedFiles(wxWindow* window, std::function<void(const std::vector<std::string>& paths)> dropped);

} // namespace ui
