// SystemMetric.h -- the window system's sizes the floating windows are laid out with.
#pragma once

#include <wx/settings.h>

#include <algorithm>

// A metric the window system does not know (-1) adds nothing.
inline int systemMetric(wxSystemMetric which, wxWindow* window)
{
    return std::max(0, wxSystemSettings::GetMetric(which, window));
}
