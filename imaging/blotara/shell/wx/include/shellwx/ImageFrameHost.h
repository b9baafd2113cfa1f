// shellwx/ImageFrameHost.h -- what the image frames, their views and the shell's dialogs ask of the
// program's main window and application. The main window and the application implement it, so
// these windows need neither of their headers and the main window alone knows the image frames.
#pragma once

#include <chrome/MainFrameActions.h>

#include <array>
#include <string>
#include <vector>

class CChannelComboBox;
class CImagePropertiesWnd;
class CInspectorWnd;
class CMDIFrameWnd;
class CDocument;
class CMultiDocTemplate;
class CPreferences;
class CView;
struct CRuntimeClass;
class wxWindow;

/// The main window as the image frames, views and the shell's dialogs see it.
class ImageFrameHost {
public:
    // Commands of the main window that the image frame's menus carry as well (its action table
    // numbers them).
    enum : int {
        ID_VIEW_TOOLBARS = blotara::action::kViewToolbars,
        ID_VIEW_STATUS_BAR = blotara::action::kViewStatusBar,
        ID_TOGGLE_MAIN_BAR = blotara::action::kToggleMainBar,
        ID_TOGGLE_IMAGE_BAR = blotara::action::kToggleImageBar,
        ID_TOGGLE_OBJECT_BAR = blotara::action::kToggleObjectBar,
        ID_TOGGLE_GRAPH_BAR = blotara::action::kToggleGraphBar,
        ID_TOGGLE_QUANT_BAR = blotara::action::kToggleQuantBar,
        ID_TOGGLE_CHANNEL_BAR = blotara::action::kToggleChannelBar,
        ID_CHANNEL_BAR_WINDOW = blotara::kChannelBarWindow,
        ID_TILE_HORIZONTAL = blotara::action::kTileHorizontal,
        ID_TILE_VERTICAL = blotara::action::kTileVertical,
        ID_CLOSE_ALL = blotara::action::kCloseAll,
        ID_FILE_OPEN = blotara::action::kFileOpen,
        ID_HOME_PAGE = blotara::action::kHomePage,
        ID_AUTO_TRACER_SETUP = blotara::action::kAutoTracerSetup,
    };

    virtual ~ImageFrameHost() = default;
    /// The main window itself: image frames are its tabs and dialogs its children.
    virtual CMDIFrameWnd& HostWindow() = 0;
    /// The preferences every document, view and pane reads; null before they are loaded.
    virtual CPreferences* GetPreferences() const = 0;
    /// The Inspector and the Image Properties window the main window made; null before.
    virtual CInspectorWnd* FrameInspector() const = 0;
    virtual CImagePropertiesWnd* ImageProperties() const = 0;
    /// The channel box of the Merged Channel Display bar; null without the bar.
    virtual CChannelComboBox* ChannelBox() const = 0;
    /// The main toolbars in the order Standard, Image, Draw Objects, Graph, Quantitation, Merged
    /// Channel Display; null for a missing one.
    virtual std::array<wxWindow*, 6> Toolbars() const = 0;
    /// The magnification new image windows start with.
    virtual double StartupMagnification() const = 0;
    /// Whether new image windows fit their image to the window instead (Full Size At Startup).
    virtual bool FullSizeAtStartup() const = 0;
    /// The image view that last had the keyboard; null for none.
    virtual CView* ActiveImageView() const = 0;
    virtual void SetActiveImageView(CView* view) = 0;
    /// An image view's activation: it becomes the active image view and the Auto Tracer dialog
    /// follows it.
    virtual void ImageViewActivated(CView* view) = 0;
    /// Auto Tracer Setup with `parent` (the main window when null).
    virtual void ShowAutoTracer(wxWindow* parent) = 0;
    /// "&Volume Report Setup...": 1 for the preferences, 0 for the active image window. The
    /// dialog's answer.
    virtual int RunVolumeReportSetup(int usePreferences) = 0;
    /// Keeps the bar layout in the profile.
    virtual void SaveBarState() = 0;
    /// The weight the impulse filter uses.
    virtual void SetImpulseFilterWeight(double weight) = 0;
    virtual double ImpulseFilterWeight() const = 0;
};

/// The application as the image frames see it.
class ImageAppHost {
public:
    virtual ~ImageAppHost() = default;
    /// The main window; null before it is made.
    virtual ImageFrameHost* ImageFrame() const = 0;
    /// The template of the selection graph windows (of histograms when `histogram`); null when
    /// the program has none.
    virtual CMultiDocTemplate* SelectionGraphTemplate(bool histogram) const = 0;
    /// Opens the file in a window of its own, or brings up the window that has it open.
    virtual void OpenFile(const std::string& path) = 0;
    /// Every document open in the program, of every template.
    virtual std::vector<CDocument*> OpenDocuments() const = 0;
};

/// The registered application; null when none is.
ImageAppHost* imageAppHost();
/// Registers `host` (null to clear) and returns the one before.
ImageAppHost* setImageAppHost(ImageAppHost* host);

/// The main window of the registered application; null without one.
inline ImageFrameHost* applicationImageFrame()
{
    ImageAppHost* host = imageAppHost();
    return host ? host->ImageFrame() : nullptr;
}

/// The program's top window when it is a main window; null otherwise (a test's bare frame has no
/// application but is the top window).
ImageFrameHost* topImageFrame();

namespace blotara {

/// The Inspector pane a new image frame or view remembers: the one the Inspector shows when it
/// is one of the nine panes of an image or its objects, else Object Attributes.
const CRuntimeClass* rememberedPaneClass(const CInspectorWnd* inspector);
/// 1 when `paneClass` is an image information pane (bound to the image document), 2 for the six
/// object panes (bound to a draw-object manager), 0 for any other or none.
int inspectorPaneGroup(const CRuntimeClass* paneClass);

} // namespace blotara
