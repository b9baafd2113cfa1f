// TemplateIndicator.h -- check boxes and radio buttons that fit the box a template gives them.
#pragma once

#include <wx/window.h>

namespace ui {

/// Lets a check box or radio button (`control`) keep the rectangle a dialog template gave it.
/// Templates are measured for a mark of 13 pixels with a few pixels before the label; the
/// toolkit's own mark asks for a wider margin around it, and a control allocated less than its
/// least size is laid out wrongly (and the toolkit says so on standard error). The control's mark
/// loses its outer margins, and a label wider than its room is cut short with an ellipsis rather
/// than drawn past the control's edge. Any other window is left as it is.
void fitIndicatorToTemplate(wxWindow* control);

} // namespace ui
