// TestBox.h -- a catalog box of the tests over a fake dialog: an int (control 101) and a string
// (control 102) per record, or the declarations a test gives.
#pragma once

#include "FakeDialog.h"

#include <ledgrid/ItemListBaseBox.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace ledgridtest {

// Gives the tests a real catalog box whose overridable steps can be replaced by closures, together
// with a fixture that supplies the dialog around it. A test builds the fixture, sets any hooks on
// the box, calls start, and then works through add, the buttons and the list. Values travel
// between the edit controls and the box's two members through the dialog's exchange function. A
// small multi-copy class with settable state completes the set.
inline constexpr unsigned kList = 31601;
inline constexpr unsigned kNew = 27501, kDuplicate = 27502, kEdit = 27503, kSave = 27504, kDelete = 27505,
                          kCancel = 27506;

// An unset hook falls back to the base class or to the default declarations, so a test sets only
// what it wants to change. Counters and the events list record which callbacks ran.
class TestBox : public CItemListBaseBox {
public:
    // Turning off Cancel or Edit passes 0 as that button's ID.
    TestBox(CLedgridWnd* dlg, int flags, unsigned id = 200, bool withCancel = true, bool withEdit = true,
            unsigned listID = kList)
        : CItemListBaseBox(dlg, listID, flags, kNew, kSave, kDelete, kDuplicate, withEdit ? kEdit : 0,
                           withCancel ? kCancel : 0, FALSE, nullptr),
          m_id(id)
    { }

    using CLedgrid::AddFloatVariable;
    using CLedgrid::AddIntVariable;
    using CLedgrid::AddStrVariable;
    using CLedgrid::AddSubBox;
    using CLedgrid::AddVarSzIntArray;
    using CLedgrid::AddVarSzStrArray;
    using CLedgrid::AddVirtualControl;
    using CLedgrid::GetRecordIndex;
    using CLedgrid::RemoveRecord;
    using CLedgrid::SetStoreLimit;

    unsigned GetID() override { return m_id; }
    unsigned GetIDForItemID() override { return 1; }
    unsigned GetIDForItemName() override { return 2; }
    std::string GetSaveButtonTitleOnNew() override { return saveTitleOnNew; }
    void OnSelChange() override
    {
        ++selChanges;
        CItemListBaseBox::OnSelChange();
    }
    // The extra text for a record is its first int, or nothing when the record has no ints.
    std::string GetAdditionalInfo(const char*, CIntValue* ints, int nInts, CStrValue*, int) override
    {
        return nInts > 0 ? std::to_string(ints[0].m_nValue) : std::string();
    }

    std::function<void(TestBox&)> declare;
    std::vector<std::string> names;
    std::function<BOOL(TestBox&, std::string&, const CInitType*)> initValues;
    std::function<BOOL(TestBox&, std::string&)> store;
    std::vector<std::string> events;
    int selChanges = 0;
    std::string saveTitleOnNew;
    int count = 0;
    std::string note;

protected:
    // A declare hook replaces the default variables entirely. It has to be set before Initialize,
    // and the addresses it registers must outlive the box's use of them.
    void OnInitialize(CLedgridWnd*) override
    {
        if (declare) {
            declare(*this);
            return;
        }
        AddIntVariable(&count, 101, 1);
        AddStrVariable(&note, 102, 2);
    }
    // An empty names list means "use the base class", so it cannot stand for a catalog without
    // records.
    BOOL InitRecordNamesList(CLedgridWnd* p, std::vector<std::string>* out) override
    {
        if (names.empty())
            return CItemListBaseBox::InitRecordNamesList(p, out);
        *out = names;
        return TRUE;
    }
    BOOL InitValuesForRecord(CLedgridWnd* p, std::string& name, const CInitType* init) override
    {
        return initValues ? initValues(*this, name, init)
                          : CItemListBaseBox::InitValuesForRecord(p, name, init);
    }
    BOOL StoreItem(CLedgridWnd* p, std::string& name, int notInDb) override
    {
        return store ? store(*this, name) : CItemListBaseBox::StoreItem(p, name, notInDb);
    }
    void PostInitRecords(CLedgridWnd*) override { events.push_back("PostInitRecords"); }
    // The event is noted before the base class runs, so it precedes any event the base call
    // triggers.
    void OnUndoModify(CLedgridWnd* p) override
    {
        events.push_back("OnUndoModify");
        CItemListBaseBox::OnUndoModify(p);
    }

private:
    unsigned m_id;
};

/// A dialog with the catalog list, the six buttons and the two controls of TestBox.
struct BoxFixture {
    // Declared before the box, the dialog is destroyed after it, so the box's pointer to it stays
    // valid throughout the box's life.
    FakeDialog dlg;
    Scripted script;
    std::unique_ptr<TestBox> box;

    explicit BoxFixture(int flags = 0x1130, bool withCancel = true, bool withEdit = true)
    {
        dlg.list(kList);
        for (unsigned id : {kNew, kDuplicate, kEdit, kSave, kDelete, kCancel})
            dlg.button(id);
        dlg.button(kSave).caption = "Save";
        dlg.control(101);
        dlg.control(102);
        box = std::make_unique<TestBox>(&dlg, flags, 200, withCancel, withEdit);
        // The exchange stops at the first control that fails, leaving the second one untouched. It
        // looks the box up when called, so it always uses the current one.
        dlg.exchange = [this](BOOL save) {
            return ddx(dlg, 101, box->count, save) && ddx(dlg, 102, box->note, save);
        };
    }
    // Kept apart from the constructor so that a test can set declare, names or other hooks on the
    // box first.
    void start()
    {
        box->Initialize();
        box->Create();
    }
    FakeList& list() { return dlg.list(kList); }
    /// New, type the values, Save under `name`; TRUE when the record was saved.
    BOOL add(const std::string& name, int count, const std::string& note = "")
    {
        box->New();
        dlg.control(101).text = std::to_string(count);
        dlg.control(102).text = note;
        // The name is queued before Save, which asks for it while running.
        script.names.push_back(name);
        return box->Save(TRUE, nullptr);
    }
    std::vector<std::string> shown() const { return dlg.lists.at(kList)->items; }
};

/// A multi-copy whose selection and shown copy a test sets.
class TestCopies : public CMultiCopy {
public:
    explicit TestCopies(int n) : CMultiCopy(n), selected(std::size_t(n), 0) { }
    void OnViewModeChange(int) override { }
    int GetCurItem() override { return current; }
    // An index outside the vector counts as not selected instead of reading past its end.
    int IsItemSelected(int i) override
    {
        return i >= 0 && i < int(selected.size()) ? selected[std::size_t(i)] : 0;
    }
    int current = 0;
    std::vector<int> selected;
};

} // namespace ledgridtest
