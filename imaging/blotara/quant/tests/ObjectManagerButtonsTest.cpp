// ObjectManagerButtonsTest.cpp -- the Object Manager pane's buttons for visible, hidden and grouped
// selections and the manager's permission bits, and the entries Hide leaves.
#include "quant/ObjectManagerButtons.h"

#include <drawobj/MGroup.h>
#include <drawobj/MRect.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Holds two plain boxes and two groups of one member each. Objects go straight into the list
// without the manager's own add, so nothing can refuse or rename them.
class Keeper : public MDrawObjectMgr {
public:
    Keeper()
    {
        add(box("a"));
        add(box("b"));
        for (const char* name : {"g1", "g2"}) {
            MGroup::Members members;
            members.push_back(box(std::string(name) + "m"));
            auto group = std::make_unique<MGroup>(std::move(members));
            group->setName(name);
            add(std::move(group));
        }
    }
    static std::unique_ptr<MDrawObject> box(const std::string& name)
    {
        auto r = std::make_unique<MRect>(CPoint(0, 0), CPoint(5, 5));
        r->setName(name);
        return r;
    }
    void add(std::unique_ptr<MDrawObject> object) { m_objects.push_back(std::move(object)); }
    // Builds the entry text the pane would hold. The "#" alone marks it as hidden; the object
    // itself is not hidden, so the cases show that the buttons take the hidden state from the
    // entry and not from the object.
    std::string key(const char* name, bool hidden = false)
    {
        return (hidden ? "#" : "") + MDrawObject::makeObjectKey(getObjectByName(name));
    }
};

// Puts the six buttons in one fixed order with a dash for each that is off, so a failure shows at
// a glance which button differs.
std::string flags(const ObjectManagerButtons& b)
{
    std::string s;
    s += b.deleteObjects ? 'D' : '-';
    s += b.rename ? 'R' : '-';
    s += b.hide ? 'H' : '-';
    s += b.show ? 'S' : '-';
    s += b.group ? 'G' : '-';
    s += b.ungroup ? 'U' : '-';
    return s;
}

TEST(ObjectManagerButtons, FollowTheSelectionAndPermissions)
{
    Keeper m;
    struct Case {
        const char* what;
        std::vector<std::string> entries;
        std::uint32_t flags;
        const char* expected; // Delete Rename Hide Show Group Ungroup
    };
    // Hidden entries bring Show but none of Delete, Rename or Hide; those need a visible entry.
    // Group needs two entries and Ungroup a single group, hidden or not. Permission bits only take
    // buttons away: for "g1", bits 20, 22 and 23 together turn "DRH--U" into "DR----". An entry
    // without an object still counts: with "a" it makes two, so Group is on.
    const std::vector<Case> cases = {
        {"nothing selected", {}, 0, "------"},
        {"one visible object", {m.key("a")}, 0, "DRH---"},
        {"two visible objects", {m.key("a"), m.key("b")}, 0, "DRH-G-"},
        {"one hidden object: only Show", {m.key("a", true)}, 0, "---S--"},
        {"one hidden group: Show and Ungroup", {m.key("g1", true)}, 0, "---S-U"},
        {"a hidden and a visible object", {m.key("a", true), m.key("b")}, 0, "DRHSG-"},
        {"one group: Ungroup, not Group", {m.key("g1")}, 0, "DRH--U"},
        {"two groups: Group, not Ungroup", {m.key("g1"), m.key("g2")}, 0, "DRH-G-"},
        {"permission bit 17 keeps Rename off", {m.key("a"), m.key("g1")}, 1u << 17, "D-H-G-"},
        {"bits 20, 22 and 23", {m.key("g1")}, (1u << 20) | (1u << 22) | (1u << 23), "DR----"},
        {"bit 23 takes Group", {m.key("a"), m.key("b")}, 1u << 23, "DRH---"},
        {"an entry whose object is gone", {"RECT-gone", m.key("a")}, 0, "DRH-G-"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Replaces the flags of the case before. The last case depends on it: bit 23 from the row
        // above would otherwise keep Group off.
        m.setFlags(c.flags);
        EXPECT_EQ(flags(objectorder::objectManagerButtons(c.entries, &m)), c.expected);
    }
    // Without a manager no button may be on, even though the entry itself names a visible object.
    EXPECT_EQ(flags(objectorder::objectManagerButtons({m.key("a")}, nullptr)), "------");
}

TEST(ObjectManagerButtons, HideMarksOnlyVisibleEntries)
{
    EXPECT_EQ(objectorder::hiddenEntry("RECT-a"), "#RECT-a");
    // Hiding twice must not add a second mark, or the entry would no longer match its key once a
    // single "#" is taken off.
    EXPECT_EQ(objectorder::hiddenEntry("#RECT-b"), "#RECT-b");
}

} // namespace
