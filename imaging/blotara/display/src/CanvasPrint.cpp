// CanvasPrint.cpp -- the canvas's image on a printer page.
#include "blotara/DispXCanvas.h"

namespace blotara {

void DispXCanvas::PrintImage(CDC*) { }

} // namespace blotara
