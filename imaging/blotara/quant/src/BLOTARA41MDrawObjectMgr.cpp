// BLOTARA41MDrawObjectMgr.cpp -- naming by the channel's convention, adds that keep objects inside
// the image and give them quantitation states, and the press tolerance of dragging.
#include "quant/BLOTARA41MDrawObjectMgr.h"

#include <drawobj/ClipBoard.h>
#include <drawobj/MGroup.h>
#include <drawobj/MText.h>
#include <drawobj/ObjectView.h>
#include <drawobj/QntSemantics.h>
#include <ui/KeyState.h>
#include <ui/MessageBox.h>
#include <ui/WaitCursor.h>

#include <cctype>
#include <cstdlib>
#include <optional>

// Manages the draw objects of an image: new ones get a free name shaped by the channel's role and
// a quantitation state, and batches are checked against the image bounds. Adds and pastes settle
// the name first and then go through enter(), which records it in m_names, stores the object in
// m_objects and attaches the state. Searches for a free name test m_names, so the map has to
// change together with the objects it points to. While m_loading is set, addObjects leaves the
// work to the base class. The pointer methods hold a drag back until the press has clearly moved.
IMPLEMENT_DYNCREATE(BLOTARA41MDrawObjectMgr, DObjMgrXList)

namespace {

bool isDigit(char c)
{
    // A plain char may be negative, which the cctype functions must not be given; the cast brings
    // it into their range.
    const auto u = static_cast<unsigned char>(c);
    return std::isalnum(u) && !std::isalpha(u);
}

// An empty text also answers true.
bool allDigits(const std::string& text)
{
    for (char c : text)
        if (!isDigit(c))
            return false;
    return true;
}

void stripTrailingDigits(std::string& text)
{
    while (!text.empty() && isDigit(text.back()))
        text.pop_back();
}

/// A stem that would run into its number, or a lone mark, takes bare numbers instead.
bool takesBareNumbers(const std::string& stem)
{
    if (stem.empty())
        return false;
    // After "12" a number would read as part of the old one ("121"), and "#" alone names nothing,
    // so both give way to plain numbers. "Lane" keeps its stem and becomes "Lane1".
    return isDigit(stem.back()) || (stem.size() == 1 && !std::isalnum(static_cast<unsigned char>(stem[0])));
}

/// A magic-wand seed records one click and is removed at once: it takes no part in naming.
bool isSeed(const MDrawObject* object)
{
    return dynamic_cast<const DOMagicWand*>(object) != nullptr;
}

} // namespace

BLOTARA41MDrawObjectMgr::BLOTARA41MDrawObjectMgr()
    : m_coordinator(std::make_unique<QntCoordinator>()),
      m_nameGenerator(std::make_unique<CNameCounter>(std::string(), 0))
{ }

BLOTARA41MDrawObjectMgr::~BLOTARA41MDrawObjectMgr()
{
    // The selections hold plain pointers to the objects, so they are cleared while the objects
    // still exist.
    DObjMgrXList::selectObject(nullptr);
    MDrawObjectMgrExt::deselectAll();
    m_objectDocument = nullptr;
    m_nameGenerator.reset();
    m_ownerDocument = nullptr;
    m_channelDocument = nullptr;
    // The quantitation states point at the coordinator: they end before it does.
    while (!m_objects.empty()) {
        MDrawObject* object = m_objects.back().get();
        // When removeFromList hands nothing back, the entry is popped directly, so each pass
        // shortens the list and the loop ends.
        if (auto taken = removeFromList(object))
            destroyObject(std::move(taken));
        else
            m_objects.pop_back();
    }
    m_names.clear();
    m_coordinator.reset();
    // The views belong to their windows: they are let go, not ended.
    while (!GetViews().empty())
        RemoveView(GetViews().back());
}

// ---- naming

int BLOTARA41MDrawObjectMgr::applyChannelNaming(MDrawObject* object) const
{
    if (!object || isSeed(object))
        return 0;
    // Other roles have no convention: the name stays as it is and the answer is 0.
    if (m_channelRole != kMerged && m_channelRole != 2 && m_channelRole != 3)
        return 0;
    std::string name = object->getName();
    if (m_channelRole == kMerged) {
        // Each mark is tested by itself, so "(A" only gains its closing one. The size test makes
        // an empty name "()" rather than a lone "(".
        if (name.empty() || name.front() != '(')
            name.insert(0, 1, '(');
        if (name.size() < 2 || name.back() != ')')
            name.push_back(')');
    } else {
        // At most one mark goes from each end: "(A)" becomes "A", and "((A))" becomes "(A)".
        if (!name.empty() && name.front() == '(')
            name.erase(0, 1);
        if (!name.empty() && name.back() == ')')
            name.pop_back();
    }
    object->setName(name);
    return 1;
}

// Returns a name that is not in m_names, built from the object's present name without its trailing
// number. It does not register the result and leaves the object holding the bare stem, so the
// caller must set the returned name itself.
std::string BLOTARA41MDrawObjectMgr::generateName(MDrawObject* object)
{
    if (!object)
        return {};
    if (isSeed(object))
        return object->getName();
    std::string name = object->getName();
    if (name.empty())
        name.assign(1, '1');
    // "Lane12" is cut to "Lane". A name made of digits alone stays, since cutting it would leave
    // nothing.
    if (!allDigits(name))
        stripTrailingDigits(name);
    // The stem passes through the object because applyChannelNaming works on the object's own
    // name.
    object->setName(name);
    applyChannelNaming(object);
    const std::string base = object->getName();

    std::string candidate = base;
    int number = 0;
    if (m_channelRole == kMerged) {
        // A merged name is used without a number while it is free. If "(A)" is taken, the stem
        // "(A" gives "(A1)"; if that is taken too, the 1 is stripped again and "(A2)" follows.
        // "(5)" ends in a digit before its mark, so it moves to "(1)", "(2)" and so on.
        while (m_names.count(candidate)) {
            std::string stem = candidate;
            if (!stem.empty() && stem.back() == ')')
                stem.pop_back();
            if (stem.empty() || stem.front() != '(')
                stem.insert(0, 1, '(');
            std::string inner = stem.substr(1);
            if (!allDigits(inner))
                stripTrailingDigits(inner);
            stem = "(" + inner;
            const std::string n = std::to_string(++number);
            candidate = takesBareNumbers(stem) ? "(" + n + ")" : stem + n + ")";
        }
    } else {
        // Here a number is added even when the stem itself is free: "Lane" tries "Lane1", then
        // "Lane2". A stem of "7" tries "1", "2" and so on, not numbers from 7 upward.
        const bool bare = takesBareNumbers(base);
        do {
            const std::string n = std::to_string(++number);
            candidate = bare ? n : base + n;
        } while (m_names.count(candidate));
    }
    if (m_nameGenerator)
        ++m_nameGenerator->m_counter;
    return candidate;
}

// Keeps `name` when it is free, where generateName would renumber it. A taken name is first set on
// the object, because generateName derives its stem from there.
void BLOTARA41MDrawObjectMgr::settleName(MDrawObject& object, std::string name)
{
    if (isSeed(&object))
        return;
    while (m_names.count(name)) {
        object.setName(name);
        name = generateName(&object);
    }
    object.setName(name);
}

// Walks nested groups down to their plain members. A nested group's own name is neither settled
// nor registered here.
void BLOTARA41MDrawObjectMgr::registerGroupMemberNames(MDrawObject& object)
{
    auto* group = dynamic_cast<MGroup*>(&object);
    if (!group)
        return;
    for (const auto& member : group->members()) {
        if (!member)
            continue;
        if (dynamic_cast<MGroup*>(member.get())) {
            registerGroupMemberNames(*member);
            continue;
        }
        settleName(*member, member->getName());
        // Registered before the next member is looked at, so two members called "A1" end up as
        // "A1" and "A2".
        if (m_uniqueNames && !isSeed(member.get()))
            m_names[member->getName()] = member.get();
    }
}

// Gives the object, and first the members of a group at any depth, a new state bound to this
// manager's coordinator. The object's owner pointer takes the state over.
void BLOTARA41MDrawObjectMgr::attachQuantitation(MDrawObject* object)
{
    if (!object)
        return;
    if (auto* group = dynamic_cast<MGroup*>(object))
        for (const auto& member : group->members())
            attachQuantitation(member.get());
    Notifier* previous = object->getOwner();
    auto state = std::make_unique<QntSemantics>(object, m_coordinator.get());
    if (auto* old = dynamic_cast<QntSemantics*>(previous)) {
        // A state of its own is replaced, not chained: each object has exactly one, bound to
        // this manager's coordinator.
        if (old->onDestroy()) {
            // The pointer is cleared before the old state is deleted at the end of this block, so
            // the object does not refer to a dead owner.
            object->setOwner(nullptr);
            std::unique_ptr<Notifier> ended(old);
        }
    }
    object->setOwner(state.release());
}

// Prepares the direct members of a group for registerGroupMemberNames, which has to follow.
// Members already in the list leave it; the others get a generated name that is not registered
// yet.
void BLOTARA41MDrawObjectMgr::takeInMembers(MGroup& group)
{
    for (const auto& member : group.members()) {
        if (!member)
            continue;
        if (auto listed = removeFromList(member.get())) {
            // The group owns it now; the list only lets go of its handle.
            static_cast<void>(listed.release());
            // The member's own entry must go, or registerGroupMemberNames would find the name
            // taken and rename the member. An entry that points to another object stays.
            if (const auto it = m_names.find(member->getName());
                it != m_names.end() && it->second == member.get())
                m_names.erase(it);
        } else if (!isSeed(member.get())) {
            member->setName(generateName(member.get()));
        }
    }
}

// Takes ownership and returns a plain pointer for drawing and selecting. The name must be settled
// before the call, since the map entry is written without looking for an earlier holder.
MDrawObject* BLOTARA41MDrawObjectMgr::enter(std::unique_ptr<MDrawObject> object)
{
    MDrawObject* entered = object.get();
    if (m_uniqueNames && !isSeed(entered))
        m_names[entered->getName()] = entered;
    m_objects.push_back(std::move(object));
    entered->setMapper(m_view);
    // A seed is never measured, and the coordinator ends it without asking its owner.
    if (!isSeed(entered))
        attachQuantitation(entered);
    return entered;
}

// ---- adding

void BLOTARA41MDrawObjectMgr::selectAdded(const Selection& added)
{
    // Any earlier selection ends first, so the added objects alone are selected afterwards.
    deselectAll();
    m_selection = std::make_unique<Selection>(added);
}

void BLOTARA41MDrawObjectMgr::finishAdd(const Selection& added, std::size_t refused, bool refresh)
{
    if (CDC* dc = m_view ? m_view->getImageDC() : nullptr) {
        for (MDrawObject* object : added)
            paintObject(dc, object);
        m_view->releaseImageDC(dc);
    }
    if (refresh)
        refreshViews();
    if (refused > 0)
        AfxMessageBox((std::to_string(refused) + " " + kSomeOutside).c_str(), MB_OK | MB_ICONINFORMATION);
}

// Adds the objects that lie inside the image and answers 0 when none did. With `insert`, refused
// objects go back to the caller in `objects`; otherwise they are destroyed and `objects` ends
// empty.
int BLOTARA41MDrawObjectMgr::addInside(ObjectArray& objects, int select, bool insert)
{
    if (objects.empty() || !m_view)
        return 0;
    std::optional<ui::CWaitCursor> wait;
    if (insert)
        wait.emplace();
    OperationGuard guard(*this, 1);
    Selection added;
    ObjectArray refusedObjects;
    std::size_t refused = 0;
    for (auto& object : objects) {
        if (!object)
            continue;
        // The bounds are tested before any naming, so a refused object leaves no pointer behind in
        // m_names.
        if (!liesWithin(*object)) {
            ++refused;
            if (insert)
                refusedObjects.push_back(std::move(object));
            else
                destroyObject(std::move(object));
            continue;
        }
        if (auto* group = dynamic_cast<MGroup*>(object.get())) {
            if (!insert)
                takeInMembers(*group);
            // Members are registered before the group's own name is settled, so in a clash the
            // member keeps the name and the group is renumbered.
            registerGroupMemberNames(*group);
        }
        std::string name = object->getName();
        if (name.empty() && !insert)
            name.assign(1, '1');
        settleName(*object, name);
        added.push_back(enter(std::move(object)));
    }
    // Null entries are dropped here along with the moved ones.
    objects = std::move(refusedObjects);
    Notifier::m_modified = 1;
    m_redraw = 1;
    if (added.empty()) {
        AfxMessageBox(kAllOutside, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    if (select)
        selectAdded(added);
    finishAdd(added, refused, insert || m_autoRefresh);
    return 1;
}

int BLOTARA41MDrawObjectMgr::addObjects(ObjectArray& objects, int select)
{
    if (m_loading) {
        // The objects of the image's own file take the generic add, after the channel's naming.
        for (auto& object : objects)
            applyChannelNaming(object.get());
        return MDrawObjectMgr::addObjects(objects, select);
    }
    return addInside(objects, select, false);
}

int BLOTARA41MDrawObjectMgr::insertObjects(ObjectArray& objects, int select)
{
    return addInside(objects, select, true);
}

int BLOTARA41MDrawObjectMgr::addSingleObject(std::unique_ptr<MDrawObject> object, int select)
{
    if (!object)
        return 0;
    OperationGuard guard(*this, 1);
    if (!isSeed(object.get())) {
        std::string name;
        // Unlike settleName, this generates a name even when the present one is free, so a single
        // object given as "Lane7" may enter as "Lane1".
        do
            name = generateName(object.get());
        while (m_names.count(name));
        object->setName(name);
    }
    const bool text = dynamic_cast<MText*>(object.get()) != nullptr;
    MDrawObject* added = enter(std::move(object));
    Notifier::m_modified = 1;
    m_redraw = 1;
    // A text that is about to be selected is not drawn here; it goes straight to selectObject.
    if (!select || !text)
        drawObject(added);
    if (select)
        selectObject(added);
    refreshViews();
    return 1;
}

int BLOTARA41MDrawObjectMgr::addGroup(std::unique_ptr<MDrawObject> object, int select)
{
    if (!object)
        return 0;
    auto* group = dynamic_cast<MGroup*>(object.get());
    if (!group)
        return addSingleObject(std::move(object), select);
    OperationGuard guard(*this, 1);
    // The order matters: the members first leave the list and free their names, then register them
    // again, and only then does the group look for its own.
    takeInMembers(*group);
    registerGroupMemberNames(*group);
    std::string name;
    do
        name = generateName(group);
    while (m_names.count(name));
    group->setName(name);
    MDrawObject* added = enter(std::move(object));
    Notifier::m_modified = 1;
    m_redraw = 1;
    drawObject(added);
    if (select)
        selectObject(added);
    refreshViews();
    return 1;
}

// ---- pasting

template <class Place>
int BLOTARA41MDrawObjectMgr::pasteClones(Place&& place, bool atCursor)
{
    ui::CWaitCursor wait;
    const ClipBoard::Objects* held = ClipBoard::getObjects();
    if (!held || held->empty())
        return 1;
    OperationGuard guard(*this, 1);
    ObjectArray clones;
    // Clones are pasted, so the clipboard keeps its objects for another paste.
    for (const auto& object : *held)
        if (auto clone = MDrawObject::clone(object.get()))
            clones.push_back(std::move(clone));
    // Placing comes before the bounds test, which has to judge the final position.
    for (auto& clone : clones)
        place(*clone);
    Selection added;
    std::size_t refused = 0;
    for (auto& clone : clones) {
        if (!liesWithin(*clone)) {
            ++refused;
            destroyObject(std::move(clone));
            continue;
        }
        registerGroupMemberNames(*clone);
        // The convention is applied before the name is settled, because it changes the text that
        // has to be unique: "A" may be free where "(A)" is not.
        applyChannelNaming(clone.get());
        settleName(*clone, clone->getName());
        added.push_back(enter(std::move(clone)));
    }
    Notifier::m_modified = 1;
    m_redraw = 1;
    if (added.empty()) {
        AfxMessageBox(kAllOutside, MB_OK | MB_ICONINFORMATION);
        return 0;
    }
    const bool control = ui::isKeyDown(VK_CONTROL);
    // A paste at the cursor, or Ctrl with several objects selected, selects the whole paste. Ctrl
    // with one selected object selects only the last clone, and without Ctrl an in-place paste
    // leaves the selection alone.
    if (atCursor || (control && m_selection && !m_selection->empty())) {
        selectAdded(added);
    } else if (control && m_selected) {
        drawObject(added.back());
        selectObject(added.back());
    }
    finishAdd(added, refused, true);
    return 1;
}

int BLOTARA41MDrawObjectMgr::pasteInPlace()
{
    return pasteClones([](MDrawObject&) {}, false);
}

int BLOTARA41MDrawObjectMgr::pasteAtCursor()
{
    return pasteClones([this](MDrawObject& clone) { placeAtCursor(clone); }, true);
}

// ---- the name map and the store

int BLOTARA41MDrawObjectMgr::renameObjects()
{
    OperationGuard guard(*this, 1);
    Notifier::m_modified = 1;
    if (m_uniqueNames) {
        // The map is rebuilt from the list, so entries under former names disappear. Group members
        // whose names are already registered are renamed on the way.
        m_names.clear();
        for (const auto& object : m_objects) {
            if (!object || isSeed(object.get()))
                continue;
            m_names[object->getName()] = object.get();
            registerGroupMemberNames(*object);
        }
    }
    return 0;
}

int BLOTARA41MDrawObjectMgr::attachStore(Notifier* store)
{
    // Automatic refresh is off during the load and its setting is put back afterwards, so the
    // views refresh once at the end. m_loading sends addObjects down its generic path.
    const int refresh = m_autoRefresh;
    m_autoRefresh = 0;
    m_loading = true;
    const int result = DObjMgrXList::attachStore(store);
    m_loading = false;
    m_autoRefresh = refresh;
    refreshViews();
    return result;
}

std::string BLOTARA41MDrawObjectMgr::storeLoad(const std::string& imagePath)
{
    m_loading = true;
    std::string result = DObjMgrXList::storeLoad(imagePath);
    m_loading = false;
    return result;
}

void BLOTARA41MDrawObjectMgr::objectLoaded(MDrawObject& object)
{
    attachQuantitation(&object);
}

// ---- the pointer: a press starts no drag until the pointer leaves the 5-unit square around it

int BLOTARA41MDrawObjectMgr::lButtonDown(unsigned flags, CPoint point)
{
    m_pressPoint = point;
    m_dragPending = 1;
    return MDrawObjectMgrExt::lButtonDown(flags, point);
}

int BLOTARA41MDrawObjectMgr::mouseMove(unsigned flags, CPoint point)
{
    if (!(flags & kLeftButton))
        return 0;
    if (m_dragPending) {
        // The limit is inclusive on each axis: after a press at (100, 100), a move to (105, 95) is
        // ignored and one to (106, 100) starts the drag.
        if (std::abs(point.x - m_pressPoint.x) <= 5 && std::abs(point.y - m_pressPoint.y) <= 5)
            return 0;
        // Cleared for the rest of the press, so a drag that comes back near its start goes on.
        m_dragPending = 0;
    }
    return DObjMgrXList::mouseMove(flags, point);
}

int BLOTARA41MDrawObjectMgr::lButtonUp(unsigned flags, CPoint point)
{
    if (m_dragPending) {
        m_dragPending = 0;
        // A click released a few units away is reported at the press point, so a small tremor
        // moves nothing.
        return DObjMgrXList::lButtonUp(flags, m_pressPoint);
    }
    return DObjMgrXList::lButtonUp(flags, point);
}
