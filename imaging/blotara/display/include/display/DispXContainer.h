// display/DispXContainer.h -- the document view of an image document: it builds the display (the
// display frame with its zooming view and canvas) at its first update, relays the display's zoom
// and scroll events to the other views of the document and replays theirs, writes the mouse-mode
// texts into the status bar, and prints the shown image below a header that the program draws.
#pragma once

#include "display/DispXCanvas.h"
#include "display/DispXPrintOptionsDlg.h"

#include <ui/View.h>

#include <functional>
#include <string>

class Img;

namespace blotara {

class DisplayDoc;

class DispXFrame;

/// The record the Print Options dialog edits, kept for the whole program.
struct ContainerPrintOptions {
    int flag = 0;
    wxWindow* owner = nullptr;
    PrintOptionsRecord record{1, 1, 0, 1.0F, 1.0};
};

/// What the header above a printed image took: its rows and its height in device units.
struct PrintedHeader {
    int rows = 0;
    int height = 0;
};

/// Draws the header above a printed image: `caption` is its file line, `image` the one printed.
using PrintHeaderDrawer = std::function<PrintedHeader(CDC& dc, Img* image, const std::string& caption)>;

class DispXContainer : public CView, public CanvasPrinter {
    DECLARE_DYNCREATE(DispXContainer)
public:
    DispXContainer();
    ~DispXContainer() override;

    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    void OnInitialUpdate() override;
    void OnUpdate(ui::DocumentView* sender, LPARAM hint, CObject* hintObject) override;

    /// Tells the other views of the document to run command `hint` (never 251).
    void NotifyDocument(int hint);
    /// Hands `event` (a zoom or scroll record) to the other views of the document.
    void RelayEvent(int hint, CObject* event);

    /// Makes the display's channel image the document's active image.
    virtual void ActivateViewImage(int ignored);
    virtual void OnContentsChanged() { }
    /// The document's title centred above the drawing rectangle (for derived views).
    virtual void PrintTitle(CDC* dc, CPrintInfo* info);
    /// The region that prints instead of the visible part (image pixels): by default the canvas's
    /// copy region put in order, or an empty rectangle when there is none. An image view with
    /// selected draw objects gives their rectangle.
    virtual void GetSelectedRegion(CRect& region) const;
    /// The header block with `caption` as its file line, and the page footer unless plain print
    /// or the block has no rows; moves the drawing rectangle's top below the block.
    virtual void PrintReportHeader(CDC* dc, CPrintInfo* info, const std::string& caption);
    /// Who draws the header of every printed image (the program's report header); without one a
    /// page has no header and no footer. Returns the drawer it replaces.
    static PrintHeaderDrawer SetPrintHeaderDrawer(PrintHeaderDrawer drawer);

    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    /// The caption of a printed page: path, sample range with units, zoom.
    std::string PrintCaptionText() const;
    /// The print and print preview commands; a container without a display refuses both.
    bool OnFilePrint() override;
    bool OnFilePrintPreview();
    /// Prints into a PostScript file, as a print dialog does when told to print to a file. Pages
    /// with a footer (plain print 0) use the program's shared printer set-up.
    bool PrintToFile(const std::string& path);

    /// Shows the Print Options dialog for `frame`'s display; IDOK when the record changed.
    static int RunPrintOptions(wxWindow* owner, DispXFrame* frame, const std::string& title, Img* image);
    static ContainerPrintOptions& PrintOptions();

    DispXFrame* GetDisplayFrame() const { return m_frame; }
    DisplayDoc* GetImageDocument() const;
    bool IsInactive() const { return m_inactive != 0; }

    /// Zoom factor given to the display when it is built.
    double m_initialZoom = 1.0;
    /// 1: pages carry no footer.
    int m_plainPrint = 1;

protected:
    void OnDraw(CDC* dc) override;
    BOOL OnEraseBkgnd(CDC* dc) override;
    void OnSize(UINT type, int cx, int cy) override;

private:
    void writeStatus(int mode, unsigned message, const std::string& text);

    DispXFrame* m_frame = nullptr;
    int m_inactive = 1;
};

} // namespace blotara
