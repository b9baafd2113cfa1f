// LedgridListTest.cpp -- sorted order and list positions, selection, mirrors, loading and searching.
#include "TestBox.h"

#include <ui/MessageBox.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstddef>
#include <numeric>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

using namespace ledgridtest;

namespace {

// Keeps the notifications a mirror receives in order of arrival, so a test can check how many came
// as well as what they said. The name is copied into a std::string, which keeps an event readable
// after the call and means a null name must not arrive here.
struct Recorder : CLedgridMirror {
    struct Event {
        int oldPos, newPos;
        std::string name;
        int count, record, second, event;
    };
    std::vector<Event> events;
    void OnRecordNotify(int o, int n, const char* name, int count, int record, int second, int event) override
    {
        events.push_back({o, n, name, count, record, second, event});
    }
};

} // namespace

TEST(LedgridList, SortOrdersNamesWithoutRegardToCase)
{
    BoxFixture fx(0x1); // names may repeat
    fx.start();
    for (const char* n : {"b", "A", "a"})
        ASSERT_TRUE(fx.add(n, 1));
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"b", "A", "a"})); // storage order
    EXPECT_EQ(fx.box->GetRecord(0)->m_nSortedPos, 2);
    EXPECT_EQ(fx.box->GetRecord(1)->m_nSortedPos, 0);
    EXPECT_EQ(fx.box->GetRecord(2)->m_nSortedPos, 1); // equal names keep storage order

    fx.dlg.button(kSave); // the sort keeps the selected record without a selection change
    fx.box->SelectRecord(2);
    const int before = fx.box->selChanges;
    fx.box->Sort(TRUE);
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"A", "a", "b"}));
    EXPECT_EQ(fx.list().sel, 1);
    // Descending is the exact reverse, ties included, so a now comes before A. The selected a is
    // the middle of three rows and stays at row 1.
    fx.box->Sort(FALSE);
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"b", "a", "A"}));
    EXPECT_EQ(fx.list().sel, 1);
    EXPECT_EQ(fx.box->selChanges, before);
    // GetRecordIndex goes from list row to storage index and GetBoxIndex the other way: row 0
    // shows b, stored first, and A, stored second, is in row 2.
    EXPECT_EQ(fx.box->GetRecordIndex(0), 0);
    EXPECT_EQ(fx.box->GetBoxIndex(1), 2);
    fx.box->UnSort();
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"b", "A", "a"}));
    EXPECT_EQ(fx.list().sel, 2);
}

TEST(LedgridList, RenamedRecordMovesAndOrderStaysAPermutation)
{
    BoxFixture fx(0x1130);
    fx.start();
    for (const char* n : {"alpha", "beta", "gamma", "delta"})
        ASSERT_TRUE(fx.add(n, 1));
    fx.box->Sort(TRUE);
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"alpha", "beta", "delta", "gamma"}));
    // Rename through a re-read record: the record hook gives the new name.
    fx.box->initValues = [](TestBox&, std::string& name, const CLedgrid::CInitType*) {
        if (name == "alpha")
            name = "zulu";
        return TRUE;
    };
    ASSERT_TRUE(fx.box->RefreshRecord(0, TRUE, FALSE));
    // Record 0 goes from the first row to the last, and the three behind it each move up one: beta
    // 0, delta 1, gamma 2. Record 3 is delta, hence row 1.
    EXPECT_EQ(fx.box->GetBoxIndex(0), 3);
    EXPECT_EQ(fx.box->GetBoxIndex(3), 1);
    // A move that shifts its neighbours wrongly leaves a position used twice or missing. Sorting
    // the collected positions shows either without depending on which record holds which.
    std::vector<int> positions;
    for (int i = 0; i < fx.box->GetTotNumItems(); ++i)
        positions.push_back(fx.box->GetRecord(i)->m_nSortedPos);
    std::sort(positions.begin(), positions.end());
    EXPECT_EQ(positions, (std::vector<int>{0, 1, 2, 3}));
    EXPECT_EQ(fx.box->GetRecord(0)->m_nSortedPos, 3);
}

TEST(LedgridList, FindAndSelectRecords)
{
    BoxFixture fx(0x1);
    fx.start();
    for (const char* n : {"x", "y", "X"})
        ASSERT_TRUE(fx.add(n, 1));
    // With 1 as the second argument the exact match x at index 0 is passed over, and X at index 2
    // answers because names compare without regard to case.
    EXPECT_EQ(fx.box->FindRecord("x", 1, nullptr, nullptr), 2);
    EXPECT_EQ(fx.box->FindRecord("z", -1, nullptr, nullptr), -1);
    fx.box->SelectRecord("Y", nullptr);
    EXPECT_EQ(fx.list().sel, 1);
    const int before = fx.box->selChanges;
    // An index of -1 clears the selection. That counts as one selection change, and the selected
    // text then reads as empty.
    fx.box->SelectRecord(-1);
    EXPECT_EQ(fx.list().sel, -1);
    EXPECT_EQ(fx.box->selChanges, before + 1);
    EXPECT_EQ(fx.box->GetCurSelText(), "");
}

TEST(LedgridList, MirrorsFollowTheList)
{
    BoxFixture fx;
    fx.start();
    for (const char* n : {"A", "B", "C"})
        ASSERT_TRUE(fx.add(n, 1));
    Recorder first, second;
    fx.box->Attach(&first);
    first.events.clear();
    fx.box->Attach(&second);
    // Attaching a mirror sends one event per record to the mirror already attached too, so a
    // mirror has to accept hearing again about records it knows.
    EXPECT_EQ(first.events.size(), 3u);
    EXPECT_EQ(second.events.size(), 3u);
    EXPECT_EQ(second.events[2].name, "C");
    EXPECT_EQ(second.events[2].event, 1);
    EXPECT_EQ(second.events[2].oldPos, -1);

    second.events.clear();
    ASSERT_TRUE(fx.add("D", 2));
    ASSERT_EQ(second.events.size(), 1u);
    // An add to the unsorted list reports the new record alone, and count is already 4: the notice
    // goes out after the record is stored.
    EXPECT_EQ(second.events[0].event, 32);
    EXPECT_EQ(second.events[0].count, 4);

    second.events.clear();
    fx.box->SelectRecord(0);
    // Remove with -1 takes the selected record, so the selection comes first, and the answer to
    // its question has to be queued before the call.
    fx.script.answers = {IDOK};
    fx.box->Remove(-1, TRUE);
    ASSERT_EQ(second.events.size(), 1u);
    EXPECT_EQ(second.events[0].event, 128);
    EXPECT_EQ(second.events[0].newPos, -1);
    EXPECT_EQ(second.events[0].count, 3);

    second.events.clear();
    fx.box->Sort(TRUE);
    ASSERT_EQ(second.events.size(), 3u);
    EXPECT_EQ(second.events[0].event, 8);
    // Both recorders are destroyed before fx, so they leave the box's mirror list here while the
    // objects involved still exist.
    fx.box->Detach(&first);
    fx.box->Detach(&second);
    EXPECT_EQ(fx.box->GetNumAttachedMirrors(), 0);
}

TEST(LedgridList, RefreshesFromNameHook)
{
    BoxFixture fx;
    fx.box->names = {"c", "a", "b"};
    fx.box->initValues = [](TestBox& b, std::string& name, const CLedgrid::CInitType*) {
        b.WriteIntValue(1, int(name[0]));
        return TRUE;
    };
    fx.start();
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(fx.box->events, (std::vector<std::string>{"PostInitRecords"}));
    fx.box->Sort(TRUE);
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"a", "b", "c"}));

    // Discarding: re-read uncommitted stored records, drop every never-stored one.
    fx.box->UnSort();
    for (const char* n : {"n1", "n2", "n3"})
        ASSERT_TRUE(fx.add(n, 0));
    ASSERT_EQ(fx.box->GetTotNumItems(), 6);
    EXPECT_TRUE(fx.box->RefreshRecords(FALSE, 0));
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"c", "a", "b"}));
    EXPECT_EQ(fx.box->GetNumNewItems(), 0);

    // A hook that fails during a full refresh ends it without rebuilding the list.
    fx.box->initValues = [](TestBox&, std::string& name, const CLedgrid::CInitType*) { return name != "a"; };
    EXPECT_FALSE(fx.box->RefreshRecords(TRUE, 0));
}

TEST(LedgridList, SearchFromStartIndex)
{
    BoxFixture fx(0x1);
    fx.start();
    for (int i = 0; i < 5; ++i)
        ASSERT_TRUE(fx.add("r" + std::to_string(i), i < 4 ? 7 : 9));
    // start is both input and output: the search begins at index 3, and a match leaves the index
    // after it, here 4 + 1 = 5.
    unsigned start = 3;
    std::string name;
    int id = 0;
    EXPECT_TRUE(fx.box->FindItemByIntValue(&start, 1, 9, name, &id));
    EXPECT_EQ(start, 5u);
    EXPECT_EQ(name, "r4");
    EXPECT_EQ(id, 9);
    start = 3;
    EXPECT_TRUE(fx.box->FindItemByIntValue(&start, 1, 7, name, nullptr));
    EXPECT_EQ(start, 4u);
    // r3 matched first and left start at 4. From there just r4 remains, which holds 9, so the
    // search fails; calling with the same start until FALSE walks through the matches.
    EXPECT_FALSE(fx.box->FindItemByIntValue(&start, 1, 7, name, nullptr));
    EXPECT_TRUE(fx.box->FindItemByID(9, name));
    EXPECT_EQ(name, ""); // the record's note
}

TEST(LedgridList, LazyBoxEvictsOldestCommittedRecord)
{
    BoxFixture fx;
    fx.box->names = {"r0", "r1", "r2"};
    fx.box->SetLazyMode();
    fx.box->SetMaxNumFullRecords(2);
    int loads = 0;
    fx.box->initValues = [&](TestBox&, std::string&, const CLedgrid::CInitType* init) {
        // Adds 1 for a full read and 0 for the short reads that fill the list at the start, so the
        // count of 3 below comes from LoadEntireRecord alone.
        loads += init->m_bFull;
        return TRUE;
    };
    fx.start();
    EXPECT_TRUE(fx.box->GetFullyLoadedList().empty());
    for (int i : {0, 1, 2})
        ASSERT_TRUE(fx.box->LoadEntireRecord(i, nullptr, nullptr));
    EXPECT_EQ(loads, 3);
    // With room for two, records 0 and 1 fill the list and loading 2 pushes out 0. The list runs
    // from oldest to newest.
    EXPECT_EQ(fx.box->GetFullyLoadedList(), (std::vector<int>{1, 2}));
    EXPECT_FALSE(fx.box->GetRecord(0)->m_bFullyLoaded);
    ASSERT_TRUE(fx.box->LoadEntireRecord(0, nullptr, nullptr));
    EXPECT_EQ(fx.box->GetFullyLoadedList(), (std::vector<int>{2, 0}));
    EXPECT_EQ(loads, 4);
    ASSERT_TRUE(fx.box->LoadEntireRecord(0, nullptr, nullptr)); // already loaded: no read
    EXPECT_EQ(loads, 4);

    // Reloading a listed record drops its older entry instead of evicting another record.
    ASSERT_TRUE(fx.box->RefreshRecord(0, TRUE, TRUE));
    // A second entry for 0 would make {2, 0, 0}, one over the limit, and record 2 would lose its
    // loaded data.
    EXPECT_EQ(fx.box->GetFullyLoadedList(), (std::vector<int>{2, 0}));
    EXPECT_TRUE(fx.box->GetRecord(2)->m_bFullyLoaded);
}

TEST(LedgridList, AStoreThatCannotGrowSaysOutOfMemoryAndKeepsItsRecords)
{
    BoxFixture fx;
    fx.start();
    for (const char* n : {"b", "a"})
        ASSERT_TRUE(fx.add(n, 1));
    const int uncommitted = fx.box->GetNumNewItems();
    int size = 0;
    // Without a buffer the call reports the bytes needed in size; the second call then fills a
    // buffer of exactly that length.
    fx.box->SerializeRecord(0, nullptr, 0, FALSE, &size, FALSE, TRUE);
    std::vector<unsigned char> bytes(static_cast<std::size_t>(size));
    ASSERT_TRUE(fx.box->SerializeRecord(0, bytes.data(), size, FALSE, &size, FALSE, TRUE));
    fx.box->SetStoreLimit(2);

    std::vector<std::pair<std::string, unsigned>> shown;
    // The handler writes to the local shown, so the previous one must be back before the test
    // returns. Keep to EXPECT until then: a failing ASSERT would leave early with this handler
    // still installed.
    const ui::MessageBoxHandler previous =
        ui::setMessageBoxHandler([&](std::string_view text, unsigned type) {
            shown.emplace_back(std::string(text), type);
            return IDOK;
        });
    // Every way a record enters the store: appended, saved as new, duplicated, read back from bytes.
    EXPECT_FALSE(fx.box->AppendRecord("c", FALSE));
    EXPECT_FALSE(fx.add("c", 3));
    EXPECT_FALSE(fx.box->IsModified()); // the modification ended all the same
    fx.box->SupressDialogOnCopy();
    fx.box->SelectRecord(0);
    fx.box->Copy();
    EXPECT_FALSE(fx.box->DeSerializeNewRecord(bytes.data(), size, FALSE, TRUE, TRUE));
    ui::setMessageBoxHandler(previous);

    EXPECT_EQ(shown, (std::vector<std::pair<std::string, unsigned>>(4, {"Out of memory", 0u})));
    EXPECT_EQ(fx.box->GetTotNumItems(), 2);
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"b", "a"}));
    EXPECT_EQ(fx.box->GetRecord(0)->m_nSortedPos, 1);
    EXPECT_EQ(fx.box->GetRecord(1)->m_nSortedPos, 0);
    EXPECT_EQ(fx.box->GetNumNewItems(), uncommitted);
    fx.box->Sort(TRUE);
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"a", "b"}));

    // Room again: the next record goes in at its place.
    fx.box->SetStoreLimit(3);
    EXPECT_TRUE(fx.box->AppendRecord("ab", FALSE));
    EXPECT_EQ(fx.shown(), (std::vector<std::string>{"a", "ab", "b"}));
}

TEST(LedgridList, AFullRefreshStopsWhereTheStoreCannotGrow)
{
    BoxFixture fx;
    fx.box->names = {"c", "a", "b"};
    fx.box->initValues = [](TestBox&, std::string&, const CLedgrid::CInitType*) { return TRUE; };
    fx.start();
    ASSERT_EQ(fx.box->GetTotNumItems(), 3);
    fx.box->SetStoreLimit(2);
    fx.box->events.clear();
    // The refresh reads the names again from the first: c and a fit, b is refused.
    EXPECT_FALSE(fx.box->RefreshRecords(TRUE, 0));
    EXPECT_EQ(fx.script.messages, (std::vector<std::string>{"Out of memory"}));
    EXPECT_EQ(fx.box->GetTotNumItems(), 2); // the records read before the store filled up
    EXPECT_TRUE(fx.box->events.empty()); // no list rebuild, no PostInitRecords
}

TEST(LedgridList, AListWindowThatRefusesItemsStopsTheRebuild)
{
    // One way the list window can refuse, with the message expected and what stays in the window.
    // refuseAddWith is the result given for a refused item and picks the message: -2 reports
    // memory, -1 a plain failure.
    struct Case {
        bool refuseStorage;
        int refuseAddWith;
        std::string message;
        std::vector<std::string> left; // what the list window holds afterwards
    };
    const Case cases[] = {
        {true, 0, "Out of memory", {}},
        {false, -2, "Out of memory", {"a"}}, // sorted: a, b, c
        {false, -1, "Could not add item to the list", {"a"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.message + (c.refuseStorage ? " (storage)" : " (item)"));
        BoxFixture fx;
        fx.box->names = {"c", "a", "b"};
        fx.box->initValues = [](TestBox&, std::string&, const CLedgrid::CInitType*) { return TRUE; };
        fx.start();
        // With nothing selected beforehand, the check for -1 at the end would prove nothing.
        fx.box->SelectRecord(1);
        fx.list().refuseStorage = c.refuseStorage;
        // Item 0, the a that sorts first, is accepted and item 1, b, refused, which leaves {"a"}.
        // Refused storage stops the rebuild before the first item.
        if (!c.refuseStorage)
            fx.list().refuseAddAt = 1;
        fx.list().refuseAddWith = c.refuseAddWith;
        const int selChanges = fx.box->selChanges;
        const int redraws = fx.list().redraws;
        std::vector<std::pair<std::string, unsigned>> shown;
        const ui::MessageBoxHandler previous =
            ui::setMessageBoxHandler([&](std::string_view text, unsigned type) {
                shown.emplace_back(std::string(text), type);
                return IDOK;
            });
        fx.box->Sort(TRUE);
        ui::setMessageBoxHandler(previous);
        EXPECT_EQ(shown, (std::vector<std::pair<std::string, unsigned>>{{c.message, 0u}}));
        EXPECT_EQ(fx.shown(), c.left);
        EXPECT_EQ(fx.list().sel, -1); // no selection restored
        EXPECT_EQ(fx.box->selChanges, selChanges);
        EXPECT_EQ(fx.list().redraws, redraws);
        EXPECT_EQ(fx.box->GetTotNumItems(), 3); // the records stay
    }
}
