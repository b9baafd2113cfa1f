// corewx/ModalDialogs.h -- the program's modal dialog bases: owned by the active window when the
// caller names no parent, and a nesting-counted way to disable the other windows.
#pragma once

#include <ui/Dialog.h>
#include <ui/FileDialog.h>
#include <ui/FontDialog.h>
#include <ui/Object.h>

#include <wx/filedlg.h>
#include <wx/printdlg.h>

#include <string>

/// The window that is active now (the top-level window holding the focus when the toolkit cannot
/// say); null when there is none.
wxWindow* CXActiveWindow();

class CXBaseModal {
public:
    CXBaseModal() = default;
    CXBaseModal(const CXBaseModal&) = default;
    CXBaseModal& operator=(const CXBaseModal&) { return *this; }
    virtual ~CXBaseModal() = default;

    static inline int iModCnt = 0;

protected:
    /// At the outermost level: disables the main window and every other top-level window of the
    /// program, except `window`. Counts the level.
    void vEnterModal(wxWindow* window);
    /// Leaves a level; at the outermost one enables those windows again.
    void vExitModal(wxWindow* window);
};

class CXModalDlg : public CDialog, public virtual CXBaseModal {
    DECLARE_DYNAMIC(CXModalDlg)
public:
    explicit CXModalDlg(const ui::DialogTemplate& tpl, wxWindow* parent = nullptr);
    int DoModal() override { return CDialog::DoModal(); }

protected:
    void OnOK() override { CDialog::OnOK(); }
    void OnCancel() override { CDialog::OnCancel(); }
};

class CXFileDlg : public ui::FileDialog, public CObject, public virtual CXBaseModal {
    DECLARE_DYNAMIC(CXFileDlg)
public:
    /// `open` non-zero: an open dialog, else a save dialog; `filter` in the "Text|*.txt|" form.
    CXFileDlg(int open, const char* defaultExt = nullptr, const char* fileName = nullptr, long flags = 0,
              const char* filter = nullptr, wxWindow* parent = nullptr);
    using CObject::IsKindOf;
    using wxFileDialog::IsKindOf;
    virtual int DoModal();
    /// The chosen path; also the one set last, which is all the toolkit's dialog knows before it
    /// was shown. A name typed without an extension gets the default one, as a name saved bare
    /// would not be listed again under the dialog's own filter.
    std::string GetPathName() const;
    void SetPath(const wxString& path) override;

private:
    wxString m_path;
    std::string m_defaultExt;
    bool m_open = false;
};

class CXFontDlg : public CFontDialog, public CObject, public virtual CXBaseModal {
    DECLARE_DYNAMIC(CXFontDlg)
public:
    explicit CXFontDlg(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                       CDC* printer = nullptr, wxWindow* parent = nullptr);
    using CFontDialog::IsKindOf;
    using CObject::IsKindOf;
    int DoModal() override { return CFontDialog::DoModal(); }
};

class CXPrintDlg : public wxPrintDialog, public CObject, public virtual CXBaseModal {
    DECLARE_DYNAMIC(CXPrintDlg)
public:
    /// `initial` seeds the dialog; the toolkit's dialog keeps its print job in the data it was
    /// made with, so data given later would leave it without one.
    CXPrintDlg(int setupOnly, long flags = 0, wxWindow* parent = nullptr,
               const wxPrintData* initial = nullptr);
    using CObject::IsKindOf;
    using wxPrintDialog::IsKindOf;
    /// IDOK when the user chose to print (the choice is in the dialog's data), else IDCANCEL.
    virtual int DoModal();
    /// The set-up-only flag given; the toolkit's print dialog has no separate set-up form.
    int IsSetupOnly() const { return m_setupOnly; }

private:
    int m_setupOnly;
};
