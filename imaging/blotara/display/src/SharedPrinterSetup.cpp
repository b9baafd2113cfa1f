// SharedPrinterSetup.cpp -- the program-wide printer set-up.
#include "display/SharedPrinterSetup.h"

namespace blotara {

namespace {
// User-interface thread only, as every window of the program.
std::optional<wxPrintData> g_devMode;
std::optional<std::string> g_devNames;
} // namespace

std::optional<wxPrintData> GetSharedDevMode()
{
    return g_devMode;
}

std::optional<std::string> GetSharedDevNames()
{
    return g_devNames;
}

void SetSharedPrinterSetup(const wxPrintData* devMode, const std::string* devNames)
{
    if (devNames)
        g_devNames = *devNames;
    if (devMode) {
        g_devMode = *devMode;
        if (devNames)
            g_devMode->SetPrinterName(wxString::FromUTF8(*devNames));
    }
}

void ResetSharedPrinterSetup()
{
    g_devMode.reset();
    g_devNames.reset();
}

} // namespace blotara
