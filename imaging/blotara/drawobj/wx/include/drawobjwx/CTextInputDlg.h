// drawobjwx/CTextInputDlg.h -- the small modal dialog in which one line of a text object is typed
// or edited with its font and orientation.
#pragma once

#include <drawobj/MToolMgr.h>
#include <ui/Dialog.h>
#include <ui/LogFont.h>

#include <string>

class MText;

class CTextInputDlg : public CDialog {
    DECLARE_DYNAMIC(CTextInputDlg)
public:
    CTextInputDlg(const std::string& caption, const std::string& prompt, unsigned maxLength,
                  wxWindow* parent);

    /// The object edited; its font is copied now. A dialog without one only closes.
    void setTextObject(MText* object);
    /// The working font record (the font the next OK gives the object).
    const CLogFont& font() const { return m_font; }
    void setFont(const CLogFont& font) { m_font = font; }

    /// Runs the dialog for a tool manager's double click on a text object.
    static bool runFor(MText& text, const MToolMgr::TextRequest& request, wxWindow* parent);

protected:
    BOOL OnInitDialog() override;
    void OnOK() override;

private:
    void editFont();

    CLogFont m_font;
    MText* m_textObject = nullptr;
    std::string m_caption;
    std::string m_prompt;
    unsigned m_maxLength;
};
