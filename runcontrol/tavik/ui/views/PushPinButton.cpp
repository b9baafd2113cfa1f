// PushPinButton.cpp -- the pin button and its four pictures.
#include <tavikui/PushPinButton.h>

#include <span>

#include <wx/image.h>
#include <wx/mstream.h>

namespace {

// Supplies the pin button with its four embedded PNG pictures and swaps them as the pin changes
// state. SubclassControl puts the real button in place of a placeholder child window; after that
// Toggle flips m_bPinned and setPictures picks the raised and pressed pictures for the new state.
// Every picture passes through LoadPinBitmap, which decodes it anew on each call.
const unsigned char kPin198[] = {
#include "pin198.inc"
};
const unsigned char kPin199[] = {
#include "pin199.inc"
};
const unsigned char kPin200[] = {
#include "pin200.inc"
};
const unsigned char kPin201[] = {
#include "pin201.inc"
};

std::span<const unsigned char> pinPicture(int id)
{
    switch (id) {
    case CPushPinButton::IDB_PINNED_DOWN:
        return kPin198;
    case CPushPinButton::IDB_PINNED_UP:
        return kPin199;
    case CPushPinButton::IDB_UNPINNED_UP:
        return kPin200;
    case CPushPinButton::IDB_UNPINNED_DOWN:
        return kPin201;
    default:
        return {};
    }
}

} // namespace

// An unknown id, or bytes that do not decode, give an invalid bitmap, which the caller can detect
// with IsOk.
wxBitmap LoadPinBitmap(int id)
{
    const std::span<const unsigned char> png = pinPicture(id);
    if (png.empty())
        return {};
    if (!wxImage::FindHandler(wxBITMAP_TYPE_PNG))
        wxImage::AddHandler(new wxPNGHandler); // the toolkit owns its handlers
    wxMemoryInputStream in(png.data(), png.size());
    wxImage image;
    if (!image.LoadFile(in, wxBITMAP_TYPE_PNG))
        return {};
    return wxBitmap(image);
}

BOOL CPushPinButton::SubclassControl(int id, wxWindow* parent)
{
    wxWindow* placeholder = parent ? parent->FindWindow(id) : nullptr;
    if (!placeholder)
        return FALSE;
    // The position is read before Destroy, because the new button takes over both the place and
    // the id of the placeholder.
    const wxPoint at = placeholder->GetPosition();
    placeholder->Destroy();
    const wxBitmap up = LoadPinBitmap(IDB_UNPINNED_UP);
    if (!up.IsOk())
        return FALSE;
    // The pictures carry their own raised or pressed edge, so the button draws none.
    if (!Create(parent, id, up, at, wxDefaultSize, wxBORDER_NONE | wxBU_EXACTFIT))
        return FALSE;
    // Create received only the raised unpinned picture; this adds the pressed one and follows
    // m_bPinned.
    setPictures();
    SetSize(up.GetWidth(), up.GetHeight());
    return TRUE;
}

void CPushPinButton::Toggle()
{
    m_bPinned = !m_bPinned;
    setPictures();
    Refresh();
}

void CPushPinButton::setPictures()
{
    SetBitmapLabel(LoadPinBitmap(m_bPinned ? IDB_PINNED_UP : IDB_UNPINNED_UP));
    SetBitmapPressed(LoadPinBitmap(m_bPinned ? IDB_PINNED_DOWN : IDB_UNPINNED_DOWN));
}
