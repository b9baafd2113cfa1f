// shellwx/CBlotaraImageMDI.h -- the image frame: a tab of the main window showing one image
// document. A document of several channels opens with one pane per channel shown in overlay;
// closing asks the document's save prompt. The frame runs the image menu's commands: display
// modes and draw tools, zooming, object editing, magnifications, channels, the context menu.
#pragma once

#include <display/DispXMgr.h>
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

class CBlotaraImageMDI : public blotara::DispXMgr {
    DECLARE_DYNCREATE(CBlotaraImageMDI)
public:
    // Commands of the image menu, toolbars, keys and context menus.
    enum : int {
        // display modes
        ID_PIXEL_LOCATOR = 5802,
        ID_PIXEL_DISTANCE = 5803,
        ID_PAN = 5805,
        ID_CREATE_FRAME = 5806,
        ID_PREVIOUS_FRAME = 5807,
        ID_ENLARGE = 5808,
        ID_REDUCE = 5809,
        ID_MAGNIFIER = 5810,
        ID_RESET_FRAME = 5823,
        ID_ACTUAL_SIZE = 5771,
        ID_FIT_TO_WINDOW = 5772,
        ID_ZOOM_IN = 5773,
        ID_ZOOM_OUT = 5774,
        ID_COLOR_ADJUST = 5775,
        ID_MAP = 5776,
        ID_VIEW_COLOR_MAPPER = 267,
        ID_FILE_PRINT = 57607,
        ID_PRINT_OPTIONS = 10097,
        // draw tools and object actions
        ID_OBJECT_SELECT = 5788,
        ID_OBJECT_ROTATE = 5789,
        ID_LINE = 5790,
        ID_AUTO_TRACER = 5791,
        ID_POLYGON = 5793,
        ID_ELLIPSE = 5794,
        ID_REGION = 5795,
        ID_GRID = 5796,
        ID_TEXT = 5797,
        ID_GROUP = 5798,
        ID_UNGROUP = 5799,
        ID_POLYLINE = 12791,
        ID_RECTANGLE = 12792,
        // layouts
        ID_SIDE_BY_SIDE = 6000,
        ID_OVERLAY = 6001,
        // editing
        ID_EDIT_CUT = 57635,
        ID_EDIT_COPY = 57634,
        ID_EDIT_PASTE = 57637,
        ID_EDIT_UNDO = 57643,
        ID_EDIT_REDO = 57644,
        ID_DROP = 10047,
        ID_SELECT_ALL = 5814,
        ID_DUPLICATE = 10044,
        ID_ALIGN_LEFT = 10038, // to 10043
        ID_MOVE_LEFT = 10063, // to 10070
        ID_SPACE_ACROSS = 10048,
        ID_SPACE_DOWN = 10049,
        ID_SET_FONT = 10035,
        ID_PEN_STYLE = 10037,
        // magnification, channels, objects
        ID_MAGNIFY_800 = 10013, // to 10023 (25%)
        ID_CHANNEL_1 = 10074, // to 10077
        ID_VIEW_CHANNEL_1 = 10081, // to 10084
        ID_OBJECTS_TOGGLE = 10078,
        ID_REGION_OF_INTEREST = 10073,
        // panes, reports and the rest
        ID_OBJECT_ATTRIBUTES = 10006,
        ID_OBJECT_MANAGER = 10005,
        ID_VOLUME_REVIEW = 5836,
        ID_VOLUME_REPORT = 5835,
        ID_BACKGROUND_CORRECTION = 5833,
        ID_SPOT_FINDER = 10011,
        ID_VOLUME_REPORT_SETUP = 5834,
        ID_CREATE_GRAPH = 10062,
        ID_CREATE_HISTOGRAM = 10054,
        ID_AUTO_VOLUME_REPORT = 10095,
        ID_IMAGE_PROPERTIES = 10072,
        ID_PREF_OBJECT_ATTRIBUTES = 4823,
        ID_PREF_AREA_REPORT_SETUP = 4825,
        ID_PREF_BACKGROUND_CORRECTION = 4827,
        ID_PREF_VOLUME_REPORT_SETUP = 4828,
        ID_PREF_VOLUME_TEMPLATE = 4829,
        ID_GRID_COLUMN_MAJOR = 4824,
        ID_SEPARATION = 10026,
        ID_SEPARATION_UNFILTERED = 10029,
        ID_FILE_SAVE_AS = 57604,
        ID_FILE_CLOSE = 57602,
        ID_FILE_SAVE = 57603,
        ID_SAVE_REGION = 10090,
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
