// TageditView.h -- CTageditView: the left pane, the standard header item and the element tree of
// the extended header, where every change to the tree is made.
#pragma once

#include <tagedit/HeaderEditor.h>

#include <ui/Document.h>
#include <ui/Object.h>

#include <map>

#include <wx/treectrl.h>

/// What the tree view asks of the main frame.
class TageditFrameHooks {
public:
    virtual ~TageditFrameHooks() = default;
    /// Shows the standard header window (true) or closes it (false).
    virtual void ShowStandardHeader(bool show) = 0;
    /// Shows folder mode (or normal mode) in the status bar.
    virtual void SetFolderPane(bool on) = 0;
};

class CTageditView : public wxTreeCtrl, public CObject, public ui::DocumentView {
    DECLARE_DYNAMIC(CTageditView)
public:
    /// The commands of the view, with the class library's numbers where the toolkit takes them.
    enum Command {
        kDelete = 5101,
        kCopy,
        kPaste,
        kInsertString,
        kInsertBoolean,
        kInsertNumber,
        kInsertList,
        kEdit,
        kAllSamplesInFolder,
        kCancelField,
        kViewStandardHeader,
    };

    /// Attaches to `document`; `dialogs` and `frame` (may be null) must outlive the view.
    CTageditView(wxWindow* parent, CTageditDoc& document, tagedit::ElementDialogs& dialogs,
                 TageditFrameHooks* frame = nullptr);
    ~CTageditView() override;

    using CObject::IsKindOf;
    using wxTreeCtrl::IsKindOf;

    CTageditDoc& GetDoc() const { return m_doc; }
    /// The item of an element (the root's included); invalid when it has none.
    wxTreeItemId ItemOf(const CHeaderElement* element) const;
    wxTreeItemId StandardHeaderItem() const { return m_standardHeaderItem; }
    /// The selected element; null for the standard header item or no selection.
    CHeaderElement* SelectedElement() const;

    /// Whether a command applies to the selection now, and carrying it out.
    bool IsCommandEnabled(int command);
    void DoCommand(int command);

    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

private:
    void Rebuild();
    wxTreeItemId AddItems(wxTreeItemId parent, CHeaderElement& element);
    void Refresh(const CHeaderElement& element);
    void Insert(tagedit::HeaderEditor::Kind kind, CHeaderElement& target);
    void OnDoubleClick(wxTreeEvent& event);
    void OnRightClick(wxTreeEvent& event);
    int OnCompareItems(const wxTreeItemId& a, const wxTreeItemId& b) override;

    CTageditDoc& m_doc;
    tagedit::HeaderEditor m_editor;
    TageditFrameHooks* m_frame;
    bool m_following = false; // inside OnUpdate
    wxTreeItemId m_standardHeaderItem;
    wxTreeItemId m_rootItem;
    std::map<const CHeaderElement*, wxTreeItemId> m_itemOf;
};
