// drawobj/MToolMgr.h -- the mouse-tool state machine of one image's objects: it owns the drawing
// tools, knows the current one, passes it the canvas's events, keeps the mouse captured during a
// gesture and chooses the cursor.
#pragma once

#include "drawobj/MFactory.h"
#include "drawobj/Tool.h"
#include "drawobj/ToolView.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class MDrawObjectMgr;
class MText;

class MToolMgr : public MFactory {
    DECLARE_DYNCREATE(MToolMgr)
public:
    /// Makes the tool of one action number.
    using ToolMaker = std::function<std::unique_ptr<Tool>()>;
    /// Registers the maker of the tool `id` for every tool manager; false (and nothing
    /// registered) for a number that names no tool.
    static bool registerTool(unsigned id, ToolMaker maker);
    static void unregisterTool(unsigned id);

    /// What a double click with the select tool needs of the image frame.
    struct TextRequest {
        std::string caption;
        std::string prompt;
        int limit = 0;
    };
    struct FrameHooks {
        /// The object manager of the active image view; null when there is none or the frame
        /// shows its channels as one overlay.
        std::function<MDrawObjectMgr*()> activeObjectManager;
        /// Sends a menu command to the active image frame and returns when it is handled.
        std::function<void(unsigned command)> sendCommand;
        /// Runs the text dialog on `text`; true for OK.
        std::function<bool(MText& text, const TextRequest& request)> textDialog;
    };
    /// Replaces the frame's hooks and answers the old ones.
    static FrameHooks setFrameHooks(FrameHooks hooks);

    static constexpr unsigned kSelectTool = 916;
    static constexpr unsigned kRotateAction = 853;
    static constexpr unsigned kImagePropertiesCommand = 10072;
    static constexpr unsigned kObjectAttributesCommand = 10006;

    MToolMgr();
    ~MToolMgr() override;

    std::string getFactoryName() const override { return "MToolMgr"; }
    int getFactoryId() const override { return 703; }

    BOOL createTools(unsigned id);
    BOOL addTool(std::unique_ptr<Tool> tool);
    Tool* findTool(unsigned id) const;
    void setObjectManager(MDrawObjectMgr* manager);
    void setOwner(ToolView* owner) { m_owner = owner; }
    Tool* getCurrentTool() const { return m_currentTool; }
    MDrawObjectMgr* getObjectManager() const { return m_objectManager; }
    std::size_t toolCount() const { return m_toolList.size(); }
    /// The cursor last chosen (also shown on the owner view when there is one).
    const ToolCursor& getCursor() const { return m_cursor; }

    int mouseMove(unsigned flags, CPoint point) override;
    int lButtonDown(unsigned flags, CPoint point) override;
    int lButtonUp(unsigned flags, CPoint point) override;
    int lButtonDblClk(unsigned flags, CPoint point) override;
    int rButtonDown(unsigned flags, CPoint point) override;
    int rButtonUp(unsigned flags, CPoint point) override;
    int keyChar(unsigned character, unsigned repeat, unsigned flags) override;
    int keyDown(unsigned key, unsigned repeat, unsigned flags) override;
    int keyUp(unsigned key, unsigned repeat, unsigned flags) override;
    using Notifier::draw;
    void draw(CDC* dc) override;
    using Notifier::doAction;
    void doAction(unsigned action) override;
    unsigned getAction() override;

    /// Chooses the cursor for the mouse at `point` with the key-state `flags`.
    void updateCursor(unsigned flags, CPoint point);

private:
    void setCursor(const ToolCursor& cursor);
    /// The tool's own cursor: the arrow for "nulltool", else its named cursor.
    void setToolCursor();
    bool isSelectTool(const Tool* tool) const;
    /// Draws the current tool's figure on a fresh device context of the owner.
    void repaint();
    void eraseCurrent();
    void releaseCapture();
    void selectToolDoubleClick();

    std::vector<std::unique_ptr<Tool>> m_toolList;
    Tool* m_currentTool = nullptr;
    MDrawObjectMgr* m_objectManager = nullptr;
    ToolView* m_owner = nullptr;
    ToolCursor m_cursor;
};
