// MToolMgr.cpp -- tool making by action number, event passing with capture and repaints, tool
// switching, and the cursor choice over a selected object.
#include "drawobj/MToolMgr.h"

#include "drawobj/MDrawObjectExt.h"
#include "drawobj/MDrawObjectMgr.h"
#include "drawobj/MGrid.h"
#include "drawobj/MLine.h"
#include "drawobj/MPolyline.h"
#include "drawobj/MRect.h"
#include "drawobj/MText.h"
#include <os/TextCase.h>

#include <algorithm>
#include <cctype>
#include <map>
#include <utility>

// Keeps a list of tools, one of them current, and passes mouse and keyboard events to that one.
// createTools builds a tool from a table of makers shared by all managers, and doAction can select
// only a tool already in the list. Around the tool's own handlers the event methods add mouse
// capture, the cursor choice and repaints, all through an owner that may be absent. updateCursor
// looks for what lies under the pointer among the selected objects and otherwise falls back to a
// cursor named after the tool.
IMPLEMENT_DYNAMIC(Tool, CObject)
IMPLEMENT_DYNCREATE(MToolMgr, MFactory)

namespace {

constexpr unsigned kLeftButton = 1;
constexpr unsigned kRightButton = 2;
constexpr unsigned kShift = 4;
constexpr unsigned kPolylineTool = 903;
constexpr unsigned kPolygonTool = 907;

/// Action numbers that name a tool.
bool namesTool(unsigned id)
{
    return id >= 901 && id <= 918 && id != 909 && id != 910 && id != 911 && id != 914;
}

// Built on first use, so a registration made during static initialisation finds the table ready.
std::map<unsigned, MToolMgr::ToolMaker>& makers()
{
    static std::map<unsigned, MToolMgr::ToolMaker> table;
    return table;
}

MToolMgr::FrameHooks& frameHooks()
{
    static MToolMgr::FrameHooks hooks;
    return hooks;
}

bool isLineKind(MDrawObject* object)
{
    return dynamic_cast<MPolyline*>(object) || dynamic_cast<MLine*>(object);
}

bool inHandle(MDrawObject& object, CPoint centre, CPoint point)
{
    CRect r;
    object.handleRect(r, centre);
    return r.PtInRect(point);
}

bool onNameLabel(MDrawObject* object, CPoint point)
{
    auto* labelled = dynamic_cast<MDrawObjectExt*>(object);
    if (!labelled)
        return false;
    CRect r;
    labelled->getNameLabel()->getBoundingRect(r);
    return r.PtInRect(point);
}

CPoint midpoint(CPoint a, CPoint b)
{
    // Halving the difference rather than the sum avoids overflow for large coordinates of the same
    // sign: 2,000,000,000 and 2,000,000,010 give 2,000,000,005.
    return CPoint(a.x + (b.x - a.x) / 2, a.y + (b.y - a.y) / 2);
}

} // namespace

// Registering a number again replaces its maker, while tools already made from the old one stay in
// their lists.
bool MToolMgr::registerTool(unsigned id, ToolMaker maker)
{
    if (!namesTool(id) || !maker)
        return false;
    makers()[id] = std::move(maker);
    return true;
}

void MToolMgr::unregisterTool(unsigned id)
{
    makers().erase(id);
}

// The hooks are shared by all managers. The previous set is returned so that a caller can put it
// back later.
MToolMgr::FrameHooks MToolMgr::setFrameHooks(FrameHooks hooks)
{
    return std::exchange(frameHooks(), std::move(hooks));
}

MToolMgr::MToolMgr() = default;

MToolMgr::~MToolMgr()
{
    // m_currentTool points into the list, so it is cleared before the list destroys the tools.
    m_currentTool = nullptr;
    m_toolList.clear();
}

BOOL MToolMgr::createTools(unsigned id)
{
    // An existing tool counts as success, so repeated calls do not build a second one.
    if (findTool(id))
        return 1;
    const auto it = makers().find(id);
    if (it == makers().end())
        return 0;
    std::unique_ptr<Tool> tool = it->second();
    if (!tool)
        return 0;
    return addTool(std::move(tool));
}

// The manager takes ownership. findTool stops at the first match, so of two tools with the same
// number the earlier one is used.
BOOL MToolMgr::addTool(std::unique_ptr<Tool> tool)
{
    if (!tool)
        return 0;
    m_toolList.push_back(std::move(tool));
    return 1;
}

Tool* MToolMgr::findTool(unsigned id) const
{
    for (const auto& tool : m_toolList)
        if (tool->getId() == id)
            return tool.get();
    return nullptr;
}

void MToolMgr::setObjectManager(MDrawObjectMgr* manager)
{
    if (manager == m_objectManager)
        return;
    m_objectManager = manager;
    // Only the current tool is told at once; another tool receives the manager when doAction
    // selects it by its number.
    if (m_currentTool)
        m_currentTool->setManager(manager);
}

void MToolMgr::setCursor(const ToolCursor& cursor)
{
    m_cursor = cursor;
    if (m_owner)
        m_owner->setCursor(cursor);
}

// A tool must be current, because it is dereferenced without a test; the callers check first. A
// tool named "nulltool", in upper or lower case, gets the default cursor.
void MToolMgr::setToolCursor()
{
    const std::string name = m_currentTool->getName();
    setCursor(os::equalNoCase(name, "nulltool") ? ToolCursor{} : ToolCursor::named(name));
}

bool MToolMgr::isSelectTool(const Tool* tool) const
{
    if (!tool)
        return false;
    // The select tool and the tools derived from it, by class where the class is known.
    if (const CRuntimeClass* select = CRuntimeClass::FromName("SelectTool"))
        return tool->IsKindOf(select);
    // Without the class only the exact number counts, so a derived tool with another number does
    // not qualify.
    return tool->getId() == kSelectTool;
}

// Asks only the current tool to draw its tracking figure. Without an owner or a device context
// nothing happens.
void MToolMgr::repaint()
{
    if (!m_owner)
        return;
    if (CDC* dc = m_owner->getImageDC()) {
        draw(dc);
        m_owner->releaseImageDC(dc);
    }
}

// Has to run while the outgoing tool is still current, since that tool is the one asked to erase
// its figure. doAction therefore calls it before it changes m_currentTool.
void MToolMgr::eraseCurrent()
{
    if (!m_currentTool || !m_owner)
        return;
    if (CDC* dc = m_owner->getImageDC()) {
        m_currentTool->eraseTracking(dc);
        m_owner->releaseImageDC(dc);
    }
}

void MToolMgr::releaseCapture()
{
    if (m_owner)
        m_owner->releaseCapture();
}

// ---- events

int MToolMgr::lButtonDown(unsigned flags, CPoint point)
{
    if (!m_currentTool) {
        setCursor({});
        return 0;
    }
    // Capture keeps moves and the button release coming here even when the pointer leaves the
    // window.
    if (m_owner)
        m_owner->setCapture();
    // The left button is masked out so that the cursor is chosen as for a hovering pointer. With
    // the bit set, updateCursor would skip the search for handles.
    updateCursor(flags & ~kLeftButton, point);
    return m_currentTool->lButtonDown(flags, point);
}

int MToolMgr::mouseMove(unsigned flags, CPoint point)
{
    // Runs before the test for a tool, because it also sets the default cursor when there is none.
    updateCursor(flags, point);
    if (!m_currentTool)
        return 0;
    const int r = m_currentTool->mouseMove(flags, point);
    if (m_owner && r)
        repaint();
    return r;
}

int MToolMgr::lButtonUp(unsigned flags, CPoint point)
{
    if (!m_currentTool) {
        setCursor({});
        return 0;
    }
    const unsigned id = m_currentTool->getId();
    // The polyline and polygon tools keep the mouse between clicks until their double click.
    if (id != kPolylineTool && id != kPolygonTool)
        releaseCapture();
    setToolCursor();
    const int r = m_currentTool->lButtonUp(flags, point);
    // A release repaints whatever the tool returns, whereas a move repaints only on a non-zero
    // result.
    repaint();
    return r;
}

int MToolMgr::lButtonDblClk(unsigned flags, CPoint point)
{
    if (!m_currentTool) {
        setCursor({});
        return 0;
    }
    const unsigned id = m_currentTool->getId();
    if (id == kPolylineTool || id == kPolygonTool)
        releaseCapture();
    else if (id == kSelectTool && m_owner)
        selectToolDoubleClick();
    return m_currentTool->lButtonDblClk(flags, point);
}

// Needs m_owner, which the caller has checked. An empty selection sends the image command, a
// single text object goes to the text dialog, and other selections send the object command. A
// missing hook makes its branch do nothing: one text without a dialog hook does not fall through
// to the object command.
void MToolMgr::selectToolDoubleClick()
{
    const FrameHooks& hooks = frameHooks();
    MDrawObjectMgr* manager = hooks.activeObjectManager ? hooks.activeObjectManager() : nullptr;
    if (!manager)
        return;
    const MDrawObjectMgr::Selection selected = manager->getSelectedObjects();
    if (selected.empty()) {
        if (hooks.sendCommand)
            hooks.sendCommand(kImagePropertiesCommand);
    } else if (auto* text = selected.size() == 1 ? dynamic_cast<MText*>(selected.front()) : nullptr) {
        if (hooks.textDialog && hooks.textDialog(*text, {"Text", "Modified Comments", 256}))
            m_owner->redrawAll();
    } else if (hooks.sendCommand) {
        hooks.sendCommand(kObjectAttributesCommand);
    }
}

int MToolMgr::rButtonDown(unsigned flags, CPoint point)
{
    if (!m_currentTool) {
        setCursor({});
        return 0;
    }
    return m_currentTool->rButtonDown(flags, point);
}

int MToolMgr::rButtonUp(unsigned flags, CPoint point)
{
    if (!m_currentTool) {
        setCursor({});
        return 0;
    }
    return m_currentTool->rButtonUp(flags, point);
}

// Unlike keyDown and keyUp, a character causes no repaint, whatever the tool returns.
int MToolMgr::keyChar(unsigned character, unsigned repeat, unsigned flags)
{
    return m_currentTool ? m_currentTool->keyChar(character, repeat, flags) : 0;
}

int MToolMgr::keyDown(unsigned key, unsigned repeat, unsigned flags)
{
    if (!m_currentTool)
        return 0;
    const int r = m_currentTool->keyDown(key, repeat, flags);
    if (r)
        repaint();
    return r;
}

int MToolMgr::keyUp(unsigned key, unsigned repeat, unsigned flags)
{
    if (!m_currentTool)
        return 0;
    const int r = m_currentTool->keyUp(key, repeat, flags);
    if (r)
        repaint();
    return r;
}

void MToolMgr::draw(CDC* dc)
{
    if (m_currentTool)
        m_currentTool->drawTracking(dc);
}

void MToolMgr::doAction(unsigned action)
{
    if (action >= 810 && action <= 820)
        return;
    if (action >= 850 && action <= 860) {
        eraseCurrent();
        // If the list holds no select tool, this leaves no current tool, and the event methods
        // then return 0.
        m_currentTool = findTool(kSelectTool);
        return;
    }
    Tool* found = findTool(action);
    // The lookup comes before the erase, so an unknown number leaves both the current tool and its
    // tracking figure alone.
    if (!found)
        return;
    eraseCurrent();
    m_currentTool = found;
    found->setManager(m_objectManager);
}

// 0 stands both for no tool and for the select tool.
unsigned MToolMgr::getAction()
{
    if (!m_currentTool || m_currentTool->getId() == kSelectTool)
        return 0;
    return m_currentTool->getId();
}

// ---- cursor choice

void MToolMgr::updateCursor(unsigned flags, CPoint point)
{
    if (!m_currentTool) {
        setCursor({});
        return;
    }
    // Set once something under the pointer has claimed the cursor. Later steps give way to it,
    // except for rotation.
    bool chosen = false;
    auto choose = [&](const ToolCursor& cursor) {
        setCursor(cursor);
        chosen = true;
    };
    const unsigned rotate = m_objectManager ? m_objectManager->getAction() : 0;
    // Handles are looked up only while neither button is held, so a drag does not change cursor as
    // it passes over them.
    if (isSelectTool(m_currentTool) && !(flags & (kLeftButton | kRightButton)) && m_objectManager) {
        const MDrawObjectMgr::Selection selected = m_objectManager->getSelectedObjects();
        const bool shift = (flags & kShift) != 0;
        if (selected.size() == 1) {
            MDrawObject* object = selected.front();
            if (auto* rect = dynamic_cast<MRect*>(object)) {
                CPoint c[4];
                // The corners run around the rectangle, so 0 and 2 share a diagonal. They are
                // converted to image coordinates, in which point is compared.
                for (int i = 0; i < 4; ++i)
                    c[i] = rect->localToImage(rect->getCorner(i));
                auto sizing = [&](ToolCursor::Shape shape) {
                    choose({shift ? ToolCursor::SizeAll : shape, {}});
                };
                // These tests do not exclude each other. Where the handles of a small rectangle
                // overlap, the last match wins, so a side handle beats a corner.
                if (inHandle(*rect, c[0], point) || inHandle(*rect, c[2], point))
                    sizing(ToolCursor::SizeNWSE);
                if (inHandle(*rect, c[1], point) || inHandle(*rect, c[3], point))
                    sizing(ToolCursor::SizeNESW);
                if (inHandle(*rect, midpoint(c[0], c[1]), point) ||
                    inHandle(*rect, midpoint(c[2], c[3]), point))
                    sizing(ToolCursor::SizeNS);
                if (inHandle(*rect, midpoint(c[1], c[2]), point) ||
                    inHandle(*rect, midpoint(c[3], c[0]), point))
                    sizing(ToolCursor::SizeWE);
            } else if (isLineKind(object)) {
                for (CPoint* p : object->getPoints())
                    if (inHandle(*object, object->localToImage(*p), point)) {
                        choose(ToolCursor::named("MOVEPOINT"));
                        break;
                    }
            } else if (auto* grid = dynamic_cast<MGrid*>(object)) {
                std::vector<MPolyline*> lines;
                for (const auto& line : grid->rowLines())
                    lines.push_back(line.get());
                for (const auto& line : grid->columnLines())
                    lines.push_back(line.get());
                for (MPolyline* line : lines) {
                    for (CPoint* p : line->getPoints()) {
                        // A large grid gives way to the pointer: the next move chooses again.
                        if (m_owner && m_owner->mouseMovesPending())
                            return;
                        if (inHandle(*line, line->localToImage(*p), point)) {
                            choose(ToolCursor::named("MOVEPOINT"));
                            break;
                        }
                    }
                    // The break above leaves only the points of one line; this one ends the search
                    // through the lines.
                    if (chosen)
                        break;
                }
                // Lines are tried only after no point of the whole grid matched, so a point on a
                // line wins over the line itself.
                if (!chosen)
                    for (MPolyline* line : lines)
                        if (!line->getPoints().empty() && line->hitTest(point)) {
                            choose(ToolCursor::named("MOVEGVLINE"));
                            break;
                        }
            }
        }
        for (MDrawObject* object : selected) {
            // Lines use hitTest, because the bounding box of a slanted line covers much ground
            // away from it. They get the move cursor only if no point was chosen, and this loop
            // does not offer them rotation.
            if (isLineKind(object)) {
                if (object->hitTest(point) || onNameLabel(object, point)) {
                    if (!chosen) {
                        choose({ToolCursor::SizeAll, {}});
                        break;
                    }
                }
                continue;
            }
            CRect box;
            object->getBoundingRect(box);
            const bool hit =
                box.PtInRect(point) || (!dynamic_cast<MText*>(object) && onNameLabel(object, point));
            if (hit) {
                // Rotation replaces even a sizing cursor chosen above, while the move cursor gives
                // way to it.
                if (rotate == kRotateAction)
                    choose(ToolCursor::named("ROTATETOOL"));
                else if (!chosen)
                    choose({ToolCursor::SizeAll, {}});
                break;
            }
        }
    }
    // Keeps the rotate cursor during a drag, when the search above is skipped.
    if ((flags & kLeftButton) && rotate == kRotateAction)
        choose(ToolCursor::named("ROTATETOOL"));
    // With the left button down and nothing chosen, the cursor from before the drag stays.
    if (chosen || (flags & kLeftButton))
        return;
    setToolCursor();
}
