// LogFontEdit.cpp -- CLogFont::bEdit: the record edited in the font dialog.
#include "ui/FontDialog.h"
#include "ui/LogFont.h"
#include "ui/MessageBox.h"

int CLogFont::bEdit(wxWindow* parent, DWORD flags)
{
    // A positive cell height in screen pixels, as the dialog takes the font's height.
    lfHeight = 96 * m_pointSize / 720;
    CFontDialog dialog(
        this, (flags | CF_INITTOLOGFONTSTRUCT | CF_SCREENFONTS | CF_EFFECTS | CF_USESTYLE) & ~CF_SHOWHELP,
        nullptr, parent);
    dialog.m_color = m_color;
    dialog.m_pointSize = m_pointSize;
    const bool bold = lfWeight > FW_NORMAL;
    dialog.m_styleName = bold && lfItalic ? "Bold Italic" : bold ? "Bold" : lfItalic ? "Italic" : "Regular";
    if (dialog.DoModal() != IDOK)
        return 0;
    const LONG width = lfWidth;
    dialog.GetCurrentFont(this);
    lfWidth = width;
    m_color = dialog.GetColor();
    m_pointSize = dialog.GetSize();
    lfHeight = m_pointSize / 10;
    return 1;
}
