// drawobj/MDrawObjectMgr.h -- the draw objects over one image: the ordered object list, the
// selection, the names that keep objects unique, the view they are painted on, and the permission
// flags of the layer.
#pragma once

#include "drawobj/MDrawObject.h"
#include "drawobj/MFactory.h"

#include <ui/LogFont.h>

#include <deque>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

class ObjectView;

class MDrawObjectMgr : public MFactory, public ObjectNaming {
    DECLARE_DYNCREATE(MDrawObjectMgr)
public:
    using Selection = std::vector<MDrawObject*>;

    // Permission flags of the layer: a set bit forbids.
    static constexpr std::uint32_t kSelectionLocked = 0x80000000;
    static constexpr std::uint32_t kSelectionLocked2 = 0x40000000;
    static constexpr std::uint32_t kNoDelete = 0x10000000;
    static constexpr std::uint32_t kNoMoveX = 0x08000000;
    static constexpr std::uint32_t kNoMoveY = 0x04000000;
    static constexpr std::uint32_t kNoGroup = 0x00800000;
    static constexpr std::uint32_t kNoUngroup = 0x00400000;
    static constexpr std::uint32_t kNoRotate = 0x00200000;
    static constexpr std::uint32_t kNoHide = 0x00100000;
    static constexpr std::uint32_t kNoRename = 0x00020000;

    /// Half a handle square; repaint rectangles grow by twice this.
    static constexpr int kHandleSize = 4;

    MDrawObjectMgr();
    ~MDrawObjectMgr() override;

    std::string getFactoryName() const override { return "MDrawObjectMgr"; }
    int getFactoryId() const override { return 701; }
    int deselectAll() override;
    int selectAll() override;
    /// Copies of the selection go on the clipboard.
    int copy() override { return copySelection(); }
    int cut() override { return cutSelection(); }
    int paste() override { return pasteInPlace(); }
    int insertObjects(ObjectArray& objects, int select) override { return addObjects(objects, select); }

    // ---- adding (the manager takes the objects it adds out of the caller's array)
    /// Adds the objects that lie wholly inside the image; the others stay in `objects`.
    virtual int addObjects(ObjectArray& objects, int select);
    virtual int addGroup(std::unique_ptr<MDrawObject> group, int select);
    virtual int addSingleObject(std::unique_ptr<MDrawObject> object, int select);
    /// A group through addGroup, anything else through addSingleObject.
    virtual int addObject(std::unique_ptr<MDrawObject> object, int select);
    virtual int copySelection();
    /// Copies the selection to the clipboard, then deletes it after confirmation.
    virtual int cutSelection();
    /// Pastes each copy with its top-left corner at the mouse cursor when it fits in the canvas
    /// there, else 5 pixels away as pasteWithOffset does.
    virtual int pasteAtCursor();
    virtual int pasteInPlace();
    /// Copies the selection to the clipboard, then pastes the copies 5 pixels away.
    virtual int pasteWithOffset();
    /// Takes `object` out of the list without ending it; the caller owns it then.
    std::unique_ptr<MDrawObject> removeFromList(MDrawObject* object);
    void registerMemberNames(MDrawObject& object);
    void unregisterMemberNames(MDrawObject& object);
    /// Whether the object, seen as visible and unrestricted, lies wholly inside the image.
    BOOL liesWithin(MDrawObject& object) const;

    // ---- deleting, hiding, showing, renaming
    using Names = std::vector<std::string>;
    /// The text the deletions ask to confirm.
    static constexpr const char* kConfirmDelete = "Are you sure you want to delete the selected object(s)?";
    /// Deletes the selection after confirmation.
    using Notifier::remove;
    int remove() override;
    virtual int deleteObject(MDrawObject* object);
    virtual int deleteObjectsByName(const Names& names);
    virtual int hideSelection();
    virtual int hideObjectsByName(const Names& names);
    virtual int showSelection();
    virtual int showObjectsByName(const Names& names);
    virtual int renameObjects();

    // ---- aligning, nudging and spacing
    /// The text shown when spacing would make objects overlap.
    static constexpr const char* kNoSpace =
        "There is not enough space between the objects selected such that they will not overlap!";
    virtual int alignSelection(int mode);
    virtual int nudgeSelection(int mode);
    virtual int spaceSelection(int mode);

    // ---- undo records and store hooks (nothing records in the program: edits cannot be undone)
    static constexpr const char* kNoStore = "Invalid Transaction In This Object";
    /// Saves the object list with copies of the selected objects in their places; 0 without a
    /// selection.
    virtual int recordUndo(int code);
    /// Puts the last saved list back and selects its copies.
    virtual int undo();
    virtual int redo() { return 0; }
    virtual int attachStore(Notifier*) { return 0; }
    virtual std::string storeSaveObjects(const Selection&, const std::string&) { return kNoStore; }
    virtual std::string storeSave(const std::string&) { return kNoStore; }
    virtual std::string storeLoad(const std::string&) { return kNoStore; }
    std::size_t undoRecords() const { return m_undo.size(); }
    /// The action codes of the undo records, most recent first (the frame names the head one).
    const std::deque<int>& undoCodes() const { return m_undoCodes; }
    /// The redo records and their codes; nothing redoes in the program, so both stay empty.
    std::size_t redoRecords() const { return 0; }
    const std::deque<int>& redoCodes() const { return m_redoCodes; }

    // ---- grouping and label fonts
    virtual int groupObjectsByName(const Names& names);
    virtual int groupSelection();
    virtual int ungroupObject(MDrawObject* object);
    virtual int ungroupObjectsByName(const Names& names);
    virtual int ungroupSelection();
    virtual int setLabelFont(const CLogFont& font);

    /// What the object-name dialog is asked; it answers the name, or nothing for Cancel.
    struct NameRequest {
        std::string caption;
        std::string prompt;
        int limit = 0;
        MDrawObjectMgr* manager = nullptr;
        std::string start;
    };
    using NameDialog = std::function<std::optional<std::string>(const NameRequest&)>;
    /// Routes the name questions to `dialog` (the program's dialog, or a test's answers);
    /// answers the one it replaces. Without one every question is cancelled.
    static NameDialog setNameDialog(NameDialog dialog);
    /// A hook derived managers may use; nothing here.
    virtual int beginOperation(int) { return 0; }
    virtual int reservedOperation() { return 0; }

    // ---- queries
    ObjectArray& getObjectList() { return m_objects; }
    /// Marks the objects as needing a save (or not); the image document sets and clears it around
    /// its saves.
    void setModified(int modified) { Notifier::m_modified = modified; }
    /// A copy of the selection, or empty when it is locked or nothing is selected.
    Selection getSelectedObjects() const;
    BOOL isSelected(const MDrawObject* object) const;
    int indexOf(const MDrawObject* object) const;
    static int indexIn(const MDrawObject* object, const Selection& array);
    int findByName(const std::string& name) const;
    virtual MDrawObject* getObjectByName(const std::string& name);
    BOOL isNameFree(const std::string& name) const;
    std::uint32_t getFlags() const { return m_flags; }
    void setFlags(std::uint32_t flags) { m_flags = flags; }
    void getImageRect(CRect& rect) const;
    void setView(ObjectView* view);
    /// Forgets `view` when it is the manager's view (a window going away); setView keeps the
    /// old view when given none.
    void releaseView(const ObjectView* view)
    {
        if (m_view == view)
            m_view = nullptr;
    }
    ObjectView* getView() const { return m_view; }
    BOOL selectionLocked() const { return (m_flags & (kSelectionLocked | kSelectionLocked2)) != 0; }
    MDrawObject* selectedObject() const { return m_selected; }

    // ---- selection
    virtual MDrawObject* selectObject(MDrawObject* object);
    virtual int selectNext(MDrawObject* object);
    virtual int extendSelectionByName(const std::string& name);
    virtual int selectInRect(const CRect& rect);
    /// Every visible object whose box meets `rect`, in list order.
    virtual Selection objectsInRect(const CRect& rect);
    void resetSelection();
    /// Adds the object under `point` to the selection (never removes); 1 when there is one.
    virtual int extendSelectionAt(CPoint point);

    // ---- mouse and keys: points in image pixels; flags 1 = left button, 4 = Shift
    static constexpr unsigned kLeftButton = 1;
    static constexpr unsigned kShiftKey = 4;
    /// Key flag of a character whose key was already down (auto-repeat).
    static constexpr unsigned kRepeatedKey = 0x4000;
    /// The topmost object under `point` that holds a handle there, else the lowest object hit
    /// (objects passed over by Tab do not count).
    virtual MDrawObject* hitTest(CPoint point);
    /// Every visible, unlocked object whose box meets `rect`, even while the selection is locked.
    virtual Selection objectsAtPoint(const CRect& rect);
    int mouseMove(unsigned flags, CPoint point) override;
    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;
    int lButtonDblClk(unsigned flags, CPoint point) override;
    int rButtonDown(unsigned, CPoint) override { return 0; }
    int rButtonUp(unsigned, CPoint) override { return 0; }
    /// Tab picks the next object under the mouse while dragging; V duplicates the selection.
    int keyChar(unsigned character, unsigned repeat, unsigned flags) override;
    int keyDown(unsigned, unsigned, unsigned) override { return 0; }
    /// Delete (46) removes a vertex or the selection; Insert (45) adds a vertex.
    int keyUp(unsigned key, unsigned repeat, unsigned flags) override;
    using Notifier::doAction;
    void doAction(unsigned action) override;
    unsigned getAction() override;
    void setInspector(CObject*) override { }
    int isNear(CPoint a, CPoint b) const;
    /// Tells the main window that objects moved over each other; 1.
    int sendSyncFluors();
    /// Where "SyncFluors" goes: the image frame posts it to the main window.
    using SyncFluorsPoster = std::function<void(UINT message)>;
    static SyncFluorsPoster setSyncFluorsPoster(SyncFluorsPoster poster);
    int getState() const { return m_state; }
    /// The object document sets the select state around its own pastes and copies.
    void setState(int state) { m_state = state; }
    /// Where the last press happened; Ctrl-drag duplication measures from it.
    virtual CPoint getLastButtonDown() const { return m_topLeft; }
    int isTracking() const { return m_tracking; }
    /// Objects the last paste by V added, painted at the next release.
    const Selection& pendingPaints() const { return m_pendingPaints; }

    // ---- painting
    using Notifier::draw;
    void draw(CDC* dc) override;
    void paintObject(CDC* dc, MDrawObject* object);
    void drawObject(MDrawObject* object);
    void toggleSelectionMarks(MDrawObject* object);
    int setShowNames(int show);
    int setShowComments(int show);
    void invalidateRect(CRect& rect);
    void invalidateObject(MDrawObject* object);
    void setRedraw(int redraw);
    void refreshViews(MDrawObject* object = nullptr);

    // ObjectNaming: the counter of automatic names lives here.
    int getNameCounter() const override { return m_nameCounter; }
    void setNameCounter(int counter) override { m_nameCounter = counter; }
    bool isProgramManager() const override { return false; }
    /// The channel the manager's objects belong to: 0 a single-channel image, 1 the merged
    /// display of several channels, 2 to 5 channels 1 to 4. The program's manager knows it.
    virtual int getChannelRole() const { return 0; }
    bool holdsName(const std::string& name) const override { return !isNameFree(name); }

    int busy() const { return m_busy; }

    // ---- links: managers whose selections may hold this manager's objects
    /// The managers whose objects join this one's; none here.
    virtual const std::vector<MDrawObjectMgr*>& linkedManagers() const;
    /// Forgets `manager` as a linked one (it is going away); nothing here.
    virtual void unlinkManager(MDrawObjectMgr*) { }
    /// Whether `manager` reaches this one through links, `manager` itself counted.
    bool reachedFrom(const MDrawObjectMgr* manager) const;
    /// Records that `linker` shows this manager's objects, so objects leaving this manager also
    /// leave its selections, and that it forgets this manager when this one is destroyed.
    void addLinker(MDrawObjectMgr* linker);
    void removeLinker(MDrawObjectMgr* linker);

protected:
    /// How a pick across linked managers ended.
    enum class LinkedPick { Refused, Unchanged, Own, Linked };
    /// The pick the linked channel and merged-channel managers share: `object` among this
    /// manager's own objects or, failing that, in the one of `links` that holds it (that manager
    /// keeps the selection, this one points at it). Null deselects here and in every link unless
    /// the selection is locked (Refused). Pass no links when linking is off.
    LinkedPick pickOwnOrLinked(MDrawObject* object, const std::vector<MDrawObjectMgr*>& links);
    /// The last steps of both adding paths: the object joins the end of the list, is drawn and,
    /// with `select`, selected.
    int appendAdded(std::unique_ptr<MDrawObject> object, int select);
    /// Marks the outermost editing operation: announces it once and clears the busy flag on every
    /// way out; nested operations are neither announced nor end the outer one.
    class OperationGuard {
    public:
        OperationGuard(MDrawObjectMgr& manager, int code);
        ~OperationGuard();
        OperationGuard(const OperationGuard&) = delete;
        OperationGuard& operator=(const OperationGuard&) = delete;

    private:
        MDrawObjectMgr& m_manager;
        bool m_outermost;
    };
    /// The object's bounding rectangle grown by its line width.
    static CRect repaintRect(MDrawObject& object);
    /// Moves a copy 5 pixels right and down, or left and up where the image ends.
    void offsetCopy(MDrawObject& copy) const;
    /// Moves a copy's top-left corner to the image point under the mouse cursor when the copy
    /// fits in the canvas there, else as offsetCopy does.
    void placeAtCursor(MDrawObject& copy) const;
    /// Moves the object by (dx, dy) with its old and new areas repainted; its quantitation results
    /// (and those of a group's members) are let go, since they measured the old place.
    void shiftObject(MDrawObject& object, int dx, int dy);
    /// Sets the flags an operation that moved something leaves.
    void movedSomething();
    /// The mouse cursor on the canvas in image pixels, clamped to the image; false without one.
    bool cursorImagePoint(CPoint& point) const;
    BOOL moveForbidden() const { return (m_flags & (kNoMoveX | kNoMoveY)) != 0; }
    /// The first steps of dragging `object` picked at `point`.
    void startDrag(MDrawObject* object, CPoint point);
    void dragObjects(CPoint point);
    void endDrag(CPoint point);
    void moveBand(CPoint point);
    void endBand(CPoint point);
    void shiftRelease(CPoint point);
    void startRotation(CPoint point);
    void rotateSelected(CPoint point);
    void endRotation(CPoint point);
    /// Whether `point` lies on the name or comment label of `object`.
    static bool onLabel(MDrawObject& object, CPoint point);
    /// The selection-extending step shared by the point and the name forms.
    int extendSelectionWith(MDrawObject* object);
    /// An object joined the selection; the extended manager tells it.
    virtual void selected(MDrawObject&) { }
    /// An object left the selection (deselected, hidden or deleted); the extended manager tells it.
    virtual void deselected(MDrawObject&) { }
    /// An object of a linked manager left that manager: it leaves every selection here.
    virtual void foreignObjectLeft(MDrawObject* object);
    /// Tells the managers that link this one that `object` left its list.
    void objectLeft(MDrawObject* object);
    /// Ends the multiple selection when it holds nothing more.
    void dropEmptySelection();
    /// Moves the object's entry in the name map to its present name.
    void renamed(MDrawObject& object, const std::string& oldName);
    /// Gives `object` a name no other object of the manager has and enters it in the map.
    void registerName(MDrawObject& object);
    /// The copies of the clipboard's objects, each moved by `place`, added and selected.
    template <class Place>
    int pasteCopies(int code, Place&& place);
    /// Ends the object's owner when it agrees, then the object.
    static void destroyObject(std::unique_ptr<MDrawObject> object);

    ObjectView* m_view = nullptr;
    int m_redraw = 0;
    int m_busy = 0;
    ObjectArray m_objects;
    std::unique_ptr<Selection> m_selection;
    MDrawObject* m_selected = nullptr;
    std::uint32_t m_flags = 0;
    Selection m_excluded;
    Selection m_pendingPaints;
    int m_state = 0;
    CPoint m_lastTopLeft;
    CPoint m_topLeft;
    CPoint m_downPoint;
    CPoint m_anchor;
    CPoint m_bandCorner;
    int m_showNames = 1;
    int m_showComments = 1;
    int m_autoRefresh = 1;
    int m_dragTolerance = 1;
    int m_tracking = 0;
    CRect m_dirtyRect;
    CRect m_dragStartBounds;
    std::map<std::string, MDrawObject*> m_names;
    int m_uniqueNames = 1;
    int m_nameCounter = 0;

    /// One undo record: the list as it was, with copies in place of the selected objects, and
    /// the copies, which the record owns while they are not in the list.
    struct UndoRecord {
        Selection saved;
        ObjectArray copies;
    };
    std::deque<UndoRecord> m_undo;
    std::deque<int> m_undoCodes;
    std::deque<int> m_redoCodes;
    std::vector<MDrawObjectMgr*> m_linkers;

    /// When 0, a rectangle selection first ends the old one.
    static int s_rectSelectionAdds;
};
