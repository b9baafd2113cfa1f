// shellwx/CBlotaraImageMDI.h -- the image frame: a tab of the main window showing one image
// document. A document of several channels opens with one pane per channel shown in overlay;
// closing asks the document's save prompt. The frame runs the image menu's commands: display
// modes and draw tools, zooming, object editing, magnifications, channels, the context menu.
#pragma once

#include "shellwx/ArrangedFrame.h"
#include "shellwx/ImageFrameHost.h"

#include <display/DispXMgr.h>
#include <chrome/MainFrameActions.h>
#include <settings/CPreferences.h>
#include <ui/Commands.h>

#include <functional>
#include <memory>
#include <span>
#include <string>
#include <utility>
#include <vector>

class BLOTARA41MDrawObjectMgr;
class CBlotaraImageView;
class CBlotaraImageDoc;
class CPreferences;
class CView;
class DOMDoc;
class DispXObjectView;
class InspVolumeReport;
class MDrawObjectMgr;
class wxMenu;
class wxMenuBar;
namespace blotara {
class DispXView;
struct MenuRow;
} // namespace blotara

class CBlotaraImageMDI : public blotara::DispXMgr, public ArrangedFrame {
    DECLARE_DYNCREATE(CBlotaraImageMDI)
public:
    // Commands of the image menu, toolbars, keys and context menus: the actions' ids, and the
    // few commands no menu or key carries.
    enum : int {
        // display modes
        ID_PIXEL_LOCATOR = blotara::action::kPixelLocator,
        ID_PIXEL_DISTANCE = blotara::action::kPixelDistance,
        ID_PAN = blotara::action::kPan,
        ID_CREATE_FRAME = blotara::action::kCreateFrame,
        ID_PREVIOUS_FRAME = blotara::action::kPreviousFrame,
        ID_ENLARGE = blotara::action::kEnlarge,
        ID_REDUCE = blotara::action::kReduce,
        ID_MAGNIFIER = blotara::action::kMagnifier,
        ID_RESET_FRAME = blotara::action::kResetFrame,
        ID_ACTUAL_SIZE = blotara::action::kActualSize,
        ID_FIT_TO_WINDOW = blotara::action::kFitToWindow,
        ID_ZOOM_IN = blotara::action::kZoomIn,
        ID_ZOOM_OUT = blotara::action::kZoomOut,
        ID_COLOR_ADJUST = blotara::action::kColorAdjust,
        ID_MAP = blotara::action::kMap,
        ID_VIEW_COLOR_MAPPER = 267,
        ID_FILE_PRINT = blotara::action::kFilePrint,
        ID_PRINT_OPTIONS = blotara::action::kPrintOptions,
        // draw tools and object actions
        ID_OBJECT_SELECT = blotara::action::kObjectSelect,
        ID_OBJECT_ROTATE = blotara::action::kObjectRotate,
        ID_LINE = blotara::action::kLine,
        ID_AUTO_TRACER = blotara::action::kAutoTracer,
        ID_POLYGON = blotara::action::kPolygon,
        ID_ELLIPSE = blotara::action::kEllipse,
        ID_REGION = blotara::action::kRegion,
        ID_GRID = blotara::action::kGrid,
        ID_TEXT = blotara::action::kText,
        ID_GROUP = blotara::action::kGroup,
        ID_UNGROUP = blotara::action::kUngroup,
        ID_POLYLINE = blotara::action::kPolyline,
        ID_RECTANGLE = blotara::action::kRectangle,
        // layouts
        ID_SIDE_BY_SIDE = blotara::action::kSideBySide,
        ID_OVERLAY = blotara::action::kOverlay,
        // editing
        ID_EDIT_CUT = blotara::action::kEditCut,
        ID_EDIT_COPY = blotara::action::kEditCopy,
        ID_EDIT_PASTE = blotara::action::kEditPaste,
        ID_EDIT_UNDO = blotara::action::kEditUndo,
        ID_EDIT_REDO = blotara::action::kEditRedo,
        ID_DROP = 10047,
        ID_SELECT_ALL = blotara::action::kSelectAll,
        ID_DUPLICATE = blotara::action::kDuplicate,
        ID_ALIGN_LEFT = blotara::action::kAlignLeft, // six in a row
        ID_MOVE_LEFT = blotara::action::kMoveLeft, // eight in a row
        ID_SPACE_ACROSS = blotara::action::kSpaceAcross,
        ID_SPACE_DOWN = blotara::action::kSpaceDown,
        ID_SET_FONT = blotara::action::kSetFont,
        ID_PEN_STYLE = 10037,
        // magnification, channels, objects
        ID_MAGNIFY_800 = blotara::action::kMagnify800, // eleven in a row, to 25%
        ID_CHANNEL_1 = blotara::action::kChannel1, // four in a row
        ID_VIEW_CHANNEL_1 = blotara::action::kViewChannel1, // four in a row
        ID_OBJECTS_TOGGLE = 10078,
        ID_REGION_OF_INTEREST = blotara::action::kRegionOfInterest,
        // panes, reports and the rest
        ID_OBJECT_ATTRIBUTES = blotara::action::kObjectAttributesPane,
        ID_OBJECT_MANAGER = blotara::action::kObjectManager,
        ID_VOLUME_REVIEW = blotara::action::kVolumeReview,
        ID_VOLUME_REPORT = blotara::action::kVolumeReport,
        ID_BACKGROUND_CORRECTION = blotara::action::kImageBackgroundCorrection,
        ID_SPOT_FINDER = blotara::action::kSpotFinder,
        ID_VOLUME_REPORT_SETUP = blotara::action::kImageVolumeReportSetup,
        ID_CREATE_GRAPH = blotara::action::kCreateGraph,
        ID_CREATE_HISTOGRAM = blotara::action::kCreateHistogram,
        ID_AUTO_VOLUME_REPORT = blotara::action::kAutoVolumeReport,
        ID_IMAGE_PROPERTIES = blotara::action::kImageProperties,
        ID_PREF_OBJECT_ATTRIBUTES = blotara::action::kObjectAttributes,
        ID_PREF_AREA_REPORT_SETUP = blotara::action::kAreaReportSetup,
        ID_PREF_BACKGROUND_CORRECTION = blotara::action::kBackgroundCorrection,
        ID_PREF_VOLUME_REPORT_SETUP = blotara::action::kVolumeReportSetup,
        ID_PREF_VOLUME_TEMPLATE = blotara::action::kVolumeDefaultTemplate,
        ID_GRID_COLUMN_MAJOR = blotara::action::kGridColumnMajor,
        ID_SEPARATION = 10026,
        ID_SEPARATION_UNFILTERED = 10029,
        ID_FILE_SAVE_AS = blotara::action::kFileSaveAs,
        ID_FILE_CLOSE = blotara::action::kFileClose,
        ID_FILE_SAVE = blotara::action::kFileSave,
        ID_SAVE_REGION = blotara::action::kSaveRegion,
    };
    // The two context menus.
    static constexpr int kObjectsMenu = 11103;
    static constexpr int kCanvasMenu = 102;

    CBlotaraImageMDI();
    /// The main frame's Auto Tracer dialog hides with the frame; the displays given to the object
    /// managers are let go.
    ~CBlotaraImageMDI() override;

    void ActivateFrame(int show = -1) override;
    /// The first activation's placement of the Inspector and Image Properties windows beside
    /// the image (the frame itself is a tab and stays where the tabs are).
    void PlaceToolWindows();
    /// The first activation's reading of the objects kept with the image: a single image's into
    /// its merged manager, each channel's into the channel's manager.
    void LoadImageObjects();
    /// "&Volume Report Setup..." of the Analysis menu: the setup for this image window only.
    int OnVolumeReportSetup();
    /// "&Auto Volume Report": the Volume Report pane of the report manager in the Inspector, its
    /// Display box ticked and its report run. The pane, or null when there was nothing to report on.
    InspVolumeReport* OnAutoVolumeReport();
    void ShowOverlay() override;
    void ShowSideBySide() override;

    /// The active view when it is an image view; null otherwise.
    CBlotaraImageView* ActiveImageView() const;
    /// The display views of every view of the document that has a display.
    std::vector<blotara::DispXView*> DisplayViews() const;
    /// The active view's display view; null without one.
    blotara::DispXView* ActiveDisplayView() const;
    /// The object document bound to the active view's canvas; null without one.
    DOMDoc* ActiveCanvasDocument() const;
    /// The active image view's object manager; null without an image view or manager.
    MDrawObjectMgr* ActiveObjectManager() const;

    /// The active image view's manager has at least one object selected.
    BOOL HasSelectedObjects() const;
    /// The document's first display shows `factor` (compared in whole ten-thousandths).
    BOOL IsCurrentMagnification(double factor) const;
    /// Switches channel `index` on or off (never the last shown one) and lays the panes out again.
    void ToggleChannel(int index);
    /// Object Select: mode 5788 and the select tool on every canvas.
    void SetObjectSelectMode();
    /// Shows the Inspector pane of class `paneClass` for the active image view's manager and
    /// makes it the frame's pane; nothing without draw objects or an image view.
    void ShowInspectorPane(const CRuntimeClass* paneClass);
    /// Image Properties: the window shows the file pane of the active image view's document.
    void OnImageProperties();
    /// The frame became the active tab: its image view takes the focus, the Inspector shows the
    /// pane the view is linked to (else hides), and a visible Image Properties window shows this
    /// image's document.
    void OnMDIActivate(bool active);
    /// The Inspector, when visible, shows the frame's pane for the active view's manager, and the
    /// Image Properties window, when visible, its current pane for the active view's document.
    void RefreshToolWindows();
    /// Create Graph: a line profile of every selected line and polyline (groups included) of the
    /// active pane's channel, in a new graph window titled "Line Graph n"; none when a profile
    /// cannot be taken (a line whose ends are one pixel).
    void OnCreateGraph();
    /// Create Histogram: a histogram of the stored values inside every selected area object, in a
    /// new histogram window titled "Histogram n"; none when the counting fails.
    void OnCreateHistogram();
    /// Grid: asks the rows and columns until they are accepted or the dialog is cancelled; then
    /// the grid tool, or Object Select after Cancel.
    void OnGrid();
    /// Set Font and Pen Style of the selected objects.
    void OnSetFont();
    void OnPenStyle();
    static constexpr const char* kGridColumnMessage =
        "If you have already generated reports you must close and reopen the current image\nin order for the "
        "Grid-Column Major changes to take effect.";
    static constexpr const char* kOverlayObjectsRefused =
        "Objects created in overlay mode can not be modified in side-by-side mode";

    /// The keys of the image frame: arrows move and align objects, Ctrl+X/C/V/A/D edit, Ctrl+Z and
    /// Alt+Backspace undo, and the function keys of the image menu.
    static std::vector<ui::Accelerator> Accelerators();
    /// The "DrawObjects" popup (`objects`) or the "Canvas" popup of the right button.
    static std::unique_ptr<wxMenu> CreateContextMenu(bool objects);
    /// The image menu: the menu bar while this frame is the active tab.
    static std::unique_ptr<wxMenuBar> CreateMenuBar();
    /// The rows the image menu and the right-button menus are made of.
    static std::span<const blotara::MenuRow> MenuRows();
    static std::span<const blotara::MenuRow> ContextMenuRows();
    /// The frame's views, then its menu bar.
    BOOL OnCreateClient(CCreateContext* context) override;
    /// The right button at `screenPoint`: nothing while the left button is down, else the
    /// objects menu with a selection and the canvas menu without.
    void OnContextMenu(wxPoint screenPoint);

    /// Commands whose panes belong to other components (the Inspector's panes whose classes the
    /// program does not link). The frame enables them by its own rules and hands
    /// the command to this hook, which those components install; without one they do nothing.
    using PendingCommandHook = std::function<void(CBlotaraImageMDI& frame, int command)>;
    static PendingCommandHook SetPendingCommandHook(PendingCommandHook hook);

    int Arrangement() const override { return m_nArrangement; }
    const CRuntimeClass* InspectorPaneClass() const override { return m_pInspectorPane; }
    /// 1 for the image information panes, 2 for the object panes, 0 for any other or none.
    int GetInspectorPaneGroup() const { return blotara::inspectorPaneGroup(m_pInspectorPane); }

    /// 0 single view, 1 overlay, 2 side by side.
    int m_nArrangement = 0;
    /// 3 several separated channels, 1 one separated channel, 4 several unseparated ones, else 0.
    int m_nChannelLayout = 0;
    /// The command of the current display mode or draw tool.
    int m_nCurrentMode = 0;
    /// 5776 while the active view's map window is shown.
    int m_nMapCommand = 0;
    /// The Inspector pane last chosen in this frame.
    const CRuntimeClass* m_pInspectorPane = nullptr;
    BOOL m_bObjectsHidden = FALSE;
    /// The frame's own preferences: a copy of the main window's when the frame is made (null
    /// without a main window). The volume report setup of the image changes only this one.
    std::unique_ptr<CPreferences> m_pPreferences;

protected:
    /// A click on a canvas makes the canvas the active view; the image view around it takes the
    /// activation instead, so the frame's commands keep finding their view.
    void ActiveViewTold(CView* view) override;

private:
    /// Binds `pane`'s display to `channel`'s manager when the manager has no display yet, its
    /// canvas to `channel`, and reads the objects kept with `imagePath`.
    void bindPane(CView* pane, DOMDoc* channel, const std::string& imagePath);
    void releaseObjectViews();
    void bindVolumeCommands();
    void bindGraphCommands();
    void openSelectionGraph(bool histogram);
    std::vector<std::pair<BLOTARA41MDrawObjectMgr*, std::unique_ptr<DispXObjectView>>> m_objectViews;
    /// The document's save prompt first: Cancel keeps the frame; otherwise its objects count as
    /// saved and the frame closes.
    void onClose(wxCloseEvent& event);
    void bindModeCommands();
    void bindEditCommands();
    void bindDisplayCommands();
    void bindOtherCommands();
    void bindFrameEvents();
    void bindPaneCommands();
    void bindPaneStates();
    void bindSetupCommands();
    void bindStyleCommands();
    /// Close, Save, Save As and Save Region of the image document.
    void bindFileCommands();
    /// The manager Set Font and Pen Style work on; null when they do nothing.
    MDrawObjectMgr* styleTarget() const;
    /// After a style walk: the overlay message once, and a changed manager marked and redrawn.
    void finishStyleChange(MDrawObjectMgr& manager, bool overlayNoted, bool changed);
    void runPendingCommand(int command);

    void setDisplayMode(int command, int mouseMode);
    void setDrawTool(int command, unsigned action, bool keepMode);
    void onUpdateTool(wxUpdateUIEvent& event);
    void resetFrame();
    void fitToWindow();
    void toggleMap();
    void arrange(bool sideBySide);
    /// Lays the side-by-side columns out from the document's shown flags.
    void layOutColumns(CBlotaraImageDoc& doc);

    /// Hands an edit to the canvas's object document in object-selection mode; the focus goes
    /// back to the view when `focus` is set.
    void delegate(const std::function<void(DOMDoc&)>& operation, bool focus, bool selectMode = true);
    /// True when the key went to an Inspector control holding the focus instead.
    bool forwardArrowKey(int key);
    void updateSelected(wxUpdateUIEvent& event, std::size_t needed);
    void updateUndo(wxUpdateUIEvent& event, bool redo);
    void updatePaste(wxUpdateUIEvent& event, bool overlayRule);

    void viewOneChannel(int index);
    void toggleObjects();
    void setRegionMode();
    /// Selects entry `selection` of the main frame's channel box; -1 (or an entry it lacks) leaves
    /// none selected.
    void selectChannelBoxEntry(int selection);

    bool m_activated = false;
    /// What the objects toggle hid: manager and object name, shown again when turned back on.
    std::vector<std::pair<MDrawObjectMgr*, std::string>> m_hiddenObjects;
};
