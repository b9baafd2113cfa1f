// DialogTemplates.h -- the templates the name and text dialogs are built from: the text template
// (206), shared by the object name dialog and the text input dialog, and the base-name template
// (202).
#pragma once

#include <ui/DialogTemplate.h>

namespace drawobjwx {

const ui::DialogTemplate& textTemplate();
const ui::DialogTemplate& baseNameTemplate();

} // namespace drawobjwx
