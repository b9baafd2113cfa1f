// CInspectorWnd.h -- the Inspector: a floating tool window that shows one pane of the active
// document at a time, out of the program's table of registered panes.
#pragma once

#include <inspector/InspectorFrame.h>

class CInspectorWnd : public InspectorFrame {
    DECLARE_DYNCREATE(CInspectorWnd)
public:
    CInspectorWnd();
    ~CInspectorWnd() override;

    /// Makes sure `doc` has its pane of `paneClass` (creating it when missing) and makes it
    /// current; when the window is visible the document's pane of the current kind is shown.
    void PreparePane(CDocument* doc, const CRuntimeClass* paneClass) override;
    /// Shows `doc`'s existing pane of `paneClass` and the window; never creates a pane. No class
    /// hides the shown pane.
    void ShowPane(CDocument* doc, const CRuntimeClass* paneClass) override;
    /// Sizes the pane and the window from the current entry's form.
    void SizeToPane(CView* pane) override;

protected:
    void OnClose(wxCloseEvent& event);
    void OnSetFocus(wxFocusEvent& event);
};
