// DispXContainer.cpp -- the document view that holds one display of an image document.
#include "display/DispXContainer.h"

#include "display/ContainerText.h"
#include "display/DispXCanvas.h"
#include "display/DispXFrame.h"
#include "display/DispXView.h"
#include "display/DisplayDoc.h"
#include "display/DisplayEvents.h"
#include "display/MainStatusBar.h"
#include "display/SharedPrinterSetup.h"

#include <imag/ImgDoc.h>

#include <ui/Frame.h>
#include <ui/Gdi.h>
#include <ui/Print.h>
#include <ui/Splitter.h>

#include <wx/print.h>
#include <wx/printdlg.h>
#include <wx/statusbr.h>
#include <wx/utils.h>

#include <algorithm>
#include <utility>

namespace blotara {

// The framework can create this view from its runtime class, which needs a default constructor.
// The window therefore comes later, in Create, and the display frame later still, in
// OnInitialUpdate; until then m_frame is null and the methods below test for that.
IMPLEMENT_DYNCREATE(DispXContainer, CView)

namespace {
// These are compared with the result of ui::templateIdOf, not with the raw id of the menu event.
constexpr int kCommandPrint = 57607;
constexpr int kCommandPrintPreview = 57609;
constexpr int kCommandInsertObject = 57856;
// NotifyDocument drops this hint; RelayEvent does not test for it.
constexpr int kHintNeverRelayed = 251;

// The drawer is one per process, shared by all containers, and is built on first use. It is
// returned by reference so that SetPrintHeaderDrawer can swap it in place.
PrintHeaderDrawer& printHeaderDrawer()
{
    static PrintHeaderDrawer drawer;
    return drawer;
}
} // namespace

DispXContainer::DispXContainer() = default;

DispXContainer::~DispXContainer()
{
    // Set before the frame is destroyed, so that a callback fired during the teardown stops in
    // NotifyDocument or RelayEvent and does not reach the document.
    m_inactive = 1;
    if (m_frame != nullptr) {
        // A child window is deleted at once by Destroy.
        m_frame->Destroy();
        m_frame = nullptr;
    }
}

BOOL DispXContainer::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!CView::Create(parent, id, rect))
        return FALSE;
    m_frame = nullptr;
    m_inactive = 0;
    SetCursor(wxCursor(wxCURSOR_ARROW));
    // Focus given to the container is passed on to the canvas. Skip lets the default focus
    // handling run as well, and the FindFocus test avoids taking focus again when the canvas
    // already has it.
    Bind(wxEVT_SET_FOCUS, [this](wxFocusEvent& event) {
        event.Skip();
        if (m_frame == nullptr)
            return;
        DispXCanvas* canvas = m_frame->GetCanvas();
        if (canvas != nullptr && wxWindow::FindFocus() != canvas)
            canvas->TakeFocus();
    });
    Bind(wxEVT_MENU, [this](wxCommandEvent& event) {
        switch (ui::templateIdOf(event.GetId())) {
        case kCommandPrint:
            OnFilePrint();
            break;
        case kCommandPrintPreview:
            OnFilePrintPreview();
            break;
        // Handled without Skip, so the command ends here and does nothing.
        case kCommandInsertObject:
            break;
        default:
            event.Skip();
        }
    });
    return TRUE;
}

DisplayDoc* DispXContainer::GetImageDocument() const
{
    // Gives null when the view has no document as well as when the document is of another type.
    return dynamic_cast<DisplayDoc*>(GetDocument());
}

void DispXContainer::OnInitialUpdate()
{
    DisplayDoc* doc = GetImageDocument();
    // A second call finds m_frame set and leaves the existing display alone.
    if (doc == nullptr || m_frame != nullptr)
        return;
    wxBusyCursor wait;
    // Stays -1 when the view is not a splitter pane; the frame is then told -1 but shows image 0.
    int channel = -1;
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent())) {
        int row = 0, col = 0;
        // Panes are numbered row by row: with 2 columns, row 1 and column 0 give channel 1 * 2 + 0
        // = 2.
        if (splitter->IsChildPane(this, &row, &col))
            channel = row * splitter->GetColumnCount() + col;
    }
    Img* image = channel >= 0 ? doc->GetAt(channel) : doc->GetAt(0);
    CRect client;
    GetClientRect(&client);
    // Held in a local until it has passed the checks, so m_frame does not point to a frame that
    // failed to set itself up.
    auto* frame = new DispXFrame(image, this, client, doc, channel);
    if (frame->GetState() != 0 || frame->GetView() == nullptr) {
        // A frame whose window was never made is ours to delete; one that has a window goes
        // with it.
        if (frame->GetHandle() != nullptr)
            frame->Destroy();
        else
            delete frame;
        return;
    }
    m_frame = frame;
    DispXView* view = frame->GetView();
    // The initial zoom is a canvas zoom, as the magnification commands give it; the stored
    // factor is derived from the fraction, as every zoom stores it, so that later zooms, which
    // start from the factor, start from what the canvas shows.
    if (auto fraction = DispXView::ZoomToFraction(m_initialZoom, 1e-7)) {
        view->SetZoomNumerator(fraction->numerator);
        view->SetZoomDenominator(fraction->denominator);
        // For example, a fraction worth 0.5 with a physical factor of 0.25 stores a zoom factor of
        // 2. If ZoomToFraction gives no fraction, the view keeps the zoom it was built with.
        view->SetZoomFactor(fraction->value() / view->PhysicalFactor());
    }
    frame->SetOwner(this);
    // The callbacks below capture nothing and get this container back through their context
    // argument. The raw pointer holds because the destructor destroys the frame before the
    // container is gone.
    frame->SetContext(this);
    frame->SetStatusCallback([](void* context, DispXFrame*, unsigned, int, int, unsigned message, int mode,
                                const std::string& text) {
        // The callback receives message before mode, while writeStatus takes mode first.
        static_cast<DispXContainer*>(context)->writeStatus(mode, message, text);
    });
    frame->SetHintCallback([](void* context, DispXFrame*, int hint) {
        if (context)
            static_cast<DispXContainer*>(context)->NotifyDocument(hint);
    });
    // Deactivation is ignored. On activation the parent window is raised first, then the keyboard
    // focus goes to the canvas of the activated frame.
    frame->SetActivationCallback([](void* context, DispXFrame* f, int active) {
        if (active == 0)
            return;
        if (ui::ViewFrame* parent = static_cast<DispXContainer*>(context)->GetParentFrame())
            parent->GetFrameWindow()->Raise();
        if (DispXCanvas* canvas = f->GetCanvas())
            canvas->TakeFocus();
    });
    // The event travels with hint 0, since OnUpdate picks its action from the object's type when
    // there is one.
    frame->SetEventCallback([](void* context, DispXFrame*, CObject* event) {
        if (context)
            static_cast<DispXContainer*>(context)->RelayEvent(0, event);
    });
    view->CenterOn(0, 0);
    if (DispXCanvas* canvas = frame->GetCanvas())
        canvas->TakeFocus();
    frame->Show();
    frame->Update();
}

// Receives what other views sent through NotifyDocument or RelayEvent. Without an object the hint
// is itself the canvas command; with one the hint is ignored and the type decides, an unknown type
// having no effect.
void DispXContainer::OnUpdate(ui::DocumentView*, LPARAM hint, CObject* hintObject)
{
    if (m_inactive != 0 || m_frame == nullptr || m_frame->GetView() == nullptr)
        return;
    DispXView* view = m_frame->GetView();
    if (hintObject == nullptr) {
        view->ForwardCanvasCommand(static_cast<int>(hint));
    } else if (auto* zoom = dynamic_cast<EventZoomReduce*>(hintObject)) {
        view->ApplyZoomEvent(zoom->factor, zoom->x, zoom->y);
    } else if (auto* stack = dynamic_cast<EventZoomStack*>(hintObject)) {
        view->ApplyZoomStackEvent(stack->type);
    } else if (auto* scroll = dynamic_cast<EventScroll*>(hintObject)) {
        view->ApplyScrollEvent(*scroll);
    }
}

void DispXContainer::NotifyDocument(int hint)
{
    CDocument* doc = GetDocument();
    // The container names itself as the sender, which by MFC convention UpdateAllViews skips, so
    // the view that raised the hint does not get it back.
    if (doc != nullptr && m_inactive == 0 && hint != kHintNeverRelayed)
        doc->UpdateAllViews(this, hint, nullptr);
}

void DispXContainer::RelayEvent(int hint, CObject* event)
{
    CDocument* doc = GetDocument();
    if (doc != nullptr && m_inactive == 0)
        doc->UpdateAllViews(this, hint, event);
}

void DispXContainer::ActivateViewImage(int)
{
    DisplayDoc* doc = GetImageDocument();
    DispXCanvas* canvas = m_frame ? m_frame->GetCanvas() : nullptr;
    if (doc == nullptr || canvas == nullptr)
        return;
    // A display outside a splitter may have channel -1, which maps to image 0, the one
    // OnInitialUpdate showed for it.
    doc->SetActiveImage(canvas->GetChannel() >= 0 ? canvas->GetChannel() : 0);
}

void DispXContainer::writeStatus(int mode, unsigned message, const std::string& text)
{
    wxStatusBar* bar = mainStatusBar();
    if (bar == nullptr)
        return;
    // A pane without a value leaves its field's present text standing. The field counts are
    // checked too, so a bar with one field shows messages but no mode.
    const StatusPanes panes = ContainerStatusPanes(mode, message, text);
    const int fields = bar->GetFieldsCount();
    if (panes.messages && fields > 0)
        bar->SetStatusText(wxString::FromUTF8(*panes.messages), 0);
    if (panes.mode && fields > 1)
        bar->SetStatusText(wxString::FromUTF8(*panes.mode), 1);
    bar->Update();
}

BOOL DispXContainer::OnEraseBkgnd(CDC* dc)
{
    // Reporting the background as erased avoids flicker, because OnSize keeps the frame over the
    // whole client area.
    if (m_frame != nullptr)
        return TRUE;
    return CView::OnEraseBkgnd(dc);
}

void DispXContainer::OnSize(UINT, int cx, int cy)
{
    if (m_frame != nullptr)
        m_frame->setPlacement(CRect(0, 0, cx, cy));
}

// ---------------------------------------------------------------- printing

bool DispXContainer::OnFilePrint()
{
    if (m_frame == nullptr)
        return false;
    const CDocument* doc = GetDocument();
    const std::string title = doc ? doc->GetTitle() : std::string();
    // Plain printing goes straight to the toolkit and neither reads nor changes the shared printer
    // set-up.
    if (m_plainPrint != 0)
        return ui::printView(this, title);
    // Pages with a footer are the image view's: they share the printer set-up with the reports,
    // and like them go to a PostScript file when the dialog chose one (the toolkit's own printer
    // ignores a file chosen through the dialog's data).
    wxPrintData setup;
    // The dialog starts from the shared set-up if there is one, otherwise from default print data.
    if (auto shared = GetSharedDevMode())
        setup = *shared;
    // Leaving here on cancel keeps the shared set-up as it was, since it is stored further down.
    if (!ui::choosePrinter(this, setup))
        return false;
    const std::string name = setup.GetPrinterName().utf8_string();
    SetSharedPrinterSetup(&setup, &name);
    return ui::printViewTo(this, title, setup);
}

bool DispXContainer::PrintToFile(const std::string& path)
{
    if (m_frame == nullptr)
        return false;
    const CDocument* doc = GetDocument();
    const std::string title = doc ? doc->GetTitle() : std::string();
    // Kept in a local because printViewToFile gets a pointer into it. That pointer is null for
    // plain printing and when no set-up has been shared yet.
    std::optional<wxPrintData> shared;
    if (m_plainPrint == 0)
        shared = GetSharedDevMode();
    return ui::printViewToFile(this, title, path, shared ? &*shared : nullptr);
}

// One set of options serves all containers and lasts until the program ends.
ContainerPrintOptions& DispXContainer::PrintOptions()
{
    static ContainerPrintOptions options;
    return options;
}

int DispXContainer::RunPrintOptions(wxWindow* owner, DispXFrame* frame, const std::string&, Img*)
{
    ContainerPrintOptions& options = PrintOptions();
    // The current zoom is written before the dialog opens, so it stays in the shared record even
    // if the user cancels; owner and flag change on IDOK alone.
    if (frame && frame->GetView())
        options.record.zoomFactor = frame->GetView()->GetZoomFactor();
    const int answer = runPrintOptionsDialog(owner, options.record);
    if (answer != IDOK)
        return answer;
    options.owner = owner;
    options.flag = 0;
    return answer;
}

bool DispXContainer::OnFilePrintPreview()
{
    if (m_frame == nullptr)
        return false;
    const CDocument* doc = GetDocument();
    return ui::previewView(this, doc ? doc->GetTitle() : std::string());
}

BOOL DispXContainer::OnPreparePrinting(CPrintInfo* info)
{
    // Printing needs the display it prints from.
    if (m_frame == nullptr || m_frame->GetCanvas() == nullptr)
        return FALSE;
    // The image is printed on a single page, which is why the footer can be the fixed text "Page
    // 1".
    info->SetMaxPage(1);
    return TRUE;
}

std::string DispXContainer::PrintCaptionText() const
{
    DispXCanvas* canvas = m_frame ? m_frame->GetCanvas() : nullptr;
    if (canvas == nullptr)
        return {};
    const ImgInfo& info = canvas->GetInfo();
    const CDocument* doc = GetDocument();
    return PrintCaption(doc ? doc->GetPathName() : std::string(), info.minSampleValue, info.maxSampleValue,
                        info.fileUnits, m_frame->GetView()->GetZoomFactor());
}

void DispXContainer::OnPrint(CDC* dc, CPrintInfo* info)
{
    if (m_frame == nullptr || m_frame->GetCanvas() == nullptr)
        return;
    // The header must come first because it moves m_rectDraw.top down by its height. With a top of
    // 0 and a header of 120, the window origin becomes -120, so in MM_TEXT logical y 0 falls 120
    // units down the page, below the header.
    PrintReportHeader(dc, info, PrintCaptionText());
    dc->SetWindowOrg(info->m_rectDraw.left, -info->m_rectDraw.top);
    OnDraw(dc);
}

void DispXContainer::PrintReportHeader(CDC* dc, CPrintInfo* info, const std::string& caption)
{
    DispXCanvas* canvas = m_frame ? m_frame->GetCanvas() : nullptr;
    if (canvas == nullptr)
        return;
    PrintedHeader header;
    // An empty drawer, or a null dc, means no header is drawn.
    if (const PrintHeaderDrawer& draw = printHeaderDrawer(); draw && dc != nullptr)
        header = draw(*dc, canvas->GetImage(), caption);
    canvas->SetPrintOffset(header.height);
    info->m_rectDraw.top += header.height;
    // The rows test also guards the division below. The band is one header row high at the foot of
    // the page: a header of 120 in 4 rows on a page of 3000 gives 2970 to 3000.
    if (m_plainPrint == 0 && header.rows > 0) {
        const int pageWidth = dc->GetDeviceCaps(HORZRES);
        const int pageHeight = dc->GetDeviceCaps(VERTRES);
        CRect band(0, pageHeight - header.height / header.rows, pageWidth, pageHeight);
        dc->DrawText("-- Page 1 --", &band, DT_CENTER | DT_SINGLELINE);
    }
}

// Returns the previous drawer, so a caller can put it back later. Passing an empty one turns the
// header off.
PrintHeaderDrawer DispXContainer::SetPrintHeaderDrawer(PrintHeaderDrawer drawer)
{
    return std::exchange(printHeaderDrawer(), std::move(drawer));
}

void DispXContainer::GetSelectedRegion(CRect& region) const
{
    // The output is written on each path, so a caller sees an empty rectangle when there is no
    // canvas or a coordinate is negative.
    region = CRect(0, 0, 0, 0);
    DispXCanvas* canvas = m_frame ? m_frame->GetCanvas() : nullptr;
    if (canvas == nullptr)
        return;
    const CRect copy = canvas->CopyRegion();
    if (copy.left < 0 || copy.top < 0 || copy.right < 0 || copy.bottom < 0)
        return;
    // The corners may come in either order, depending on how the region was dragged; (40, 30, 10,
    // 20) becomes (10, 20, 40, 30).
    region = CRect(std::min(copy.left, copy.right), std::min(copy.top, copy.bottom),
                   std::max(copy.left, copy.right), std::max(copy.top, copy.bottom));
}

void DispXContainer::PrintTitle(CDC* dc, CPrintInfo* info)
{
    CFont font;
    LOGFONT lf{};
    lf.lfHeight = 75;
    font.CreateFontIndirect(&lf);
    CFont* old = dc->SelectObject(&font);
    const UINT align = dc->SetTextAlign(TA_CENTER | TA_TOP);
    const CDocument* doc = GetDocument();
    // With TA_CENTER the x given is the middle of the text, so a right edge of 2000 centres the
    // title on 1000.
    dc->TextOut(info->m_rectDraw.right / 2, -100, doc ? doc->GetTitle() : std::string());
    dc->SetTextAlign(align);
    // The old font has to be back in the dc before the local font is destroyed on return, since a
    // GDI font must not be deleted while selected.
    dc->SelectObject(old);
}

void DispXContainer::OnDraw(CDC* dc)
{
    // On screen the frame's own windows do the painting, so this draws for a printing dc alone,
    // reached from OnPrint once the header has set the offset.
    if (!dc->IsPrinting() || m_frame == nullptr || m_frame->GetCanvas() == nullptr)
        return;
    m_frame->GetCanvas()->PrintImage(dc);
}

} // namespace blotara
