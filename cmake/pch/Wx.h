// The toolkit headers every window source starts from.
#pragma once
#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/font.h>
#include <wx/frame.h>
#include <wx/window.h>
#include <wx/wx.h>
