// ClipboardSession.cpp -- the clipboard opened only when no other use holds it, and closed by
// the session that opened it.
#include "ui/ClipboardSession.h"

#include <wx/clipbrd.h>

namespace ui {

ClipboardSession::ClipboardSession() : m_open(!wxTheClipboard->IsOpened() && wxTheClipboard->Open()) { }

ClipboardSession::~ClipboardSession()
{
    if (m_open)
        wxTheClipboard->Close();
}

} // namespace ui
