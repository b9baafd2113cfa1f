// Dialog.h -- CDialog: a dialog built from a template table, modal or modeless, with data
// exchange and the OK and Cancel handlers derived dialogs override.
#pragma once

#include <string>
#include <utility>

#include <wx/dialog.h>
#include <wx/event.h>

#include <ui/DataExchange.h>
#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>
#include <ui/Object.h>
#include <ui/Types.h>

using CWnd = wxWindow;

class CDialog : public wxDialog, public CObject {
    DECLARE_DYNAMIC(CDialog)
public:
    /// Nothing is created yet; `tpl` must outlive the dialog (templates are constants).
    explicit CDialog(const ui::DialogTemplate& tpl, wxWindow* parent = nullptr);
    ~CDialog() override;

    using CObject::IsKindOf;
    using wxDialog::IsKindOf;

    /// Builds the window, runs OnInitDialog and shows it modally; returns IDOK, IDCANCEL or the
    /// code EndDialog was given (-1 when the window could not be made or is open already). A
    /// dialog opened before gets its controls made afresh and OnInitDialog runs again, so one
    /// object may be opened any number of times.
    virtual int DoModal();
    /// Builds the window modeless, runs OnInitDialog and shows it. FALSE when it already exists.
    virtual BOOL Create(wxWindow* parent = nullptr);
    /// Ends a modal dialog with `result`; hides a modeless one.
    void EndDialog(int result);

    /// To the controls (FALSE) or from them (TRUE, validating); FALSE when a value was refused.
    BOOL UpdateData(BOOL saveAndValidate = 1);
    wxWindow* GetDlgItem(int id) const;
    void SetDlgItemText(int id, const std::string& text);
    std::string GetDlgItemText(int id) const;
    const ui::DialogTemplate& dialogTemplate() const { return m_template; }

    /// Handlers on the dialog itself outlive its controls: those OnInitDialog binds at the first
    /// opening are kept, so its run at a reopening binds none a second time.
    template <typename... Args>
    void Bind(Args&&... args)
    {
        if (!m_reinitialising)
            wxDialog::Bind(std::forward<Args>(args)...);
    }
    /// TRUE while OnInitDialog runs at a reopening: code binding on the dialog through a plain
    /// window pointer asks this to bind only once.
    bool IsReinitialising() const { return m_reinitialising; }

protected:
    /// After the controls exist, before the dialog shows: by default UpdateData(FALSE). Returns
    /// TRUE to let the first control take the focus.
    virtual BOOL OnInitDialog();
    virtual void DoDataExchange(CDataExchange*) { }
    /// OK: UpdateData(TRUE), then EndDialog(IDOK) when it succeeded.
    virtual void OnOK();
    /// Cancel, Escape or the close box: EndDialog(IDCANCEL).
    virtual void OnCancel();
    virtual void OnShowWindow(BOOL /*show*/, UINT /*status*/) { }
    virtual void OnSize(UINT /*type*/, int /*cx*/, int /*cy*/) { }

private:
    bool build(wxWindow* parent);
    void rebuildControls();
    void onShowEvent(wxShowEvent& event);
    void onSizeEvent(wxSizeEvent& event);

    const ui::DialogTemplate& m_template;
    wxWindow* m_parent;
    bool m_reinitialising = false;
};

namespace ui {
/// TRUE when `window` is a template dialog running OnInitDialog at a reopening: what binds on it
/// then is bound already.
inline bool isReinitialisingDialog(wxWindow* window)
{
    auto* dialog = dynamic_cast<CDialog*>(window);
    return dialog && dialog->IsReinitialising();
}
} // namespace ui
