// MainStatusBar.cpp -- the one status bar every display window writes to.
#include "display/MainStatusBar.h"

namespace blotara {

namespace {
wxStatusBar* g_statusBar = nullptr;
} // namespace

void setMainStatusBar(wxStatusBar* bar)
{
    g_statusBar = bar;
}

wxStatusBar* mainStatusBar()
{
    return g_statusBar;
}

} // namespace blotara
