// CBlotaraGraphView.cpp -- the graph window's view: commands, Inspector panes, delete, title and
// printing.
#include "graphswx/CBlotaraGraphView.h"

#include "graphswx/GraphPanes.h"

#include <graphs/GraphHost.h>
#include <inspector/CInspectorWnd.h>
#include <display/SharedPrinterSetup.h>
#include <graphs/CBlotaraGraphDoc.h>
#include <ui/DialogTemplate.h>
#include <ui/Gdi.h>
#include <ui/MDIFrame.h>
#include <ui/Message.h>
#include <ui/MessageBox.h>
#include <ui/Print.h>
#include <ui/PrintDataCopy.h>
#include <ui/RegisteredMessage.h>
#include <ui/WaitCursor.h>

#include <wx/checkbox.h>
#include <wx/print.h>

// Turns menu commands, keys and pane double-clicks into operations on the plotted graphs,
// Inspector panes and print jobs. Create binds a table of command ids: OnGraphCommand carries a
// command out and UpdateGraphCommand reports its enabled and checked state, so the two switches
// must stay in step. A view that gains the focus becomes the main frame's active graph view. The
// current pane class is shared by all graph views, while the mode command belongs to one view.
// OnPrint lays out the page for both the print dialog and printing to a file.
IMPLEMENT_DYNCREATE(CBlotaraGraphView, C2DDataView)
IMPLEMENT_DYNCREATE(CBlotaraHistogramView, CBlotaraGraphView)

const CRuntimeClass* CBlotaraGraphView::m_pCurrentPaneClass = nullptr;

namespace {

int messageBox(const char* text, UINT type)
{
    if (blotara::GraphHost* host = blotara::graphHost())
        return host->GraphMessageBox(text, type);
    return AfxMessageBox(text, type);
}

// Create binds a menu handler and an update handler for each id listed here. A new case in
// OnGraphCommand or UpdateGraphCommand is not reached from a menu until its id is added.
constexpr int kCommands[] = {
    CBlotaraGraphView::ID_FILE_PRINT,
    CBlotaraGraphView::ID_EDIT_CUT,
    CBlotaraGraphView::ID_EDIT_COPY,
    CBlotaraGraphView::ID_EDIT_PASTE,
    CBlotaraGraphView::ID_EDIT_DELETE,
    CBlotaraGraphView::ID_GRAPH_INFO,
    CBlotaraGraphView::ID_AXIS_ATTRIBUTES,
    CBlotaraGraphView::ID_LINE_ATTRIBUTES,
    CBlotaraGraphView::ID_SPLIT,
    CBlotaraGraphView::ID_MERGE,
    CBlotaraGraphView::ID_MAXIMIZE,
    CBlotaraGraphView::ID_RESTORE,
    CBlotaraGraphView::ID_SELECT,
    CBlotaraGraphView::ID_CREATE_FRAME,
    CBlotaraGraphView::ID_PREVIOUS_FRAME,
    CBlotaraGraphView::ID_RESET_FRAME,
    CBlotaraGraphView::ID_SELECT_BASELINE,
    CBlotaraGraphView::ID_SPLIT_PEAKS,
    CBlotaraGraphView::ID_DEFINE_PEAKS,
    CBlotaraGraphView::ID_NULL_MODE,
    CBlotaraGraphView::ID_PEAK_FINDER,
    CBlotaraGraphView::ID_AREA_REVIEW,
    CBlotaraGraphView::ID_AREA_REPORT,
    CBlotaraGraphView::ID_AUTO_AREA_REPORT,
    CBlotaraGraphView::ID_AREA_REPORT_SETUP,
};

} // namespace

CBlotaraGraphView::CBlotaraGraphView()
{
    // The pane shown when the view is made owns the Delete key while the focus is in it.
    const blotara::GraphPaneClasses& panes = blotara::graphPaneClasses();
    // Area Review is the fallback. A pane already open in the Inspector replaces it, provided its
    // requested class is one of the graph panes.
    m_pDeleteGuardPaneClass = panes.areaReview;
    if (blotara::GraphFrameHost* main = blotara::programMainFrame();
        main && main->FrameInspector() && main->FrameInspector()->m_pCurrentPane)
        if (blotara::isGraphPaneClass(main->FrameInspector()->m_pRequestedClass))
            m_pDeleteGuardPaneClass = main->FrameInspector()->m_pRequestedClass;
}

// Each frame pointer is cleared only if it still names this view, since another view may have
// taken its place; left set, it would dangle.
CBlotaraGraphView::~CBlotaraGraphView()
{
    blotara::GraphFrameHost* main = blotara::programMainFrame();
    if (main == nullptr)
        return;
    CInspectorWnd* insp = blotara::programInspector();
    if (main->GraphHostWindow().MDIGetActive() == nullptr && insp && insp->IsShown())
        insp->Hide();
    if (main->ActiveGraphView() == this)
        main->SetActiveGraphView(nullptr);
    if (main->ClosingGraphView() == this)
        main->SetClosingGraphView(nullptr);
}

BOOL CBlotaraGraphView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!C2DDataView::Create(parent, id, rect))
        return FALSE;
    for (int command : kCommands) {
        Bind(
            wxEVT_MENU,
            [this, command](wxCommandEvent& event) {
                if (!OnGraphCommand(command))
                    event.Skip();
            },
            ui::wxIdOf(command));
        Bind(
            wxEVT_UPDATE_UI,
            [this, command](wxUpdateUIEvent& event) {
                // Items start enabled with no check state. Check is called only if
                // UpdateGraphCommand gave a state, so plain commands such as Split are left
                // without a mark.
                bool enable = true;
                std::optional<bool> check;
                if (!UpdateGraphCommand(command, enable, check)) {
                    event.Skip();
                    return;
                }
                event.Enable(enable);
                if (check)
                    event.Check(*check);
            },
            ui::wxIdOf(command));
    }
    // Focus on the view or one of its panes makes it the view the graph panes act on.
    const auto focused = [this](wxEvent& event) {
        if (blotara::GraphFrameHost* main = blotara::programMainFrame())
            main->SetActiveGraphView(this);
        event.Skip();
    };
    Bind(wxEVT_SET_FOCUS, focused);
    Bind(wxEVT_CHILD_FOCUS, focused);
    // The keys reach the view from whichever pane holds the keyboard.
    Bind(wxEVT_CHAR_HOOK, [this](wxKeyEvent& event) {
        const int key = event.GetKeyCode();
        if (event.GetModifiers() != wxMOD_NONE || (key != WXK_DELETE && key != WXK_BACK)) {
            event.Skip(); // on to the frames' accelerators
            return;
        }
        OnDeleteKey();
        // Handled here: the frames above must not take the key a second time; the focused
        // window still gets it.
        event.DoAllowNextEvent();
    });
    return TRUE;
}

CBlotaraGraphDoc* CBlotaraGraphView::GetGraphDoc() const
{
    return dynamic_cast<CBlotaraGraphDoc*>(GetDocument());
}

// Puts the view in the null mode, so the mode items have a defined check state from the start. A
// read-only document titled Gel1 becomes "Gel1 (Read Only)".
void CBlotaraGraphView::OnInitialUpdate()
{
    C2DDataView::OnInitialUpdate();
    OnGraphCommand(ID_NULL_MODE);
    if (CBlotaraGraphDoc* doc = GetGraphDoc(); doc && doc->IsReadOnly())
        doc->SetTitle((doc->GetTitle() + " (Read Only)").c_str());
}

// Records the mode for the check marks in UpdateGraphCommand. It does not touch the plots; callers
// switch those with a separate call.
void CBlotaraGraphView::SetMode(UINT command)
{
    m_nModeCommand = command;
}

// A pane is checked while it is the last one any graph view showed and the Inspector is visible.
// The null test keeps a missing pane class from matching the initial null.
bool CBlotaraGraphView::PaneChecked(const CRuntimeClass* paneClass) const
{
    CInspectorWnd* insp = blotara::programInspector();
    return paneClass != nullptr && m_pCurrentPaneClass == paneClass && insp && insp->IsShown();
}

// Without a document, an Inspector or a pane class nothing changes and the caller is not told, so
// callers that go on to use the pane repeat these tests.
void CBlotaraGraphView::ShowGraphPane(const CRuntimeClass* paneClass)
{
    CDocument* doc = GetDocument();
    CInspectorWnd* insp = blotara::programInspector();
    if (doc == nullptr || insp == nullptr || paneClass == nullptr)
        return;
    insp->PreparePane(doc, paneClass);
    insp->ShowPane(doc, paneClass);
    m_pCurrentPaneClass = paneClass;
    // Hint 0 asks for a full rebuild: the line attribute and info panes refill their graph lists
    // and details on it.
    doc->UpdateAllViews(nullptr, 0, nullptr);
    if (!insp->IsShown())
        insp->Show();
    m_bPaneShown = 1;
}

// Works on the main frame's active graph view, which need not be this one. The document leaves the
// Inspector before the view is forgotten, because it is found through that view.
void CBlotaraGraphView::ReleaseInspectorPanes(BOOL destroy)
{
    blotara::GraphFrameHost* main = blotara::programMainFrame();
    CInspectorWnd* insp = blotara::programInspector();
    if (main == nullptr || main->ActiveGraphView() == nullptr)
        return;
    if (insp != nullptr)
        if (CDocument* doc = main->ActiveGraphView()->GetDocument())
            insp->RemoveDocument(doc, destroy);
    if (destroy)
        main->SetActiveGraphView(nullptr);
}

void CBlotaraGraphView::OnPaneDblClk(PanePart part)
{
    const int command = part == PanePart::Axis ? ID_AXIS_ATTRIBUTES : ID_LINE_ATTRIBUTES;
    // Posted: the clicks themselves (activation, pane selection) are handled first, and the main
    // window hands the command to the view that is active by then.
    CallAfter([command] {
        if (blotara::GraphFrameHost* main = blotara::programMainFrame())
            ui::sendCommand(&main->GraphHostWindow(), ui::wxIdOf(command));
    });
}

// True while the focused window's direct parent is a pane of the guard class, as when a field in
// it is being edited. Delete then belongs to the field and must not remove a graph. No focus, or a
// parent that is no CObject, gives false.
bool CBlotaraGraphView::DeleteBelongsToPane() const
{
    if (m_pDeleteGuardPaneClass == nullptr)
        return false;
    wxWindow* focus = wxWindow::FindFocus();
    wxWindow* parent = focus ? focus->GetParent() : nullptr;
    auto* object = dynamic_cast<CObject*>(parent);
    return object != nullptr && object->IsKindOf(m_pDeleteGuardPaneClass);
}

// The pane test comes before the question, so editing text in the guard pane does not raise a
// message box.
void CBlotaraGraphView::OnDeleteKey()
{
    if (DeleteBelongsToPane())
        return;
    if (messageBox("Delete the selected graph?", MB_YESNO | MB_ICONQUESTION) == IDNO)
        return;
    DeleteSelected();
}

// Deletes without asking; any confirmation is up to the caller.
void CBlotaraGraphView::DeleteSelected()
{
    vDelete();
    if (CDocument* doc = GetDocument())
        doc->SetModifiedFlag(1);
}

// True means the command is one of this view's, even if it had no effect, for example because a
// pane could not be shown. False makes the handler in Create skip the event, so it travels on.
bool CBlotaraGraphView::OnGraphCommand(int command)
{
    const blotara::GraphPaneClasses& panes = blotara::graphPaneClasses();
    switch (command) {
    case ID_FILE_PRINT:
        OnFilePrint();
        return true;
    case ID_EDIT_CUT:
        vCut();
        SetFocus();
        return true;
    case ID_EDIT_COPY:
        vCopy();
        SetFocus();
        return true;
    case ID_EDIT_PASTE:
        vPaste();
        SetFocus();
        return true;
    case ID_EDIT_DELETE:
        OnDeleteKey();
        return true;
    case ID_GRAPH_INFO:
        ShowGraphPane(panes.graphInfo);
        return true;
    case ID_AXIS_ATTRIBUTES:
        ShowGraphPane(panes.axisAttribute);
        return true;
    case ID_LINE_ATTRIBUTES: {
        ShowGraphPane(panes.lineAttribute);
        CInspectorWnd* insp = blotara::programInspector();
        // These are the conditions on which ShowGraphPane gives up. The Inspector's current pane
        // could then be an unrelated one and must not be told of a selection.
        if (GetDocument() == nullptr || insp == nullptr || panes.lineAttribute == nullptr)
            return true;
        // Finds the first selected graph. Of four graphs with the last two selected, index is 2;
        // with none selected it ends at 4, one past the last.
        const C2DGraphViewList all = GetSubviews();
        int index = 0;
        while (index < all.GetSize() && !all.GetAt(index)->bIsSelected())
            ++index;
        if (auto* follower = dynamic_cast<blotara::GraphSelectionFollower*>(insp->m_pCurrentPane))
            follower->GraphChosen(index);
        return true;
    }
    case ID_SPLIT:
        vSplit();
        return true;
    case ID_MERGE:
        vMerge();
        return true;
    case ID_MAXIMIZE:
        vMaximize();
        return true;
    case ID_RESTORE:
        vRestore();
        return true;
    case ID_SELECT:
    case ID_NULL_MODE:
        // Both ids store the null mode, so UpdateGraphCommand checks them together.
        SetMode(ID_NULL_MODE);
        vSetNullMode();
        return true;
    case ID_CREATE_FRAME:
        SetMode(ID_CREATE_FRAME);
        vSetZoomMode();
        return true;
    case ID_PREVIOUS_FRAME:
        SetMode(ID_PREVIOUS_FRAME);
        vSetReduceMode();
        return true;
    case ID_RESET_FRAME:
        vResetAxes();
        return true;
    case ID_SELECT_BASELINE:
        vSelectBaseline();
        return true;
    case ID_SPLIT_PEAKS:
        SetMode(ID_SPLIT_PEAKS);
        vSetSplitPeaksMode();
        return true;
    case ID_DEFINE_PEAKS:
        SetMode(ID_DEFINE_PEAKS);
        vSetDrawPeaksMode();
        return true;
    case ID_PEAK_FINDER:
        ShowGraphPane(panes.slopeInteg);
        return true;
    case ID_AREA_REVIEW:
        ShowGraphPane(panes.areaReview);
        return true;
    case ID_AREA_REPORT:
        ShowGraphPane(panes.areaReport);
        return true;
    case ID_AREA_REPORT_SETUP:
        // The options of this graph window only.
        if (blotara::GraphFrameHost* main = blotara::programMainFrame())
            main->AreaReportSetupOver(*this);
        return true;
    case ID_AUTO_AREA_REPORT: {
        ShowGraphPane(panes.slopeInteg);
        CInspectorWnd* insp = blotara::programInspector();
        if (GetDocument() == nullptr || insp == nullptr || insp->m_pCurrentPane == nullptr ||
            panes.slopeInteg == nullptr)
            return true;
        CView* pane = insp->m_pCurrentPane;
        // The box is ticked before the message goes out, so it is already set when the pane
        // handles REPORT. Posting delays that work until this command has returned.
        if (auto* display = dynamic_cast<wxCheckBox*>(pane->FindWindow(ui::wxIdOf(kDisplayReportBox))))
            display->SetValue(true);
        ui::postMessage(pane, ui::registerWindowMessage("REPORT"), 0, 0);
        return true;
    }
    default:
        return false;
    }
}

// Called with enable true and check empty, so a case writes only what differs: Reset Frame stays
// enabled by just returning true. False means the command is not handled here.
bool CBlotaraGraphView::UpdateGraphCommand(int command, bool& enable, std::optional<bool>& check)
{
    const blotara::GraphPaneClasses& panes = blotara::graphPaneClasses();
    switch (command) {
    case ID_FILE_PRINT:
        enable = bCanPrint();
        return true;
    case ID_EDIT_CUT:
        enable = bCanCut();
        return true;
    case ID_EDIT_COPY:
        enable = bCanCopy();
        return true;
    case ID_EDIT_PASTE:
        enable = bCanPaste();
        return true;
    case ID_EDIT_DELETE:
        enable = DeleteBelongsToPane() || bCanDelete();
        return true;
    case ID_GRAPH_INFO:
        check = PaneChecked(panes.graphInfo);
        return true;
    case ID_AXIS_ATTRIBUTES:
        check = PaneChecked(panes.axisAttribute);
        return true;
    case ID_LINE_ATTRIBUTES:
        check = PaneChecked(panes.lineAttribute);
        return true;
    case ID_SPLIT:
        enable = bCanSplit();
        return true;
    case ID_MERGE:
        enable = bCanMerge();
        return true;
    case ID_MAXIMIZE:
        // Maximize and Restore are never enabled together, since each needs the opposite state.
        enable = !bIsMaximized() && bCanMaximize();
        return true;
    case ID_RESTORE:
        enable = bIsMaximized();
        return true;
    case ID_SELECT:
    case ID_NULL_MODE:
        check = m_nModeCommand == ID_NULL_MODE;
        return true;
    case ID_CREATE_FRAME:
    case ID_PREVIOUS_FRAME:
        check = m_nModeCommand == static_cast<UINT>(command);
        return true;
    case ID_RESET_FRAME:
        return true;
    case ID_SELECT_BASELINE:
        // Any mode other than the null mode, such as frame creation or peak splitting, disables
        // baseline selection.
        enable = bCanSelectBaseline() && m_nModeCommand == ID_NULL_MODE;
        return true;
    case ID_SPLIT_PEAKS:
    case ID_DEFINE_PEAKS:
        enable = bCanModifyPeaks();
        check = m_nModeCommand == static_cast<UINT>(command);
        return true;
    case ID_PEAK_FINDER:
        check = PaneChecked(panes.slopeInteg);
        return true;
    case ID_AREA_REVIEW:
    case ID_AREA_REPORT:
        enable = bCanSelectBaseline();
        if (enable)
            check = PaneChecked(command == ID_AREA_REVIEW ? panes.areaReview : panes.areaReport);
        return true;
    case ID_AREA_REPORT_SETUP:
        return true;
    case ID_AUTO_AREA_REPORT:
        // No check mark: the item is a command, not a pane of its own.
        enable = bCanSelectBaseline();
        return true;
    default:
        return false;
    }
}

// ---- printing -----------------------------------------------------------------------------------

BOOL CBlotaraGraphView::OnPreparePrinting(CPrintInfo* info)
{
    info->SetMaxPage(1);
    return bCanPrint();
}

// Margins are half an inch in device units. A page of 4800 by 6600 pixels at 600 dpi gives a
// rectangle from 300, 300 to 4500, 6300. With at most one graph selected on portrait paper the
// bottom moves to 3150, which keeps the graph in the upper half.
void CBlotaraGraphView::OnPrint(CDC* dc, CPrintInfo* info)
{
    const int left = dc->GetDeviceCaps(LOGPIXELSX) / 2;
    const int top = dc->GetDeviceCaps(LOGPIXELSY) / 2;
    const int width = dc->GetDeviceCaps(HORZRES);
    const int height = dc->GetDeviceCaps(VERTRES);
    CRect draw(left, top, width - left, height - top);
    // The printer set by OnFilePrint decides first, then the orientation held by PrintToFile; with
    // neither, portrait is assumed.
    const wxPrintOrientation orientation =
        m_printer ? m_printer->GetPrintDialogData().GetPrintData().GetOrientation()
                  : m_printOrientation.value_or(wxPORTRAIT);
    const bool portrait = orientation == wxPORTRAIT;
    // The device's page is the paper as printed: portrait paper longer than wide stands tall.
    if (iGetNumSelected() <= 1 && portrait && height > width)
        draw.bottom /= 2;
    info->m_rectDraw = draw;
    C2DDataView::OnPrint(dc, info);
}

// m_printer points to a local object, so it is set just around Print, where OnPrint reads the
// orientation chosen in the dialog, and cleared before that object goes away.
bool CBlotaraGraphView::OnFilePrint()
{
    const std::optional<wxPrintData> before = blotara::GetSharedDevMode();
    wxPrintDialogData dialogData;
    if (before)
        dialogData.SetPrintData(ui::unsharedPrintData(*before));
    wxPrinter printer(&dialogData);
    const CDocument* doc = GetDocument();
    CViewPrintout printout(this, doc ? doc->GetTitle() : std::string());
    m_printer = &printer;
    const bool printed = printer.Print(this, &printout, true);
    m_printer = nullptr;
    // A cancelled dialog leaves the shared setup as it was; after a printing error the choices are
    // still kept.
    if (printer.GetLastError() != wxPRINTER_CANCELLED)
        KeepPrintSetup(printer.GetPrintDialogData().GetPrintData());
    return printed;
}

// Takes a copy, so the orientation can be replaced without touching the caller's data. If the view
// does not take the orientation, the shared one is put back, or the wxPrintData default if none is
// stored: landscape chosen in the dialog then holds for this job and is not carried to the next.
void CBlotaraGraphView::KeepPrintSetup(wxPrintData chosen) const
{
    if (!TakesPrintOrientation()) {
        const std::optional<wxPrintData> before = blotara::GetSharedDevMode();
        chosen.SetOrientation(before ? before->GetOrientation() : wxPrintData().GetOrientation());
    }
    const std::string name = chosen.GetPrinterName().utf8_string();
    blotara::SetSharedPrinterSetup(&chosen, &name);
}

// A given setup wins over the shared one. No wxPrinter is at hand here, so m_printOrientation
// tells OnPrint the orientation; it is reset afterwards so that it cannot affect a later print.
bool CBlotaraGraphView::PrintToFile(const std::string& path, const wxPrintData* setup)
{
    std::optional<wxPrintData> data;
    if (setup)
        data = *setup;
    else
        data = blotara::GetSharedDevMode();
    m_printOrientation = data ? std::optional<wxPrintOrientation>(data->GetOrientation()) : std::nullopt;
    const CDocument* doc = GetDocument();
    const bool printed =
        ui::printViewToFile(this, doc ? doc->GetTitle() : std::string(), path, data ? &*data : nullptr);
    m_printOrientation.reset();
    return printed;
}

// ---- the histogram view -------------------------------------------------------------------------

void CBlotaraHistogramView::OnInitialUpdate()
{
    // Goes straight to C2DDataView, so a read-only document gets no title suffix from this view.
    C2DDataView::OnInitialUpdate();
    OnGraphCommand(ID_NULL_MODE);
}

// Deletes at once, with no question and no test for a pane holding the focus.
void CBlotaraHistogramView::OnDeleteKey()
{
    DeleteSelected();
}

// Cut, Copy and Paste leave the focus where it is, and Line Attributes passes no selected graph to
// the pane. Commands not listed go to the graph view.
bool CBlotaraHistogramView::OnGraphCommand(int command)
{
    switch (command) {
    case ID_EDIT_CUT:
        vCut();
        return true;
    case ID_EDIT_COPY:
        vCopy();
        return true;
    case ID_EDIT_PASTE:
        vPaste();
        return true;
    case ID_LINE_ATTRIBUTES:
        ShowGraphPane(blotara::graphPaneClasses().lineAttribute);
        return true;
    case ID_RESET_FRAME:
        // After a reset the frame creation item shows as checked, whereas the graph view keeps its
        // former mode.
        SetMode(ID_CREATE_FRAME);
        vResetAxes();
        return true;
    default:
        return CBlotaraGraphView::OnGraphCommand(command);
    }
}

bool CBlotaraHistogramView::UpdateGraphCommand(int command, bool& enable, std::optional<bool>& check)
{
    if (command == ID_EDIT_DELETE) {
        enable = bCanDelete();
        return true;
    }
    return CBlotaraGraphView::UpdateGraphCommand(command, enable, check);
}
