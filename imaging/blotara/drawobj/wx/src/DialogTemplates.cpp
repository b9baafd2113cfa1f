// DialogTemplates.cpp -- the tables of templates 206 and 202 in dialog units.
#include "DialogTemplates.h"

#include "drawobjwx/NameDialogIds.h"

#include <ui/MessageBox.h>

namespace drawobjwx {

using ui::ControlKind;

// Built on the first call and kept until the program ends, so the dialogs may hold the reference.
// The last four numbers of a row are x, y, width and height: the button at x 37 is 12 wide, so its
// word "Up" starts at 49, and "Down" starts at 75 + 12 = 87. The radio IDs 1000 to 1002 are plain
// numbers here, while the text dialog looks them up through drawobj's constants, so both sides
// must agree.
const ui::DialogTemplate& textTemplate()
{
    // The orientation pictures are short words here, beside their buttons. The three buttons
    // share one row, and the words sit where a button's own label sits in its box.
    static const ui::DialogTemplate tpl{206,
                                        "Text",
                                        166,
                                        124,
                                        {
                                            {ControlKind::Edit, IDC_NAME_EDIT, "", 3, 71, 150, 18},
                                            {ControlKind::Static, IDC_NAME_PROMPT, "", 7, 44, 143, 19},
                                            {ControlKind::DefaultButton, IDOK, "OK", 4, 98, 41, 19},
                                            {ControlKind::Button, IDCANCEL, "Cancel", 54, 98, 40, 18},
                                            {ControlKind::Button, IDC_NAME_FONT, "Font...", 107, 98, 40, 18},
                                            {ControlKind::RadioFirst, 1000, "abc", 5, 22, 28, 10},
                                            {ControlKind::Radio, 1001, "", 37, 22, 12, 10},
                                            {ControlKind::Radio, 1002, "", 75, 22, 12, 10},
                                            {ControlKind::Static, -1, "Up", 49, 23, 22, 10},
                                            {ControlKind::Static, -1, "Down", 87, 23, 30, 10},
                                            {ControlKind::Static, -1, "Orientation:", 3, 7, 50, 10},
                                        }};
    return tpl;
}

// Uses the same prompt and edit IDs as the text template, which lets CObjectNameDlg's opening and
// OK code work on either. It has no font button, and its drop list starts empty: CBaseNameDlg
// fills it on opening.
const ui::DialogTemplate& baseNameTemplate()
{
    // The ID -1 marks a label that no code looks up, and the ampersand in its text makes the
    // following letter the keyboard shortcut.
    static const ui::DialogTemplate tpl{202,
                                        "Text",
                                        161,
                                        66,
                                        {
                                            {ControlKind::Static, IDC_NAME_PROMPT, "", 5, 3, 95, 18},
                                            {ControlKind::Edit, IDC_NAME_EDIT, "", 5, 25, 90, 14},
                                            {ControlKind::Static, -1, "Re&order By:", 105, 7, 50, 15},
                                            {ControlKind::DropList, IDC_NAME_ORDER, "", 105, 25, 50, 14},
                                            {ControlKind::DefaultButton, IDOK, "OK", 6, 44, 40, 18},
                                            {ControlKind::Button, IDCANCEL, "Cancel", 56, 44, 40, 18},
                                        }};
    return tpl;
}

} // namespace drawobjwx
