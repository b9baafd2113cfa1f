// shellwx/CBlotaraImageView.h -- the view of an image document inside its image frame: the
// display container with the document's title, the active image handed to the program's windows
// on activation, and the image commands (clipboard copies, copy to a file, draw-object export and
// import, the impulse filter).
#pragma once

#include <display/DispXContainer.h>
#include <shell/ImageDocView.h>

#include <cstdint>
#include <memory>
#include <span>
#include <string>
#include <vector>

class CBlotaraImageDoc;
class CanvasToolView;
class DOMDoc;
class MDrawObjectMgr;
namespace blotara {
class DispXCanvas;
class DispXView;
} // namespace blotara

class CBlotaraImageView : public blotara::DispXContainer, public ImageDocView {
    DECLARE_DYNCREATE(CBlotaraImageView)
public:
    // Commands of the image menu and the image context menu.
    static constexpr int kCopyImageToFile = 5815;
    static constexpr int kInsertDrawObjects = 10027;
    static constexpr int kCopyImage = 10053;
    static constexpr int kColorMapping = 267;
    static constexpr int kCopyWindowBitmap = 10094;
    static constexpr int kExportDrawObjects = 15810;
    static constexpr int kEditDelete = 5813;
    static constexpr int kImpulseFilter = 10099;

    static constexpr const char* kNoRegionQuestion =
        "You have not defined a region of interest to copy.\nWould you like to copy whole image to the "
        "clipboard?";
    static constexpr const char* kClipboardFailed =
        "Unable to copy image to the clipboard.\nPlease check amount of available memory.";
    static constexpr const char* kOutsideQuestion =
        "The selected region is outside the viewable window.\nWould you still like to copy to the clipboard?";
    static constexpr const char* kImportRefused = "We can only import draw object (*.dox, *.do) files";

    CBlotaraImageView();
    ~CBlotaraImageView() override;

    BOOL Create(wxWindow* parent, int id, const CRect& rect) override;
    /// Builds the display, then binds its canvas to the object document the view works on.
    void OnInitialUpdate() override;

    CBlotaraImageDoc* GetImageDoc() const;

    int ShownChannelIndex() const override { return m_nChannelIndex; }
    /// Shown with every window around it.
    bool IsViewVisible() const override { return wxWindow::IsShownOnScreen(); }
    /// The lines go to the canvas, which draws them over the image.
    void HighlightImageLines(std::span<const ImageLineSegment> lines) override;
    /// Nothing to redo: the canvas reads the images as it paints.
    void OnImageContentsChanged() override { }
    /// The frame's arrangement of its views (single when the view is in no image frame).
    int Arrangement() const;

    /// The object document the view's commands work on: a side-by-side pane's channel document,
    /// otherwise the merged one (a single image's only one). Null without draw objects.
    DOMDoc* GetTargetDocument() const;
    /// The display's zooming view and canvas; null before the display is built.
    blotara::DispXView* GetDisplayView() const;
    blotara::DispXCanvas* GetCanvas() const;

    /// The document's active image becomes this view's channel, and this view the program's
    /// active image view.
    void ActivateViewImage(int ignored) override;
    /// What the frame's Inspector pane acts on for this view, by the pane's group: the image
    /// document for the information panes; for the object panes the merged manager (one image,
    /// or channels overlaid: the current one when the document has no channels), side by side
    /// the view's channel's (the merged one when that channel has none); with no such pane, in the
    /// overlay and side-by-side arrangements, the manager of channel 0 for channel index 0 and of
    /// the last channel for index 1. Null otherwise and without a draw-object holder.
    CDocument* GetActivePaneDocument() const;
    /// GetActivePaneDocument when it is a draw-object manager; the commands act on it.
    MDrawObjectMgr* GetActiveObjectManager() const;
    /// The view's channel from its place in the frame, and the document title from it.
    void UpdateTitle();

    /// The pixels Copy Image puts on the clipboard for `region` (image pixels, in order): the
    /// channels the document shows composed when the view shows no single channel, the frame is in
    /// overlay or the document has one channel; otherwise the view's channel alone. Rows top first.
    std::vector<std::uint32_t> RenderRegion(const CRect& region) const;

    void OnEditCopyImage();
    void OnCopyWindowBitmap();
    void OnCopyImageToFile();
    void OnExportDrawObjects();
    void OnInsertDrawObjects();
    /// Delete: the Inspector pane that has the focus deletes in its own way; otherwise the canvas's
    /// objects lose their selection.
    void OnEditDelete();
    /// The number of rectangles among the active manager's selected objects.
    int CountSelectedRectangles() const;
    /// Gray/Color Adjust: the document's colour mapper, modal, over the part of the image this
    /// view's canvas shows.
    void OnColorMapping();
    /// Impulse Filter: the weight chosen in its dialog (owned by no window), then on OK the
    /// document's filtered copy, opened in a window of its own.
    void OnImpulseFilter();

    /// The document channel the view shows; -1 for none.
    int m_nChannelIndex = -1;
    /// Set once the user opened an Inspector pane from this view; closing the pane clears it.
    int m_bInspectorLinked = 0;
    /// The Inspector pane last opened from this view.
    const CRuntimeClass* m_pInspectorPane = nullptr;

private:
    void onCommand(wxCommandEvent& event);
    void onUpdateCommand(wxUpdateUIEvent& event);
    /// Lets go of the object document's view and tool owner when they are this view's.
    void unbindObjects();

    /// The canvas as the bound object document's manager and tools see it.
    std::unique_ptr<CanvasToolView> m_objectView;
    DOMDoc* m_boundDocument = nullptr;
};
