// View.h -- CView (a window that draws its document through CDC, prints into a given rectangle and
// takes mouse, key and scroll messages) and CFormView (a view holding the controls of a template
// table).
#pragma once

#include <wx/cursor.h>
#include <wx/scrolbar.h>
#include <wx/scrolwin.h>

#include <ui/DC.h>
#include <ui/DialogTemplate.h>
#include <ui/Document.h>
#include <ui/Object.h>
#include <ui/Types.h>

#include <memory>
#include <string_view>

class CBufferDC;
namespace ui {
class ViewFrame;
}

/// What a view is told while it prints one page: the rectangle to draw into (device units of the
/// printer), the page, and a pointer that a view hands to the parts it prints through.
struct CPrintInfo {
    CRect m_rectDraw;
    UINT m_nCurPage = 1;
    BOOL m_bContinuePrinting = TRUE;
    BOOL m_bPreview = FALSE;
    void* m_lpUserData = nullptr;
    UINT GetMinPage() const { return m_minPage; }
    UINT GetMaxPage() const { return m_maxPage; }
    void SetMinPage(UINT page) { m_minPage = page; }
    /// 0xFFFF (the default) means the page count is open: printing goes on until a view stops it.
    void SetMaxPage(UINT page) { m_maxPage = page; }

private:
    UINT m_minPage = 1;
    UINT m_maxPage = 0xFFFF;
};

class CView : public wxScrolledWindow, public CObject, public ui::DocumentView {
    DECLARE_DYNAMIC(CView)
public:
    CView();
    ~CView() override;

    using CObject::IsKindOf;
    using wxScrolledWindow::GetClientRect;
    using wxScrolledWindow::IsKindOf;

    /// Creates the window as a child of `parent` in `rect` (parent client coordinates). `id` is the
    /// view's child identifier (GetDlgCtrlID); identifiers the toolkit does not take as window IDs
    /// (from 32767 up, as the pane identifiers 0xE900 and on) leave the toolkit's ID automatic.
    virtual BOOL Create(wxWindow* parent, int id, const CRect& rect);
    int GetDlgCtrlID() const { return m_ctrlId; }
    /// After the view is attached and created: by default OnUpdate(null, 0, null).
    virtual void OnInitialUpdate();
    /// A change of the document: by default the whole view is drawn again.
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

    /// Sets up `dc` before drawing or printing; `info` is null on screen. The default stops an
    /// open-ended print job after its first page.
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    /// Prints one page into info->m_rectDraw: by default OnDraw.
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual BOOL OnPreparePrinting(CPrintInfo*) { return TRUE; }
    /// Prints pages into `dc` as the print loop does: prepare, print, until a view stops or the
    /// last page is done. Returns the number of pages printed.
    int PrintPages(CDC& dc, CPrintInfo& info);

    /// The drawable client area: the window's client area without the scroll bars shown.
    void GetClientRect(RECT* rect) const;

    // Scroll bars of the view's own, as numbers from min to max with no page size; a view shows
    // and hides them as it needs. `bar` is SB_HORZ or SB_VERT.
    void SetScrollRange(int bar, int min, int max, BOOL redraw = TRUE);
    void GetScrollRange(int bar, int* min, int* max) const;
    /// Clamped into the range; returns the previous position.
    int SetScrollPos(int bar, int pos, BOOL redraw = TRUE);
    int GetScrollPos(int bar) const override;
    void ShowScrollBar(UINT bar, BOOL show = TRUE);
    BOOL IsScrollBarShown(int bar) const;

    /// A buffered view keeps its picture in a buffer of its own: paint shows the buffer and draws
    /// it again (erase, prepare, OnDraw) only after Invalidate or a size change. Cursors and rubber
    /// bands draw into it between paints through GetClientDC, with the inverting raster
    /// operations the screen lacks.
    void SetBuffered(bool buffered);
    /// The buffer as a fresh client context (MM_TEXT, zero origins, stock pen and brush, R2_COPYPEN),
    /// drawn up to date first; null for a view that is not buffered. ShowBuffer puts what was drawn
    /// on the screen.
    CBufferDC* GetClientDC();
    void ShowBuffer();
    /// Draws the whole view again at the next paint.
    void Invalidate(BOOL erase = TRUE);

    /// The frame the view sits in (a window of its own or a document's tab), or null. The frame
    /// knows the views it holds, so this and ActivateInParentFrame live with it (ViewFrame.cpp).
    ui::ViewFrame* GetParentFrame() const;
    /// Makes this view the active one of the frame it sits in, if any.
    void ActivateInParentFrame();
    /// The view gains (`activate` TRUE) or loses the activation of its frame; `activated` is the
    /// view that has it now, `deactivated` the one that had it. The default does nothing.
    virtual void OnActivateView(BOOL, CView*, CView*) { }

    /// Mouse capture: mouse messages come to this view until ReleaseCapture (or the toolkit takes
    /// the capture away, which also frees a clipped cursor).
    void SetCapture();
    void ReleaseCapture();
    BOOL HasMouseCapture() const { return HasCapture(); }

protected:
    /// For views that make their window themselves: the identifier GetDlgCtrlID answers.
    void setDlgCtrlID(int id) { m_ctrlId = id; }
    /// Draws the view; called from paint with a CDC over the window (or over a printer page,
    /// with IsPrinting true).
    virtual void OnDraw(CDC* dc);
    /// Paints the background before OnDraw, with a context not yet prepared. The default fills
    /// the client area with the window's background colour. Returns TRUE when it painted.
    virtual BOOL OnEraseBkgnd(CDC* dc);

    // Messages, in client pixels with MK_ flags; a point is kept inside a clipped cursor's
    // rectangle. The defaults do nothing.
    virtual void OnLButtonDown(UINT, CPoint) { }
    virtual void OnLButtonUp(UINT, CPoint) { }
    virtual void OnLButtonDblClk(UINT, CPoint) { }
    virtual void OnRButtonDown(UINT, CPoint) { }
    virtual void OnRButtonUp(UINT, CPoint) { }
    virtual void OnRButtonDblClk(UINT, CPoint) { }
    virtual void OnMouseMove(UINT, CPoint) { }
    /// Keys as VK_ codes, with a repeat count of 1.
    virtual void OnKeyDown(UINT, UINT, UINT) { }
    virtual void OnKeyUp(UINT, UINT, UINT) { }
    /// A request of the view's horizontal scroll bar (SB_ codes); `pos` is the thumb position for
    /// SB_THUMBTRACK and SB_THUMBPOSITION.
    virtual void OnHScroll(UINT, UINT, wxScrollBar*) { }
    virtual void OnVScroll(UINT, UINT, wxScrollBar*) { }
    /// The drawable client size changed.
    virtual void OnSize(UINT, int, int) { }

private:
    struct Bar {
        wxScrollBar* control = nullptr;
        int min = 0;
        int max = 100;
        int pos = 0;
        bool shown = false;
    };
    void bindMessages();
    void placeScrollBars();
    void syncScrollBar(int bar);
    Bar& bar(int which) { return m_bars[which == SB_VERT ? 1 : 0]; }
    const Bar& bar(int which) const { return m_bars[which == SB_VERT ? 1 : 0]; }
    void onScroll(wxScrollEvent& event, int which);

    void renderBuffer();

    Bar m_bars[2];
    int m_ctrlId = 0;
    bool m_buffered = false;
    bool m_stale = true;
    std::unique_ptr<CBufferDC> m_buffer;
};

/// The MK_ flags of a mouse event's buttons and modifier keys.
UINT mouseKeyFlags(const wxMouseState& state);
/// The VK_ code of a toolkit key code (letters as upper case); 0 for keys without one.
UINT virtualKey(int wxKeyCode);

namespace ui {
/// The window name of a surface that its parent scrolls by moving it (an image canvas larger than
/// its view): the legibility check lets it reach past its parent and lie under its siblings.
inline constexpr const char* kScrolledSurfaceName = "scrolledSurface";

/// Keeps the mouse inside `screenRect` (right and bottom excluded) for the views of this program:
/// the points of their mouse messages are clamped into it. Null frees the cursor.
void ClipCursor(const RECT* screenRect);
/// The clipping rectangle, or null.
const RECT* clippedCursor();

/// Numbered cursors the program supplies (the library that shows them carries none).
void setCursorResource(int id, const wxCursor& cursor);
/// The cursor supplied under `id`, or the arrow when none was.
wxCursor loadCursor(int id);
/// The program's own cursor named `name` (ui/NamedCursors.h, without regard to case), or the arrow
/// for a name without a picture.
wxCursor loadNamedCursor(std::string_view name);
/// Whether events already wait to be handled by this thread, queued by the program or by the window
/// system, so that work for a mouse position that is already out of date can be skipped. The
/// window system's queue is not sorted by kind: any waiting event counts.
bool eventsPending();
/// Whether mouse moves already wait to be handled by this thread: the first event the toolkit has
/// read, or any event still in the window system's queue, is a pointer motion. Other events do not
/// count, so work that gives way to a newer mouse position is not skipped for a timer or a repaint.
bool mouseMovesPending();
} // namespace ui

class CFormView : public CView {
    DECLARE_DYNAMIC(CFormView)
public:
    /// `tpl` must outlive the view.
    explicit CFormView(const ui::DialogTemplate& tpl);
    /// Creates the window and the template's controls.
    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    wxWindow* GetDlgItem(int id) const;
    const ui::DialogTemplate& formTemplate() const { return m_template; }
    /// Moves the form's controls, hidden ones too, and draws the form anew. The toolkit's own
    /// scroll sets the allocation of every child, which it refuses for a hidden one (a form hides
    /// the controls of its inactive pages).
    void ScrollWindow(int dx, int dy, const wxRect* rect = nullptr) override;

protected:
    /// The size the form's controls need, in pixels; scrolling covers it.
    CSize formSize() const { return m_formSize; }

private:
    const ui::DialogTemplate& m_template;
    CSize m_formSize;
};
