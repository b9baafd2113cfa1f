// View.h -- CView (a window that draws its document through CDC) and CFormView (a view holding
// the controls of a template table).
#pragma once

#include <wx/scrolwin.h>

#include <ui/DC.h>
#include <ui/DialogTemplate.h>
#include <ui/Document.h>
#include <ui/Object.h>
#include <ui/Types.h>

class CView : public wxScrolledWindow, public CObject, public ui::DocumentView {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    using CObject::IsKindOf;
    using wxScrolledWindow::IsKindOf;

    /// Creates the window as a child of `parent` in `rect` (parent client coordinates).
    virtual BOOL Create(wxWindow* parent, int id, const CRect& rect);
    /// After the view is attached and created: by default OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    /// A change of the document: by default the whole view is drawn again.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

protected:
    /// Draws the view; called from paint with a CDC over the window (or over a printer page,
    /// with IsPrinting true).
    virtual void OnDraw(CDC* dc);
};

class CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)
public:
    /// `tpl` must outlive the view.
    explicit CFormView(const ui::DialogTemplate& tpl);
    /// Creates the window and the template's controls.
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    wxWindow* GetDlgItem(int id) const;
    const ui::DialogTemplate& formTemplate() const { return m_template; }

protected:
    /// The size the form's controls need, in pixels; scrolling covers it.
    CSize formSize() const { return m_formSize; }

private:
    const ui::DialogTemplate& m_template;
    CSize m_formSize;
};
