// PrintDataCopy.cpp -- print data that shares nothing with the data it was copied from.
#include <ui/PrintDataCopy.h>

#ifdef __WXGTK__
#include <wx/gtk/print.h>
#endif

namespace ui {

wxPrintData unsharedPrintData(const wxPrintData& data)
{
    // A new object makes a new toolkit state; the toolkit's own copy would share the given one.
    wxPrintData copy;
    copy.SetNoCopies(data.GetNoCopies());
    copy.SetCollate(data.GetCollate());
    copy.SetOrientation(data.GetOrientation());
    copy.SetOrientationReversed(data.IsOrientationReversed());
    copy.SetPrinterName(data.GetPrinterName());
    copy.SetColour(data.GetColour());
    copy.SetDuplex(data.GetDuplex());
    copy.SetPaperId(data.GetPaperId());
    copy.SetPaperSize(data.GetPaperSize());
    copy.SetQuality(data.GetQuality());
    copy.SetBin(data.GetBin());
    copy.SetMedia(data.GetMedia());
    copy.SetPrintMode(data.GetPrintMode());
    copy.SetFilename(data.GetFilename());
    if (data.GetPrivData() != nullptr && data.GetPrivDataLen() > 0)
        copy.SetPrivData(data.GetPrivData(), data.GetPrivDataLen());
#ifdef __WXGTK__
    // The system's settings hold what the fields above do not (the output file's format, the
    // printer's own options); the new state takes a copy of them, never the job.
    auto* from = dynamic_cast<wxGtkPrintNativeData*>(data.GetNativeData());
    auto* to = dynamic_cast<wxGtkPrintNativeData*>(copy.GetNativeData());
    if (from != nullptr && to != nullptr && from != to)
        to->SetPrintConfig(from->GetPrintConfig());
#endif
    return copy;
}

} // namespace ui
