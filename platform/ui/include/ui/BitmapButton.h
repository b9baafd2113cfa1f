// BitmapButton.h -- a push button drawn with pictures for its up, selected, focused and disabled
// looks, taken by name from the program's named pictures.
#pragma once

#include <wx/bmpbuttn.h>

#include <ui/Object.h>
#include <ui/Types.h>

#include <string>
#include <string_view>

namespace ui {

/// The program's named pictures (its bitmap resources): set once by the program, found by exact
/// name. An unknown name gives a null bitmap.
void setNamedBitmap(std::string name, const wxBitmap& bitmap);
wxBitmap namedBitmap(std::string_view name);

} // namespace ui

class CBitmapButton : public wxBitmapButton, public CObject {
    DECLARE_DYNAMIC(CBitmapButton)
public:
    /// The window is made by Create.
    CBitmapButton() = default;
    using CObject::IsKindOf;
    using wxBitmapButton::IsKindOf;

    /// Makes the button as a child of `parent`; `text` is its window text (not drawn: the pictures
    /// show the button).
    BOOL Create(wxWindow* parent, int id, const std::string& text, const CRect& rect);
    const std::string& GetWindowText() const { return m_text; }

    /// Takes the four looks from the named pictures; a null name keeps no picture for that look.
    /// FALSE when the up picture is not found.
    BOOL LoadBitmaps(const char* up, const char* selected = nullptr, const char* focused = nullptr,
                     const char* disabled = nullptr);
    /// The names of the pictures of the four looks as loaded last (empty for none).
    struct Pictures {
        std::string up, selected, focused, disabled;
    };
    const Pictures& GetPictureNames() const { return m_pictures; }

private:
    std::string m_text;
    Pictures m_pictures;
};
