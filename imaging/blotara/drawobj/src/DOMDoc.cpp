// DOMDoc.cpp -- routing the canvas's events and the frame's commands of one view, and Ctrl-drag
// duplication.
#include "drawobj/DOMDoc.h"

#include "drawobj/ClipBoard.h"
#include "drawobj/DocumentFile.h"

#include <ui/KeyState.h>

#include <cstdlib>

// Passes the events and commands of one view to the tool manager and the object manager, either of
// which may be absent. For most input the tools are asked first and a non-zero answer ends the
// search; a left press reaches both. Editing commands go to the object manager alone. Ctrl-drag
// copying spans two events: lButtonDown copies the selection and sets m_copyPending, and mouseMove
// pastes once the pointer has gone far enough.
IMPLEMENT_DYNCREATE(DOMDoc, CDocument)

namespace {

/// Keeps the manager in the select state for one call and puts its state back.
class SelectState {
public:
    explicit SelectState(MDrawObjectMgr& manager) : m_manager(manager), m_old(manager.getState())
    {
        m_manager.setState(4);
    }
    // Runs at the end of the block, on an exception too, and overwrites whatever state the calls
    // inside left behind.
    ~SelectState() { m_manager.setState(m_old); }
    SelectState(const SelectState&) = delete;
    SelectState& operator=(const SelectState&) = delete;

private:
    MDrawObjectMgr& m_manager;
    int m_old;
};

bool ctrlDown()
{
    return ui::isKeyDown(static_cast<int>(VK_CONTROL));
}

} // namespace

DOMDoc::DOMDoc() = default;

DOMDoc::DOMDoc(std::unique_ptr<MToolMgr> tools, std::unique_ptr<MDrawObjectMgr> objects)
    : m_tools(std::move(tools)), m_objects(std::move(objects))
{ }

DOMDoc::~DOMDoc()
{
    // The explicit resets fix the order, tools before objects, whatever order the members are
    // declared in.
    m_tools.reset();
    m_objects.reset();
}

BOOL DOMDoc::OnNewDocument()
{
    return CDocument::OnNewDocument() ? 1 : 0;
}

BOOL DOMDoc::OnOpenDocument(const char* path)
{
    return drawobj::openDocument(*this, path);
}

BOOL DOMDoc::OnSaveDocument(const char* path)
{
    return drawobj::saveDocument(*this, path);
}

BOOL DOMDoc::OnCloseDocument()
{
    drawobj::closeDocument(*this);
    return 1;
}

// Here and in most commands below, 1 says only that a manager took the command; cutting with
// nothing selected also gives 1.
int DOMDoc::cutSelection()
{
    if (!m_objects)
        return 0;
    m_objects->cut();
    return 1;
}

int DOMDoc::copySelection()
{
    if (!m_objects)
        return 0;
    m_objects->copy();
    return 1;
}

int DOMDoc::pasteInPlace()
{
    if (!m_objects)
        return 0;
    m_objects->paste();
    return 1;
}

int DOMDoc::pasteAtCursor()
{
    if (!m_objects)
        return 0;
    m_objects->pasteAtCursor();
    return 1;
}

int DOMDoc::pasteWithOffset()
{
    if (!m_objects)
        return 0;
    m_objects->pasteWithOffset();
    return 1;
}

// Pastes only if copySelection reports success, so a failed copy does not paste what an earlier
// one left behind.
int DOMDoc::duplicate()
{
    if (!m_objects || !m_objects->copySelection())
        return 0;
    m_objects->pasteWithOffset();
    return 1;
}

int DOMDoc::redo()
{
    if (!m_objects)
        return 0;
    m_objects->redo();
    return 1;
}

int DOMDoc::undo()
{
    if (!m_objects)
        return 0;
    m_objects->undo();
    return 1;
}

int DOMDoc::deselectAll()
{
    if (!m_objects)
        return 0;
    m_objects->selectObject(nullptr);
    m_objects->deselectAll();
    return 1;
}

int DOMDoc::selectAll()
{
    if (!m_objects)
        return 0;
    m_objects->selectAll();
    return 1;
}

// Passes on the manager's own result, as do the nudge and space commands, instead of a fixed 1.
int DOMDoc::alignSelection(int mode)
{
    return m_objects ? m_objects->alignSelection(mode) : 0;
}

int DOMDoc::nudgeSelection(int mode)
{
    return m_objects ? m_objects->nudgeSelection(mode) : 0;
}

int DOMDoc::spaceSelection(int mode)
{
    return m_objects ? m_objects->spaceSelection(mode) : 0;
}

int DOMDoc::mouseMove(unsigned flags, CPoint point)
{
    if (m_tools && m_tools->mouseMove(flags, point))
        return 1;
    if (!m_objects)
        return 0;
    // Ctrl must still be down when the pointer moves; without it the move is handled as an
    // ordinary one.
    if (ctrlDown() && m_copyPending == 1 && !m_objects->getSelectedObjects().empty()) {
        const CPoint down = m_objects->getLastButtonDown();
        // With the press at (100, 100), a move to (105, 95) is still a click and is swallowed,
        // while (106, 100) starts the copy.
        if (std::abs(point.x - down.x) <= 5 && std::abs(point.y - down.y) <= 5)
            return 1; // the clicked objects stay where they are until the copy is placed
        // Cleared before the paste, so one press gives one set of copies however many moves
        // follow.
        m_copyPending = 0;
        // Read before SelectState switches to 4, because the test below needs the state the drag
        // started in.
        const int state = m_objects->getState();
        {
            // The inner block matters: the old state is put back at its end. Were the guard still
            // alive at setState(6), its destructor would undo that change.
            SelectState select(*m_objects);
            m_objects->pasteInPlace();
        }
        // The copies are pasted as a multiple selection: a drag of one object goes on with them.
        if (state == 1 && !m_objects->selectedObject() && !m_objects->getSelectedObjects().empty())
            m_objects->setState(6);
    }
    return m_objects->mouseMove(flags, point) ? 1 : 0;
}

// The objects see the press first and the tools get it as well, even when an object took it. The
// result is 1 if either handled it.
int DOMDoc::lButtonDown(unsigned flags, CPoint point)
{
    int result = 0;
    if (m_objects && m_objects->lButtonDown(flags, point)) {
        // Tested after the manager has had the press, since the press itself may change what is
        // selected.
        if (ctrlDown() && !m_objects->getSelectedObjects().empty()) {
            SelectState select(*m_objects);
            m_objects->copySelection();
            ClipBoard::setSource(nullptr);
            m_copyPending = 1;
        }
        result = 1;
    }
    if (m_tools && m_tools->lButtonDown(flags, point))
        return 1;
    return result;
}

// Both managers are passed as Notifier, so one lambda serves two types. The objects are asked only
// if the tools are absent or return 0.
template <class Call>
int DOMDoc::toolsThenObjects(Call&& call)
{
    if (m_tools && call(static_cast<Notifier&>(*m_tools)))
        return 1;
    if (m_objects && call(static_cast<Notifier&>(*m_objects)))
        return 1;
    return 0;
}

int DOMDoc::lButtonUp(unsigned flags, CPoint point)
{
    return toolsThenObjects([&](Notifier& n) { return n.lButtonUp(flags, point); });
}

int DOMDoc::lButtonDblClk(unsigned flags, CPoint point)
{
    return toolsThenObjects([&](Notifier& n) { return n.lButtonDblClk(flags, point); });
}

int DOMDoc::rButtonDown(unsigned flags, CPoint point)
{
    return toolsThenObjects([&](Notifier& n) { return n.rButtonDown(flags, point); });
}

int DOMDoc::rButtonUp(unsigned, CPoint)
{
    return 0;
}

int DOMDoc::keyChar(unsigned character, unsigned repeat, unsigned flags)
{
    return toolsThenObjects([&](Notifier& n) { return n.keyChar(character, repeat, flags); });
}

int DOMDoc::keyDown(unsigned key, unsigned repeat, unsigned flags)
{
    return toolsThenObjects([&](Notifier& n) { return n.keyDown(key, repeat, flags); });
}

int DOMDoc::keyUp(unsigned key, unsigned repeat, unsigned flags)
{
    return toolsThenObjects([&](Notifier& n) { return n.keyUp(key, repeat, flags); });
}

int DOMDoc::remove()
{
    if (!m_objects)
        return 0;
    m_objects->remove();
    return 1;
}

// The objects are drawn after the tools and so land on top where they overlap.
void DOMDoc::draw(CDC* dc)
{
    if (m_tools)
        m_tools->draw(dc);
    if (m_objects)
        m_objects->draw(dc);
}

// Both managers get the action; unlike input events, nothing stops after the first.
void DOMDoc::doAction(unsigned action)
{
    if (m_tools)
        m_tools->doAction(action);
    if (m_objects)
        m_objects->doAction(action);
}

// 0 stands for no action. Tools at 3 and objects at 7 give 3; tools at 0 give 7.
unsigned DOMDoc::getAction()
{
    unsigned action = m_tools ? m_tools->getAction() : 0;
    if (action == 0 && m_objects)
        action = m_objects->getAction();
    return action;
}
