// BitmapButton.cpp -- the looks of a picture button from the program's named pictures.
#include <ui/BitmapButton.h>

#include <ui/DialogTemplate.h>

#include <map>
#include <mutex>

namespace ui {

namespace {
// Keeps one table of pictures by name for the whole process and dresses buttons from it. The
// program registers pictures with setNamedBitmap before a button calls LoadBitmaps, which looks
// them up once, so a picture replaced later does not reach a button already loaded. The lock
// covers both registering and looking up.
std::mutex g_lock;
// Callers hold g_lock. The transparent comparison lets find take a string_view without building a
// string.
std::map<std::string, wxBitmap, std::less<>>& pictures()
{
    static std::map<std::string, wxBitmap, std::less<>> table;
    return table;
}
} // namespace

void setNamedBitmap(std::string name, const wxBitmap& bitmap)
{
    const std::lock_guard lock(g_lock);
    pictures()[std::move(name)] = bitmap;
}

wxBitmap namedBitmap(std::string_view name)
{
    const std::lock_guard lock(g_lock);
    const auto it = pictures().find(name);
    return it == pictures().end() ? wxNullBitmap : it->second;
}

} // namespace ui

IMPLEMENT_DYNAMIC(CBitmapButton, CObject)

BOOL CBitmapButton::Create(wxWindow* parent, int id, const std::string& text, const CRect& rect)
{
    m_text = text;
    return wxBitmapButton::Create(parent, ui::wxIdOf(id), wxNullBitmap, wxPoint(rect.left, rect.top),
                                  wxSize(rect.Width(), rect.Height()), wxBU_AUTODRAW | wxBU_EXACTFIT)
               ? TRUE
               : FALSE;
}

BOOL CBitmapButton::LoadBitmaps(const char* up, const char* selected, const char* focused,
                                const char* disabled)
{
    m_pictures = {up ? up : "", selected ? selected : "", focused ? focused : "", disabled ? disabled : ""};
    const wxBitmap upLook = ui::namedBitmap(m_pictures.up);
    // Only the up picture is required. Without it the button's looks stay as they were, though
    // m_pictures already holds the new names.
    if (!upLook.IsOk())
        return FALSE;
    SetBitmapLabel(upLook);
    // A look with no registered picture falls back on the up picture.
    const auto look = [](const std::string& name, const wxBitmap& fallback) {
        const wxBitmap found = ui::namedBitmap(name);
        return found.IsOk() ? found : fallback;
    };
    SetBitmapPressed(look(m_pictures.selected, upLook));
    SetBitmapFocus(look(m_pictures.focused, upLook));
    SetBitmapDisabled(look(m_pictures.disabled, upLook));
    return TRUE;
}
