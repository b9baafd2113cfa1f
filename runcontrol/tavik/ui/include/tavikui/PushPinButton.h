// PushPinButton.h -- the sample-data view's two-state pin: pinned, the electropherogram refreshes
// itself on a timer.
#pragma once

#include <ui/Types.h>

#include <wx/bmpbuttn.h>

class CPushPinButton : public wxBitmapButton {
public:
    /// The pictures of the pin lying (200 up, 201 down) and pushed in (199 up, 198 down).
    enum { IDB_PINNED_DOWN = 198, IDB_PINNED_UP = 199, IDB_UNPINNED_UP = 200, IDB_UNPINNED_DOWN = 201 };

    CPushPinButton() = default;
    /// Takes the place of `parent`'s child `id` with the unpinned pictures, sized to them.
    BOOL SubclassControl(int id, wxWindow* parent);
    /// Swaps the pictures, repaints and flips the pinned flag.
    void Toggle();
    BOOL IsPinned() const { return m_bPinned; }

private:
    void setPictures();
    BOOL m_bPinned = FALSE;
};

/// The PNG picture of bitmap `id` (198 to 201) as the build embeds it; empty for any other id.
wxBitmap LoadPinBitmap(int id);
