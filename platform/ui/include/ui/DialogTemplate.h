// DialogTemplate.h -- dialogs and form views described as tables of controls in dialog units,
// built into wx windows whose IDs are the table's control IDs.
#pragma once

#include <functional>
#include <vector>

#include <wx/window.h>

inline constexpr int IDC_STATIC = -1;

namespace ui {

/// The window name of a template's black frame: it surrounds other controls on purpose.
inline constexpr const char* kFrameName = "frame";

enum class ControlKind {
    Button,
    DefaultButton,
    Static, // left-aligned text
    StaticRight, // right-aligned text
    StaticSunken, // right-aligned text in a sunken frame
    Edit,
    Placeholder, // an empty child whose rectangle a composite control (a table) takes over
    BlackFrame, // a rectangle outlined in black
    CheckBox,
    RadioFirst, // the first option button of a group
    Radio, // a further option button of the group the last RadioFirst opened
    GroupBox, // a labelled frame around other controls
    DropList, // a drop-down list to choose from, in the order filled
    SpinButton, // up and down arrows beside a number field; the dialog reads their clicks
    ListBox, // a list of items, one selected at a time
};

struct ControlTemplate {
    ControlKind kind;
    int id; // -1 for a static without an ID
    const char* text;
    int x, y, cx, cy; // dialog units
    bool disabled = false;
};

struct DialogTemplate {
    int id;
    const char* title;
    int cx, cy; // client size, dialog units
    std::vector<ControlTemplate> controls;
};

/// Template control IDs are 16 bits unsigned; the toolkit takes window IDs below 32767 only.
inline constexpr int kFirstHighTemplateId = 32767;
inline constexpr int kLastTemplateId = 65535;

/// The wx ID of a template control ID: IDOK and IDCANCEL become wxID_OK and wxID_CANCEL (so the
/// toolkit's Enter and Escape handling finds them), -1 an automatic ID, IDs from 32767 to 65535
/// one reserved automatic ID each (the same for the whole process), others stay as they are.
int wxIdOf(int id);
/// The template control ID of a wx window ID (the inverse of wxIdOf).
int templateIdOf(int wxId);

/// Creates the controls of `tpl` as children of `parent`, placed by `parent`'s dialog-unit
/// conversion, in the table's order (which is also the tab order).
void buildControls(wxWindow* parent, const DialogTemplate& tpl);

/// Puts the control that `make` builds at the placeholder's position and size in place of
/// `placeholder`, at its place in the tab order, and destroys the placeholder. Returns the new
/// control, or null when there is no placeholder.
wxWindow* replacePlaceholder(wxWindow* placeholder,
                             const std::function<wxWindow*(const wxPoint&, const wxSize&)>& make);

} // namespace ui
