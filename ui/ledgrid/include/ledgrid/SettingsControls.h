// SettingsControls.h -- the buttons and fields of a dialog's named settings wired to its settings box.
#pragma once

#include <ledgrid/SettingsComboBox.h>

#include <functional>
#include <span>

class wxWindow;

namespace ledgrid {

/// The control IDs of a dialog's "Default Settings" group and the fields whose changes the
/// settings box follows.
struct SettingsControls {
    int saveAs;
    int setDefault;
    int remove;
    std::span<const int> edits;
    std::span<const int> checks = {};
    /// What Save As does; the box's own SaveSettings when empty (a dialog that checks its fields
    /// before storing them gives its own).
    std::function<void()> onSaveAs = {};
};

/// Save As, Save as Default and Remove act on `settings`, and a changed edit or check box marks
/// the values modified. `settings` must live as long as `dialog`'s handlers can run.
void BindSettingsControls(wxWindow* dialog, CSettingsComboBox& settings, SettingsControls controls);

} // namespace ledgrid
