// SettingsControls.cpp -- the buttons and fields of a dialog's named settings wired to its settings box.
#include <ledgrid/SettingsControls.h>

#include <ui/Dialog.h>
#include <ui/DialogTemplate.h>

#include <wx/window.h>

namespace ledgrid {

void BindSettingsControls(wxWindow* dialog, CSettingsComboBox& settings, SettingsControls controls)
{
    // A template dialog keeps what it bound at its first opening; binding again at a reopening would
    // add another handler for every control at every opening.
    if (ui::isReinitialisingDialog(dialog))
        return;
    CSettingsComboBox* box = &settings;
    std::function<void()> saveAs = std::move(controls.onSaveAs);
    if (!saveAs)
        saveAs = [box] { box->SaveSettings(); };
    dialog->Bind(
        wxEVT_BUTTON, [saveAs = std::move(saveAs)](wxCommandEvent&) { saveAs(); },
        ui::wxIdOf(controls.saveAs));
    dialog->Bind(
        wxEVT_BUTTON, [box](wxCommandEvent&) { box->SetAsDefault(); }, ui::wxIdOf(controls.setDefault));
    dialog->Bind(
        wxEVT_BUTTON, [box](wxCommandEvent&) { box->DeleteSetting(); }, ui::wxIdOf(controls.remove));
    for (int id : controls.edits)
        dialog->Bind(
            wxEVT_TEXT, [box](wxCommandEvent&) { box->SetModified(); }, ui::wxIdOf(id));
    for (int id : controls.checks)
        dialog->Bind(
            wxEVT_CHECKBOX, [box](wxCommandEvent&) { box->SetModified(); }, ui::wxIdOf(id));
}

} // namespace ledgrid
