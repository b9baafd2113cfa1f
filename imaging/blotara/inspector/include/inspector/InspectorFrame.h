// InspectorFrame.h -- what the two floating pane windows share: a small-caption tool window that
// hosts one pane (a view of some document) at a time out of a table of registered pane kinds,
// creating panes lazily, one per document and pane class.
#pragma once

#include <memory>
#include <vector>

#include <wx/minifram.h>

#include <ui/Object.h>
#include <ui/Types.h>
#include <ui/View.h>
#include <ui/ViewFrame.h>

#include <inspector/InspectorPaneInfo.h>

class CDocument;

class InspectorFrame : public wxMiniFrame, public CObject, public ui::ViewFrame {
    DECLARE_DYNAMIC(InspectorFrame)
public:
    InspectorFrame();
    /// Destroys the panes with the window and the entries with the object.
    ~InspectorFrame() override;

    using CObject::IsKindOf;
    using wxMiniFrame::IsKindOf;

    /// The window, hidden, at the screen rectangle `rect` with `title` as caption ("Inspector" when
    /// null), movable but not resizable, owned by the application's main window of the moment.
    virtual BOOL Create(const CRect& rect, const char* title = nullptr);

    /// Appends `info` and takes it; returns its index (-1 for null, which is not kept).
    int AddPane(InspectorPaneInfo* info);
    /// The first view of `doc` that is of `paneClass` (or derives from it), or null.
    CView* FindPane(CDocument* doc, const CRuntimeClass* paneClass) const;
    virtual void PreparePane(CDocument* doc, const CRuntimeClass* paneClass) = 0;
    virtual void ShowPane(CDocument* doc, const CRuntimeClass* paneClass) = 0;
    /// Hides the current pane when it is `doc`'s, and with `hideWindow` the window; returns the
    /// class of the pane that was visible for `doc`, or null.
    const CRuntimeClass* HidePane(CDocument* doc, BOOL hideWindow);
    /// Detaches and destroys `doc`'s panes (with `destroy`); `doc` itself stays open.
    virtual void RemoveDocument(CDocument* doc, BOOL destroy);
    virtual void SizeToPane(CView* pane) = 0;

    /// Showing keeps the size the last pane gave the window.
    bool Show(bool show = true) override;

    wxWindow* GetFrameWindow() override { return this; }
    void ActivateFrame(int show = -1) override;

    /// Called by every pane's destructor: each window forgets a pane that is going.
    static void paneDestroyed(CView* pane);

    int paneCount() const { return static_cast<int>(m_panes.size()); }
    const InspectorPaneInfo* paneInfo(int index) const;

    std::vector<std::unique_ptr<InspectorPaneInfo>> m_panes;
    InspectorPaneInfo* m_pCurrentInfo = nullptr;
    CView* m_pCurrentPane = nullptr;
    const CRuntimeClass* m_pRequestedClass = nullptr;

protected:
    bool hasWindow() const;
    /// Step 2 of preparing: the first entry that serves `doc` with `paneClass`; its pane is made
    /// when missing. Returns that entry when the pane exists afterwards, else null.
    InspectorPaneInfo* ensurePane(CDocument* doc, const CRuntimeClass* paneClass);
    /// The first entry of `paneClass` for which `doc` has a pane.
    InspectorPaneInfo* entryWithPane(CDocument* doc, const CRuntimeClass* paneClass) const;
    /// Steps 3 to 5 of preparing, shared by both windows.
    void selectAndShowPrepared(CDocument* doc, const CRuntimeClass* paneClass, InspectorPaneInfo* fallback);
    /// Hides the shown pane, if any, and forgets it.
    void hideShownPane();
    /// The common part of showing a pane: remembers the class asked for and makes `doc`'s pane of
    /// it the current one, sized to its form. Returns that pane for the window to show, or null
    /// when `doc` has none (no class hides the shown pane).
    CView* takeShownPane(CDocument* doc, const CRuntimeClass* paneClass);
    /// The measured client size of the current entry's form in pixels; false when it cannot be
    /// measured (no entry, or the pane is not a form of that template).
    bool measureForm(CView* pane, wxSize& size) const;
    /// Gives the window the outer size `outer`, growing it when the window system's own frame
    /// would leave less than `client` inside.
    void sizeWindow(wxSize outer, wxSize client);

private:
    void onPaneDestroyed(CView* pane);

    wxSize m_paneSized = wxDefaultSize;
};
