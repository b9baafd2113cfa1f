// drawobjwx/CObjectNameDlg.h -- the modal dialogs that ask for an object's name or for the base
// name of several objects with their numbering order, and check it before they close.
#pragma once

#include "drawobjwx/NameDialogIds.h"

#include <corewx/ModalDialogs.h>
#include <drawobj/ObjectNameCheck.h>

#include <string>

class MDrawObjectMgr;

class CObjectNameDlg : public CXModalDlg {
    DECLARE_DYNAMIC(CObjectNameDlg)
public:
    CObjectNameDlg(const std::string& caption, const std::string& prompt, wxWindow* parent, int maxLength);

    /// Binds the caller's string: shown on opening, written with the accepted name. Null is
    /// ignored.
    void setNameString(std::string* name);

    /// The manager whose names and channel rules the check follows; none: only the empty rule.
    MDrawObjectMgr* m_manager = nullptr;

    /// Routes the managers' rename questions to this dialog (parented to the active window).
    static void installAsRenameDialog();

protected:
    CObjectNameDlg(const ui::DialogTemplate& tpl, const std::string& caption, const std::string& prompt,
                   wxWindow* parent, int maxLength, drawobj::NameDialogKind kind);
    BOOL OnInitDialog() override;
    void OnOK() override;
    /// Stores what the accepted dialog holds beyond the name.
    virtual void accepted() { }

    std::string* m_name = nullptr;
    std::string m_caption;
    std::string m_prompt;
    int m_maxLength;

private:
    drawobj::NameDialogKind m_kind;
};

class CBaseNameDlg : public CObjectNameDlg {
    DECLARE_DYNAMIC(CBaseNameDlg)
public:
    CBaseNameDlg(const std::string& caption, const std::string& prompt, wxWindow* parent, int maxLength);
    /// The numbering order chosen when the dialog closed with OK (0 None to 4 Y Position).
    int getOrder() const { return m_order; }

protected:
    BOOL OnInitDialog() override;
    void accepted() override;

private:
    int m_order = 0;
};
