// FakeDialog.h -- a dialog without a display for the records box tests: controls that hold a text
// and an enabled state, a list that keeps its strings, buttons that can be clicked, and a data
// exchange the test writes as a dialog would.
#pragma once

#include <ledgrid/BoxButton.h>
#include <ledgrid/Ledgrid.h>
#include <ui/MessageBox.h>

#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace ledgridtest {

// Runs box code with no display by faking the controls, the dialog and the prompts it talks to. A
// test first creates its controls by id through control, list and button; the box then reaches
// them through GetDlgItem and the Subclass calls, which answer null for an id nobody created.
// Clicks travel from FakeButton::click to the CBoxButton that SubclassButton stored, and combo
// choices to the callback that SubclassCombo stored. Data moves between control texts and members
// when UpdateData runs the test's exchange function, for which ddx supplies the single steps.
// While a Scripted object lives, message boxes and name dialogs take their answers from its
// queues.
struct FakeControl : CLedgridControl {
    bool enabled = true;
    std::string text;
    void EnableWindow(BOOL e) override { enabled = e != 0; }
    BOOL IsWindowEnabled() const override { return enabled; }
};

struct FakeList : CLedgridListWnd {
    std::vector<std::string> items;
    int sel = -1;
    bool enabled = true;
    int redraws = 0;
    std::map<int, UINT> heights;
    int extent = -1;
    bool refuseStorage = false; // InitStorage answers -1
    // Compared with the item count before the add: 2 lets two strings in and fails the third. The
    // count does not grow on a failure, so further adds fail as well until the list changes. The
    // default -1 never matches a count.
    int refuseAddAt = -1; // the AddString that answers refuseAddWith instead of adding
    int refuseAddWith = -1;
    void EnableWindow(BOOL e) override { enabled = e != 0; }
    BOOL IsWindowEnabled() const override { return enabled; }
    int GetCurSel() const override { return sel; }
    int SetCurSel(int pos) override
    {
        // A position outside the list clears the selection: with three items both -1 and 3 leave
        // sel at -1.
        sel = pos >= 0 && pos < int(items.size()) ? pos : -1;
        return sel;
    }
    int GetCount() const override { return int(items.size()); }
    // at throws on a bad position, and a negative one turns into a huge index, so a wrong index
    // shows up as an exception instead of a stray read.
    void GetText(int pos, std::string& text) const override { text = items.at(std::size_t(pos)); }
    void ResetContent() override
    {
        items.clear();
        sel = -1;
    }
    int InitStorage(int n) override { return refuseStorage ? -1 : n; }
    int AddString(const char* text) override
    {
        if (int(items.size()) == refuseAddAt)
            return refuseAddWith;
        items.emplace_back(text);
        return int(items.size()) - 1;
    }
    int InsertString(int pos, const char* text) override
    {
        // Positions outside the list, -1 included, append.
        if (pos < 0 || pos > int(items.size()))
            pos = int(items.size());
        items.insert(items.begin() + pos, text);
        // Keeps the selection on the same string: with sel 1, inserting at 0 or 1 moves it to 2,
        // inserting at 2 leaves it.
        if (sel >= pos)
            ++sel;
        return pos;
    }
    int DeleteString(UINT pos) override
    {
        // pos is unsigned, so a negative index from a caller arrives as a huge value and is
        // refused here too.
        if (pos >= items.size())
            return -1;
        items.erase(items.begin() + int(pos));
        // Deleting the selected string leaves nothing selected, so the caller has to select again.
        // Deleting one above it shifts the index: sel 2 becomes 1 when item 0 goes.
        if (sel == int(pos))
            sel = -1;
        else if (sel > int(pos))
            --sel;
        return int(items.size());
    }
    void RedrawWindow() override { ++redraws; }
    void SetItemHeight(int index, UINT h) override { heights[index] = h; }
    int GetItemHeight(int index) const override
    {
        auto it = heights.find(index);
        return it == heights.end() ? 0 : int(it->second);
    }
    void SetHorizontalExtent(int e) override { extent = e; }
    int GetTextWidth(const std::string& text, const CFont* font) const override
    {
        // A fixed width per character keeps expected widths computable: "abc" measures 18, or 24
        // with a font of weight 700 or more. A null font counts as a plain one.
        return int(text.size()) * (font && font->logFont().lfWeight >= 700 ? 8 : 6);
    }
};

struct FakeButton : CLedgridButtonWnd {
    bool enabled = true;
    bool pushed = false;
    std::string caption;
    // Not owned; null until SubclassButton connects a box's button.
    CBoxButton* button = nullptr;
    void EnableWindow(BOOL e) override { enabled = e != 0; }
    BOOL IsWindowEnabled() const override { return enabled; }
    void SetState(BOOL p) override { pushed = p != 0; }
    std::string GetWindowText() const override { return caption; }
    void SetWindowText(const char* text) override { caption = text; }
    void click()
    {
        // A disabled button ignores the click, as a real one would, so tests can click without
        // checking the state first.
        if (button && enabled)
            button->OnClicked();
    }
};

/// The members a test dialog binds, exchanged with its controls by `exchange`.
struct FakeDialog : CLedgridWnd {
    // The dialog owns its controls. The raw pointers handed to a box stay good as the maps grow,
    // but not beyond the dialog's life, so the dialog has to outlive the box.
    std::map<UINT, std::unique_ptr<FakeControl>> controls;
    std::map<UINT, std::unique_ptr<FakeList>> lists;
    std::map<UINT, std::unique_ptr<FakeButton>> buttons;
    // May stay empty; UpdateData then reports success and moves nothing.
    std::function<BOOL(BOOL save)> exchange;
    int updates = 0;

    FakeControl& control(UINT id)
    {
        // operator[] puts a null pointer in for a new id, which the next lines fill, so the first
        // use creates the control and later ones return the same.
        auto& c = controls[id];
        if (!c)
            c = std::make_unique<FakeControl>();
        return *c;
    }
    FakeList& list(UINT id)
    {
        auto& l = lists[id];
        if (!l)
            l = std::make_unique<FakeList>();
        return *l;
    }
    FakeButton& button(UINT id)
    {
        auto& b = buttons[id];
        if (!b)
            b = std::make_unique<FakeButton>();
        return *b;
    }
    BOOL UpdateData(BOOL save) override
    {
        ++updates;
        return exchange ? exchange(save) : TRUE;
    }
    CLedgridControl* GetDlgItem(UINT id) override
    {
        if (auto it = controls.find(id); it != controls.end())
            return it->second.get();
        if (auto it = lists.find(id); it != lists.end())
            return it->second.get();
        if (auto it = buttons.find(id); it != buttons.end())
            return it->second.get();
        return nullptr;
    }
    CLedgridListWnd* SubclassList(UINT id, BOOL, CLedgrid*) override
    {
        auto it = lists.find(id);
        return it == lists.end() ? nullptr : it->second.get();
    }
    CLedgridListWnd* SubclassCombo(UINT id, std::function<void()> onSelChange) override
    {
        auto it = lists.find(id);
        if (it == lists.end())
            return nullptr;
        // There is one callback for the whole dialog, so subclassing another combo box replaces
        // it.
        comboSelChange = std::move(onSelChange);
        return it->second.get();
    }
    /// What a user's choice in the settings combo box runs.
    void chooseInCombo(UINT id, int item)
    {
        // The selection changes before the callback runs, so the callback already sees the new
        // item. An id without a list throws.
        lists.at(id)->SetCurSel(item);
        if (comboSelChange)
            comboSelChange();
    }
    std::function<void()> comboSelChange;
    CLedgridButtonWnd* SubclassButton(UINT id, CBoxButton* b) override
    {
        auto it = buttons.find(id);
        if (it == buttons.end())
            return nullptr;
        it->second->button = b;
        return it->second.get();
    }
};

/// DDX over a fake control: the text of the control and an int or string member.
inline BOOL ddx(FakeDialog& dlg, UINT id, int& member, BOOL save)
{
    FakeControl& c = dlg.control(id);
    if (save) {
        char* end = nullptr;
        const long v = std::strtol(c.text.c_str(), &end, 10);
        // The whole text has to be a number: "12" passes, while "12x" and an empty text fail and
        // leave the member as it was.
        if (c.text.empty() || *end)
            return FALSE;
        member = int(v);
    } else {
        c.text = std::to_string(member);
    }
    return TRUE;
}
inline BOOL ddx(FakeDialog& dlg, UINT id, std::string& member, BOOL save)
{
    FakeControl& c = dlg.control(id);
    if (save)
        member = c.text;
    else
        c.text = member;
    return TRUE;
}

/// Message boxes and name dialogs answered from scripts, their texts recorded.
struct Scripted {
    std::vector<std::string> messages;
    std::deque<int> answers;
    std::deque<std::string> names; // typed into name dialogs, one per OK press
    std::vector<std::string> proposed; // the names the dialogs proposed
    ui::MessageBoxHandler previous;
    ledgrid::NameDialogHandler previousNames;

    Scripted()
    {
        previous = ui::setMessageBoxHandler([this](std::string_view text, unsigned) {
            messages.emplace_back(text);
            // With no answer queued a message box counts as confirmed with OK.
            if (answers.empty())
                return IDOK;
            const int a = answers.front();
            answers.pop_front();
            return a;
        });
        previousNames = ledgrid::setNameDialogHandler([this](CRecordNameDlg& dlg) {
            proposed.push_back(dlg.m_strName);
            // One dialog may use up several names: each one OnOK refuses is dropped and the next
            // is tried. Running out means Cancel, and names after an accepted one wait for the
            // next dialog.
            while (!names.empty()) {
                const std::string typed = names.front();
                names.pop_front();
                if (dlg.OnOK(typed))
                    return IDOK;
            }
            return IDCANCEL;
        });
    }
    ~Scripted()
    {
        // Both handlers capture this, so they must be replaced before the object goes. If two
        // objects overlap, the later one has to go first, or the restored handler would point to a
        // dead object.
        ui::setMessageBoxHandler(previous);
        ledgrid::setNameDialogHandler(previousNames);
    }
};

} // namespace ledgridtest
