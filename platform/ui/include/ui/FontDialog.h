// FontDialog.h -- the common font dialog as the suite uses it: face, style and size, and the
// effects the toolkit's own chooser lacks (colour, underline, strike-out).
#pragma once

#include "ui/Gdi.h"
#include "ui/Types.h"

#include <string>
#include <vector>
#include <wx/dialog.h>

class CDC;
class wxChoice;
class wxCheckBox;
class wxColourPickerCtrl;
class wxSpinCtrlDouble;
class wxStaticText;

// Flags of the font dialog.
inline constexpr DWORD CF_SCREENFONTS = 0x00000001;
inline constexpr DWORD CF_SHOWHELP = 0x00000004;
inline constexpr DWORD CF_INITTOLOGFONTSTRUCT = 0x00000040;
inline constexpr DWORD CF_USESTYLE = 0x00000080;
inline constexpr DWORD CF_EFFECTS = 0x00000100;

/// Edits a LOGFONT. Without CF_EFFECTS the colour, underline and strike-out controls are hidden.
/// The initial size comes from `m_pointSize` (tenths of a point) when it is set, else from the
/// font's height at 96 pixels per inch; the style from `m_styleName` when CF_USESTYLE is given.
class CFontDialog : public wxDialog {
public:
    explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         CDC* printer = nullptr, wxWindow* parent = nullptr);

    /// Shows the dialog modally; IDOK or IDCANCEL.
    virtual int DoModal();

    /// The choice after OK: face, weight, italic, underline, strike-out in the LOGFONT (its height
    /// the cell height at 96 pixels per inch), the colour and the size in tenths of a point.
    void GetCurrentFont(LOGFONT* font) const;
    COLORREF GetColor() const { return m_color; }
    int GetSize() const { return m_pointSize; }
    std::string GetFaceName() const { return m_font.lfFaceName; }
    std::string GetStyleName() const { return m_styleName; }

    DWORD m_flags;
    COLORREF m_color = RGB(0, 0, 0);
    int m_pointSize = 0; // tenths of a point
    std::string m_styleName; // "Regular", "Italic", "Bold" or "Bold Italic"

    // The controls, for tests that drive the dialog.
    wxChoice* faceChoice() const { return m_face; }
    wxChoice* styleChoice() const { return m_style; }
    wxSpinCtrlDouble* sizeControl() const { return m_size; }
    wxColourPickerCtrl* colourControl() const { return m_colour; }
    wxCheckBox* underlineControl() const { return m_underline; }
    wxCheckBox* strikeOutControl() const { return m_strikeOut; }

protected:
    void toControls();
    void fromControls();
    void updateSample();

private:
    LOGFONT m_font;
    wxChoice* m_face = nullptr;
    wxChoice* m_style = nullptr;
    wxSpinCtrlDouble* m_size = nullptr;
    wxColourPickerCtrl* m_colour = nullptr;
    wxCheckBox* m_underline = nullptr;
    wxCheckBox* m_strikeOut = nullptr;
    wxStaticText* m_sample = nullptr;
};
