// RightView.h -- CRightView: the right pane, every element of the extended header under its full
// dotted path with its value, kept in step with the tree view through the document's hints.
#pragma once

#include <tagedit/TageditView.h>

#include <wx/listctrl.h>

class CRightView : public wxListCtrl, public CObject, public ui::DocumentView {
    DECLARE_DYNAMIC(CRightView)
public:
    /// Attaches to `document`; `frame` (may be null) must outlive the view. The view's own editing
    /// commands go to the tree view as hints; folder mode and Cancel Field run here, through
    /// `dialogs`' editor.
    CRightView(wxWindow* parent, CTageditDoc& document, tagedit::ElementDialogs& dialogs,
               TageditFrameHooks* frame = nullptr);
    ~CRightView() override;

    using CObject::IsKindOf;
    using wxListCtrl::IsKindOf;

    /// The row of an element; -1 when it has none.
    long RowOf(const CHeaderElement* element) const;
    CHeaderElement* SelectedElement() const;

    /// The tree view's command numbers (CTageditView::Command).
    bool IsCommandEnabled(int command);
    void DoCommand(int command);

    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

private:
    void Rebuild();
    void AddRows(const std::string& prefix, CHeaderElement& element);
    void ShowRow(long row, const CHeaderElement& element);

    CTageditDoc& m_doc;
    tagedit::HeaderEditor m_editor;
    TageditFrameHooks* m_frame;
    bool m_following = false; // inside OnUpdate
};
