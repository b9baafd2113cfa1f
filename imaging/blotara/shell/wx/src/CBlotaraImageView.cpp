// CBlotaraImageView.cpp -- the image view: title, activation and the image commands.
#include "shellwx/CBlotaraImageView.h"

#include "shellwx/ArrangedFrame.h"
#include "shellwx/CToolbarConfigDlg.h"
#include "shellwx/ImageFrameHost.h"
#include "shellwx/TemplateChoosers.h"
#include "shellwx/CanvasToolView.h"

#include <core/Notifier.h>
#include <display/ColorMapper.h>
#include <display/DispXCanvas.h>
#include <display/DispXFrame.h>
#include <display/DispXMgr.h>
#include <display/DispXView.h>
#include <display/ZQColorMapperDlg.h>
#include <drawobj/DBAccess.h>
#include <drawobj/DOMDoc.h>
#include <drawobj/DOMgrDoc.h>
#include <drawobj/MDrawObject.h>
#include <drawobj/MDrawObjectMgr.h>
#include <drawobj/MToolMgr.h>
#include <imag/DataSet.h>
#include <inspector/CImagePropertiesWnd.h>
#include <inspector/CInspectorWnd.h>
#include <imag/DiscardImage.h>
#include <reportswx/CImageSaveDlg.h>
#include <shell/CBlotaraImageDoc.h>
#include <shell/ImageDocHost.h>
#include <shell/ImageFrameRules.h>
#include <shell/ImageViewText.h>
#include <ui/ClipboardSession.h>
#include <ui/DialogTemplate.h>
#include <ui/MessageBox.h>
#include <ui/MDIFrame.h>
#include <ui/Splitter.h>
#include <ui/WaitCursor.h>

#include <algorithm>

#include <wx/app.h>
#include <wx/clipbrd.h>
#include <wx/dataobj.h>
#include <wx/image.h>

using DispXContainer = blotara::DispXContainer;
// Connects one image pane to its document, to the drawing objects shown on it and to the main
// window around it. OnInitialUpdate ties the canvas to this pane's object document, and the
// destructor unties it again. UpdateTitle works out which channel the pane shows; RenderRegion,
// the insert command and the inspector look-up then read that channel index. Menu commands arrive
// at onCommand, which passes them to a handler, while onUpdateCommand enables or disables some of
// them. The look-ups give null when a link in the chain of windows and documents is missing, so
// callers test before use.
IMPLEMENT_DYNCREATE(CBlotaraImageView, DispXContainer)

namespace {

ImageFrameHost* mainFrame()
{
    return applicationImageFrame();
}

// Whether a child window of the main window other than `going` (the one being closed) stays
// open; one being destroyed does not count.
bool anyChildWindowLeft(CMDIFrameWnd& main, const wxWindow* going)
{
    wxWindow* client = main.GetClientWindow();
    if (client == nullptr)
        return false;
    // Only direct children of the client window are looked at, and only MDI child frames among
    // them count. A null going leaves no frame out.
    for (wxWindow* child : client->GetChildren())
        if (child != going && dynamic_cast<CMDIChildWnd*>(child) != nullptr && !child->IsBeingDeleted())
            return true;
    return false;
}

// Puts `image` on the clipboard as its only content; false when the clipboard could not be
// opened or refused it.
bool placeOnClipboard(const wxImage& image, bool& opened)
{
    const ui::ClipboardSession clipboard;
    // Reported apart from the result so that a caller can tell a clipboard that did not open from
    // one that refused the data; OnEditCopyImage shows its message only for the second.
    opened = clipboard.IsOpen();
    if (!opened)
        return false;
    // Clearing comes before the image check, so an invalid image still empties the clipboard and
    // then gives false.
    wxTheClipboard->Clear();
    // The clipboard takes ownership of the data object, so it must not be deleted here.
    return image.IsOk() && wxTheClipboard->SetData(new wxBitmapDataObject(wxBitmap(image)));
}

// The type code of a rectangle object.
constexpr int kRectangleType = 1002;

} // namespace

// Start-up zoom and remembered inspector pane come from the main window. Without one,
// m_initialZoom is left as it was initialised and the pane look-up is given null.
CBlotaraImageView::CBlotaraImageView()
{
    ImageFrameHost* frame = mainFrame();
    if (frame != nullptr)
        m_initialZoom = frame->StartupMagnification();
    m_pInspectorPane = blotara::rememberedPaneClass(frame ? frame->FrameInspector() : nullptr);
}

CBlotaraImageView::~CBlotaraImageView()
{
    // Must come first: the object and tool managers were given raw pointers to m_objectView, which
    // dies with this view while their document may live on.
    unbindObjects();
    ImageFrameHost* frame = mainFrame();
    if (frame == nullptr)
        return;
    // The main window must not keep a pointer to a view that is going away.
    if (frame->ActiveImageView() == this)
        frame->SetActiveImageView(nullptr);
    // With the last child window gone the tool windows have nothing left to show.
    const wxWindow* ownFrame = this;
    // Climbs from the view itself to the MDI child around it, or to null if there is none. That
    // frame can still be in the client window's list while it closes, so it is passed on to be
    // left out of the count.
    while (ownFrame != nullptr && dynamic_cast<const CMDIChildWnd*>(ownFrame) == nullptr)
        ownFrame = ownFrame->GetParent();
    // When the main window itself is being deleted, its tool windows are not touched from here.
    if (!frame->HostWindow().IsBeingDeleted() && !anyChildWindowLeft(frame->HostWindow(), ownFrame)) {
        if (CInspectorWnd* inspector = frame->FrameInspector(); inspector && inspector->IsShown())
            inspector->Hide();
        if (CImagePropertiesWnd* properties = frame->ImageProperties(); properties && properties->IsShown())
            properties->Hide();
    }
}

BOOL CBlotaraImageView::Create(wxWindow* parent, int id, const CRect& rect)
{
    if (!DispXContainer::Create(parent, id, rect))
        return FALSE;
    // Bound without an id, so each menu event that reaches the view goes to onCommand, which has
    // to skip the ones it does not know or they would stop here.
    Bind(wxEVT_MENU, &CBlotaraImageView::onCommand, this);
    // Copy image, copy window bitmap and color mapping are not in this list, so this view does not
    // set their enabled state; their handlers test for themselves whether there is anything to
    // work on.
    for (int command :
         {kCopyImageToFile, kExportDrawObjects, kInsertDrawObjects, kEditDelete, kImpulseFilter})
        Bind(wxEVT_UPDATE_UI, &CBlotaraImageView::onUpdateCommand, this, ui::wxIdOf(command));
    // Moving the focus into the pane refreshes the title and, through UpdateTitle, the document's
    // current channel. Skip lets the event travel on to the parent windows.
    Bind(wxEVT_CHILD_FOCUS, [this](wxChildFocusEvent& event) {
        UpdateTitle();
        event.Skip();
    });
    return TRUE;
}

void CBlotaraImageView::OnInitialUpdate()
{
    DispXContainer::OnInitialUpdate();
    // The canvas hands its tool-mode mouse events and its drawing to the object document; the
    // document needs a tool manager on the same objects for the draw tools.
    DOMDoc* target = GetTargetDocument();
    blotara::DispXCanvas* canvas = GetCanvas();
    if (target == nullptr || canvas == nullptr)
        return;
    // Made only when the document has none yet, so views on the same object document share one
    // tool manager.
    if (target->getToolManager() == nullptr) {
        auto tools = std::make_unique<MToolMgr>();
        tools->setObjectManager(target->getObjectManager());
        target->setToolManager(std::move(tools));
    }
    // The old adapter has to be released before the next line replaces it: the assignment destroys
    // it, and the managers of the earlier document may still point to it.
    unbindObjects();
    m_objectView = std::make_unique<CanvasToolView>(*canvas, *this);
    if (MDrawObjectMgr* manager = target->getObjectManager())
        manager->setView(m_objectView.get());
    target->getToolManager()->setOwner(m_objectView.get());
    // Remembered so that unbindObjects lets go of the very document bound here, even if
    // GetTargetDocument would give another one by then.
    m_boundDocument = target;
    canvas->AttachNotifier(target);
}

// Does nothing unless a document is bound, so it can be called before the first binding and more
// than once. The adapter itself is not freed here; it stays until it is replaced or the view is
// destroyed.
void CBlotaraImageView::unbindObjects()
{
    if (m_boundDocument == nullptr || m_objectView == nullptr)
        return;
    // The document may hold another view's adapter by now; only this one's is let go.
    if (MDrawObjectMgr* manager = m_boundDocument->getObjectManager())
        manager->releaseView(m_objectView.get());
    if (MToolMgr* tools = m_boundDocument->getToolManager())
        tools->setOwner(nullptr);
    m_boundDocument = nullptr;
}

// A pane in the first row of a splitter gets the object document of its column, so the right-hand
// one of two panes gets document 1. A view outside a splitter, or not found in that row, gets the
// merged document.
DOMDoc* CBlotaraImageView::GetTargetDocument() const
{
    CBlotaraImageDoc* doc = GetImageDoc();
    DOMgrDoc* holder = doc ? doc->GetDOMgrDoc() : nullptr;
    if (holder == nullptr)
        return nullptr;
    if (auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent()))
        for (int c = 0; c < splitter->GetColumnCount(); ++c)
            if (splitter->GetPane(0, c) == this)
                return holder->getDocument(c);
    return holder->getMergedDocument();
}

blotara::DispXView* CBlotaraImageView::GetDisplayView() const
{
    blotara::DispXFrame* frame = GetDisplayFrame();
    return frame ? frame->GetView() : nullptr;
}

blotara::DispXCanvas* CBlotaraImageView::GetCanvas() const
{
    blotara::DispXView* view = GetDisplayView();
    return view ? view->GetCanvas() : nullptr;
}

CBlotaraImageDoc* CBlotaraImageView::GetImageDoc() const
{
    return dynamic_cast<CBlotaraImageDoc*>(GetImageDocument());
}

// The nearest ArrangedFrame among the parent windows decides; a view with none above it counts as
// a single arrangement.
int CBlotaraImageView::Arrangement() const
{
    for (wxWindow* w = GetParent(); w != nullptr; w = w->GetParent())
        if (auto* frame = dynamic_cast<const ArrangedFrame*>(w))
            return frame->Arrangement();
    return blotara::kArrangementSingle;
}

void CBlotaraImageView::ActivateViewImage(int ignored)
{
    DispXContainer::ActivateViewImage(ignored);
    // The main window is told only when the active view really changes, which avoids repeated
    // notices for the view that is already active.
    if (ImageFrameHost* frame = mainFrame(); frame && frame->ActiveImageView() != this)
        frame->ImageViewActivated(this);
}

void CBlotaraImageView::UpdateTitle()
{
    CBlotaraImageDoc* doc = GetImageDoc();
    if (doc == nullptr)
        return;
    const int arrangement = Arrangement();
    auto* splitter = dynamic_cast<CSplitterWnd*>(GetParent());
    // Stays 0 outside a splitter; the splitter flag passed below tells that case apart from a real
    // first column.
    int column = 0;
    if (splitter != nullptr)
        for (int c = 0; c < splitter->GetColumnCount(); ++c)
            if (splitter->GetPane(0, c) == this)
                column = c;
    m_nChannelIndex = blotara::ImageViewChannelIndex(arrangement, splitter != nullptr, column);
    const std::string path = doc->GetPathName();
    const blotara::ImageViewTitleInput input{path,      m_nChannelIndex, arrangement,
                                             IsShown(), doc->GetSize(),  doc->IsReadOnly() != 0};
    // The size check keeps the document's current channel within its images: index 1 on a document
    // with one image leaves m_nCurrentChannel as it was.
    if (blotara::ImageViewTitleNamesChannel(input) && m_nChannelIndex < doc->GetSize())
        doc->m_nCurrentChannel = m_nChannelIndex;
    const std::string title = blotara::ImageViewTitle(input);
    doc->SetTitle(title.c_str());
    // The frame's tab shows the document's title.
    for (wxWindow* w = GetParent(); w != nullptr; w = w->GetParent())
        if (auto* frame = dynamic_cast<CMDIChildWnd*>(w)) {
            frame->SetTitle(wxString::FromUTF8(title));
            break;
        }
}

// Gives width times height packed pixels, or an empty vector when there is no document, the mapper
// is not a ZQColorMapper or the region has no area. Callers have to normalise the region first,
// since a negative width counts as no area.
std::vector<std::uint32_t> CBlotaraImageView::RenderRegion(const CRect& region) const
{
    CBlotaraImageDoc* doc = GetImageDoc();
    const int width = region.Width();
    const int height = region.Height();
    auto* mapper = doc ? dynamic_cast<blotara::ZQColorMapper*>(doc->pGetColorMapper()) : nullptr;
    if (mapper == nullptr || width <= 0 || height <= 0)
        return {};
    std::vector<DataSource*> caches;
    // The pointers are borrowed from the document's own list and are used only for the call below.
    for (auto& cache : *doc->pGetDiscImage())
        caches.push_back(cache.get());
    // Index -1, an overlay or a document with one image is drawn as a composite, and channel 0 is
    // passed along. Otherwise one channel is drawn: index 1 side by side with two images asks for
    // channel 1 alone.
    const bool composite =
        m_nChannelIndex == -1 || Arrangement() == blotara::kArrangementOverlay || doc->GetSize() == 1;
    // Both factors are widened before multiplying: 50000 by 50000 is 2,500,000,000, more than a
    // 32-bit int holds.
    std::vector<std::uint32_t> pixels(static_cast<std::size_t>(width) * static_cast<std::size_t>(height));
    // The copy shows the channels the overlay shows.
    mapper->RenderImage(pixels, region.left, region.top, width, height, caches, *doc, composite,
                        composite ? 0 : m_nChannelIndex);
    return pixels;
}

void CBlotaraImageView::OnEditCopyImage()
{
    CBlotaraImageDoc* doc = GetImageDoc();
    if (doc == nullptr || doc->GetSize() == 0)
        return;
    ui::CWaitCursor wait;
    CRect region(0, 0, 0, 0);
    GetSelectedRegion(region);
    // Has to come before the empty test, because a rectangle with swapped corners counts as empty.
    // For example, (50,40)-(10,20) becomes (10,20)-(50,40), which is 40 wide and 20 high.
    region.NormalizeRect();
    if (region.IsRectEmpty()) {
        if (AfxMessageBox(kNoRegionQuestion, MB_YESNO) != IDYES)
            return;
        // The document has at least one image here, checked at the top, so image 0 can stand in
        // when none is active.
        const Img* image = doc->GetActiveImage() ? doc->GetActiveImage() : doc->GetAt(0);
        region = CRect(0, 0, image->getWidth(), image->getHeight());
    }
    const std::vector<std::uint32_t> pixels = RenderRegion(region);
    wxImage picture(region.Width(), region.Height());
    if (!pixels.empty() && picture.IsOk()) {
        unsigned char* rgb = picture.GetData();
        // wxImage stores red, green, blue, so the value 0x00102030 is written as the bytes 0x10,
        // 0x20, 0x30. The vector holds one value for each pixel of the picture, so the writing
        // ends exactly at its end.
        for (std::uint32_t p : pixels) { // blue in the low byte, then green and red
            *rgb++ = static_cast<unsigned char>((p >> 16) & 0xFF);
            *rgb++ = static_cast<unsigned char>((p >> 8) & 0xFF);
            *rgb++ = static_cast<unsigned char>(p & 0xFF);
        }
    }
    bool opened = false;
    // If nothing was rendered, an invalid image is passed on purpose: the clipboard is emptied and
    // the failure message appears. A clipboard that could not be opened gives no message.
    if (!placeOnClipboard(pixels.empty() ? wxImage() : picture, opened) && opened)
        AfxMessageBox(kClipboardFailed);
}

// Copies what the canvas shows, at window scale, where OnEditCopyImage renders the region anew at
// image scale.
void CBlotaraImageView::OnCopyWindowBitmap()
{
    blotara::DispXFrame* frame = GetDisplayFrame();
    blotara::DispXCanvas* canvas = frame ? frame->GetCanvas() : nullptr;
    blotara::DispXView* view = frame ? frame->GetView() : nullptr;
    if (canvas == nullptr || view == nullptr)
        return;
    CRect region(0, 0, 0, 0);
    GetSelectedRegion(region);
    if (region.IsRectEmpty() && AfxMessageBox(kNoRegionQuestion, MB_YESNO) != IDYES)
        return;
    region.NormalizeRect();
    // The canvas's picture holds what the display view shows, in canvas window pixels from its
    // origin; the copied rectangle is taken in the same pixels.
    const wxImage picture = canvas->Picture();
    const CPoint origin = canvas->PictureOrigin();
    const CRect shown(origin.x, origin.y, origin.x + picture.GetWidth(), origin.y + picture.GetHeight());
    CRect wanted;
    if (!region.IsRectEmpty()) {
        const CPoint a = canvas->ImageToWindow(region.left, region.top);
        const CPoint b = canvas->ImageToWindow(region.right, region.bottom);
        wanted = CRect(a.x, a.y, b.x, b.y);
        // The inside test and the copy loops need left before right and top before bottom,
        // whichever way the mapped corners fall.
        wanted.NormalizeRect();
        const bool inside = wanted.left >= shown.left && wanted.top >= shown.top &&
                            wanted.right <= shown.right && wanted.bottom <= shown.bottom;
        if (!inside && AfxMessageBox(kOutsideQuestion, MB_YESNO) != IDYES)
            return;
    } else {
        wanted = shown;
    }
    // Only the part inside the shown picture comes from the screen; the rest stays black.
    wxImage copy(wanted.Width(), wanted.Height());
    if (!copy.IsOk() || !picture.IsOk())
        return;
    // The loops run over the overlap only, so no pixel outside the picture is read. With wanted
    // columns 90 to 130 and shown columns 0 to 100, columns 90 to 99 land in 0 to 9 of the copy,
    // and 10 to 39 keep the black that wxImage starts with.
    for (int y = std::max(wanted.top, shown.top); y < std::min(wanted.bottom, shown.bottom); ++y)
        for (int x = std::max(wanted.left, shown.left); x < std::min(wanted.right, shown.right); ++x)
            copy.SetRGB(x - wanted.left, y - wanted.top, picture.GetRed(x - origin.x, y - origin.y),
                        picture.GetGreen(x - origin.x, y - origin.y),
                        picture.GetBlue(x - origin.x, y - origin.y));
    bool opened = false;
    placeOnClipboard(copy, opened);
}

void CBlotaraImageView::OnCopyImageToFile()
{
    // The choice comes before the save dialog; the copy goes on only after OK.
    ImageFrameHost* main = mainFrame();
    CImageSaveDlg choice(main != nullptr ? static_cast<wxWindow*>(&main->HostWindow())
                                         : wxTheApp->GetTopWindow());
    if (choice.DoModal() != IDOK)
        return;
    if (CBlotaraImageDoc* doc = GetImageDoc()) {
        CRect region(0, 0, 0, 0);
        GetSelectedRegion(region);
        doc->SaveImageAs(CBlotaraImageDoc::kCopy, region);
    }
}

void CBlotaraImageView::OnExportDrawObjects()
{
    if (CBlotaraImageDoc* doc = GetImageDoc())
        doc->SaveImageAs(CBlotaraImageDoc::kExportDrawObjects, CRect(0, 0, 0, 0));
}

void CBlotaraImageView::HighlightImageLines(std::span<const ImageLineSegment> lines)
{
    blotara::DispXCanvas* canvas = GetCanvas();
    if (canvas == nullptr)
        return;
    std::vector<blotara::HighlightSegment> segments;
    segments.reserve(lines.size());
    for (const ImageLineSegment& line : lines)
        segments.push_back({line.x1, line.y1, line.x2, line.y2, line.colour});
    // An empty span still reaches the canvas, as an empty list.
    canvas->SetHighlightLines(segments);
}

// Finds what the inspector pane in use should work on. Group 1 gets the image document itself; the
// other groups get an object manager picked by arrangement and channel, or null when there is
// none.
CDocument* CBlotaraImageView::GetActivePaneDocument() const
{
    CBlotaraImageDoc* doc = GetImageDoc();
    if (doc == nullptr)
        return nullptr;
    const CRuntimeClass* pane = m_pInspectorPane;
    for (wxWindow* w = GetParent(); w != nullptr; w = w->GetParent())
        if (auto* frame = dynamic_cast<const ArrangedFrame*>(w)) {
            // The frame's own pane class takes the place of the one remembered when the view was
            // made.
            pane = frame->InspectorPaneClass();
            break;
        }
    const int group = blotara::inspectorPaneGroup(pane);
    if (group == 1)
        return doc;
    DOMgrDoc* holder = doc->GetDOMgrDoc();
    if (holder == nullptr)
        return nullptr;
    const auto managerOf = [](DOMDoc* document) { return document ? document->getObjectManager() : nullptr; };
    const int arrangement = Arrangement();
    if (group == 2) {
        if (arrangement == blotara::kArrangementSingle)
            return managerOf(holder->getMergedDocument());
        if (arrangement == blotara::kArrangementSideBySide && m_nChannelIndex >= 0) {
            MDrawObjectMgr* channel = managerOf(holder->getDocument(m_nChannelIndex));
            // A channel without objects of its own to manage falls back to the merged document's
            // manager.
            return channel ? channel : managerOf(holder->getMergedDocument());
        }
        return managerOf(holder->getCount() > 0 ? holder->getMergedDocument() : holder->getActiveDocument());
    }
    // The remaining groups work on the first or the last object document, so a single arrangement
    // has nothing for them. With three documents, channel 0 gets document 0 and channel 1 gets
    // document 2.
    if (arrangement == blotara::kArrangementSingle)
        return nullptr;
    if (m_nChannelIndex == 0)
        return managerOf(holder->getDocument(0));
    if (m_nChannelIndex == 1 && holder->getCount() > 0)
        return managerOf(holder->getDocument(holder->getCount() - 1));
    return nullptr;
}

MDrawObjectMgr* CBlotaraImageView::GetActiveObjectManager() const
{
    // The cast gives null when the pane works on something other than an object manager.
    return dynamic_cast<MDrawObjectMgr*>(GetActivePaneDocument());
}

void CBlotaraImageView::OnInsertDrawObjects()
{
    CBlotaraImageDoc* doc = GetImageDoc();
    if (doc == nullptr)
        return;
    ui::CWaitCursor wait;
    DOMgrDoc* holder = doc->GetDOMgrDoc();
    // Chosen before the file dialog opens. It stays null when no document can take the objects,
    // and that is tested only after the file has been chosen and opened.
    MDrawObjectMgr* target = nullptr;
    // Without a holder the command ends, unless the view shows no one channel: then the file is
    // still asked for and checked, and nothing takes its objects.
    if (Arrangement() == blotara::kArrangementSingle) {
        if (holder == nullptr)
            return;
        target = holder->getMergedDocument() ? holder->getMergedDocument()->getObjectManager() : nullptr;
    } else if (m_nChannelIndex >= 0) {
        if (holder == nullptr)
            return;
        DOMDoc* channel = holder->getDocument(m_nChannelIndex);
        target = channel ? channel->getObjectManager() : nullptr;
    }
    // The file and its folder must exist; no read-only box.
    CFileDlg dialog(1, nullptr, nullptr, 0x1804, "Draw Object Files (*.dox;*.do)|*.do; *.dox||", nullptr);
    dialog.SetTitle("Insert Draw Objects");
    if (dialog.DoModal() != IDOK)
        return;
    const std::string path = dialog.GetPathName();
    if (!blotara::IsDrawObjectImportName(path)) {
        AfxMessageBox(kImportRefused, MB_ICONEXCLAMATION);
        return;
    }
    DBAccess store(path);
    if (target == nullptr)
        return;
    // A null list means that nothing could be loaded, and the target is left as it is.
    if (ObjectList* objects = store.loadObjects(store.getFileName()))
        target->addObjects(*objects, 1);
}

void CBlotaraImageView::OnColorMapping()
{
    CBlotaraImageDoc* doc = GetImageDoc();
    blotara::DispXCanvas* canvas = GetCanvas();
    auto* mapper = doc ? dynamic_cast<blotara::ZQColorMapper*>(doc->pGetColorMapper()) : nullptr;
    if (mapper == nullptr || canvas == nullptr || doc->GetSize() == 0)
        return;
    // The mapper gets the visible part of the image before the dialog is built on the same mapper.
    mapper->SetPreviewRegion(*doc, canvas->GetVisibleImageRect());
    ImageFrameHost* main = mainFrame();
    blotara::ZQColorMapperDlg dialog(main ? &main->HostWindow() : nullptr, *doc, *mapper);
    dialog.DoModal();
}

void CBlotaraImageView::OnImpulseFilter()
{
    CImpulseFilterDlg dialog;
    if (dialog.DoModal() != IDOK)
        return;
    ImageFrameHost* main = mainFrame();
    CBlotaraImageDoc* doc = GetImageDoc();
    if (main == nullptr || doc == nullptr)
        return;
    // The weight is read from the main window after OK, not from the dialog. The result goes to a
    // file of its own, which is then opened like any other; an empty path means there is nothing
    // to open.
    const std::string path = doc->WriteFilteredCopy(main->ImpulseFilterWeight());
    if (ImageAppHost* app = imageAppHost(); app && !path.empty())
        app->OpenFile(path);
}

void CBlotaraImageView::onCommand(wxCommandEvent& event)
{
    // Events carry toolkit ids, so they are turned back into template ids before being compared
    // with the command constants.
    switch (ui::templateIdOf(event.GetId())) {
    case kCopyImage:
        OnEditCopyImage();
        break;
    case kCopyWindowBitmap:
        OnCopyWindowBitmap();
        break;
    case kCopyImageToFile:
        OnCopyImageToFile();
        break;
    case kExportDrawObjects:
        OnExportDrawObjects();
        break;
    case kInsertDrawObjects:
        OnInsertDrawObjects();
        break;
    case kColorMapping:
        OnColorMapping();
        break;
    case kImpulseFilter:
        OnImpulseFilter();
        break;
    case kEditDelete:
        OnEditDelete();
        break;
    default:
        event.Skip();
    }
}

void CBlotaraImageView::OnEditDelete()
{
    ui::CWaitCursor wait;
    wxWindow* focus = wxWindow::FindFocus();
    if (focus == nullptr)
        return;
    // The key goes to the pane's control, which knows what its own Delete means.
    const auto* pane = dynamic_cast<const CObject*>(focus->GetParent());
    // Holds only if the control with the focus sits directly in a pane of the remembered class;
    // otherwise the Delete is meant for the canvas.
    if (pane != nullptr && m_pInspectorPane != nullptr && pane->IsKindOf(m_pInspectorPane)) {
        wxKeyEvent key(wxEVT_KEY_DOWN);
        key.m_keyCode = WXK_DELETE;
        key.SetEventObject(focus);
        // Handled at once rather than queued, so the local key event is still alive while the
        // control works on it.
        focus->GetEventHandler()->ProcessEvent(key);
        return;
    }
    blotara::DispXCanvas* canvas = GetCanvas();
    // Whatever notifier is attached to the canvas does the removing; OnInitialUpdate attaches this
    // pane's object document.
    if (Notifier* objects = canvas ? canvas->GetAttachedNotifier() : nullptr)
        objects->remove();
}

// Counts in the selection of the manager that GetActiveObjectManager gives, so the number depends
// on the inspector pane, arrangement and channel. No manager counts as 0.
int CBlotaraImageView::CountSelectedRectangles() const
{
    CBlotaraImageDoc* doc = GetImageDoc();
    MDrawObjectMgr* manager = doc && doc->GetDOMgrDoc() ? GetActiveObjectManager() : nullptr;
    if (manager == nullptr)
        return 0;
    const auto selection = manager->getSelectedObjects();
    return static_cast<int>(std::count_if(selection.begin(), selection.end(), [](const MDrawObject* object) {
        return object != nullptr && object->getType() == kRectangleType;
    }));
}

void CBlotaraImageView::onUpdateCommand(wxUpdateUIEvent& event)
{
    CBlotaraImageDoc* doc = GetImageDoc();
    // A command that opens a dialog waits while a message box is up.
    const auto dialogRule = [&] {
        // No rectangle or one leaves the command enabled, two or more disable it. The message box
        // test comes second so that it can still switch the command off.
        event.Enable(CountSelectedRectangles() <= 1);
        if (ImageDocHost* host = CBlotaraImageDoc::Host(); host && host->InMessageBox())
            event.Enable(false);
    };
    const bool overlay = Arrangement() == blotara::kArrangementOverlay;
    switch (ui::templateIdOf(event.GetId())) {
    case kCopyImageToFile:
        dialogRule();
        break;
    case kExportDrawObjects:
        // The objects of an overlaid data set belong to no one channel file.
        if (overlay && doc != nullptr && IsZQDSFile(doc->GetPathName().c_str()) == 1)
            event.Enable(false);
        else
            dialogRule();
        break;
    case kInsertDrawObjects:
        // In an overlay, objects can be inserted only when the document has at most one image; in
        // other arrangements the command stays enabled.
        event.Enable(!overlay || (doc != nullptr && doc->GetSize() <= 1));
        break;
    case kImpulseFilter:
        event.Enable(doc != nullptr && doc->GetSize() > 0);
        break;
    case kEditDelete: {
        DOMDoc* target = GetTargetDocument();
        MDrawObjectMgr* manager = target ? target->getObjectManager() : nullptr;
        event.Enable(manager != nullptr && !manager->getSelectedObjects().empty());
        break;
    }
    default:
        event.Skip();
    }
}
