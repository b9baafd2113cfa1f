// PrintDataCopy.h -- print data that shares nothing with the data it was copied from.
#pragma once

#include <wx/cmndata.h>

namespace ui {

/// A copy of `data` with a toolkit print state of its own. The toolkit's copies of print data
/// share one such state, and its print dialog keeps its print job there: two dialogs seeded from
/// copies of the same data (a program-wide printer set-up) end each other's job, and the second
/// to close releases a job that is gone. Seed every print dialog with one of these.
wxPrintData unsharedPrintData(const wxPrintData& data);

} // namespace ui
