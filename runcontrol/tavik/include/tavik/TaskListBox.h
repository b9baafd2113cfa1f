// TaskListBox.h -- the workflow task list window: one owner-drawn row per protocol, the running
// row bold and blinking, the recommended one marked "»", disabled ones in italics.
#pragma once

#include <tavik/TaskList.h>

#include <ui/Gdi.h>
#include <ui/OwnerDrawListBox.h>

#include <functional>
#include <memory>

#include <wx/timer.h>

class CTaskListBox : public COwnerDrawListBox, public CTaskList {
public:
    /// What the list asks of the task view and the main frame around it.
    struct Hooks {
        std::function<void()> selectionChanged; ///< the view shows the selected task's instructions
        std::function<void()> startStateChanged; ///< the view decides again whether Start is enabled
        std::function<int()> postPrerunMinutes;
        std::function<BOOL()> automationMode;
        std::function<BOOL(const std::string&, const std::string&, std::time_t)> logActivity;
        std::function<void(int row)> overrideRequested; ///< "Override..." chosen on `row`
    };
    static constexpr int kOverrideCommand = 200;

    CTaskListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    ~CTaskListBox() override;
    using COwnerDrawListBox::GetCount;
    using COwnerDrawListBox::GetCurSel;

    /// Fills the rows with the current application's protocols and sizes the list to them.
    void FillTasks();
    /// The height the list took, for the view to place its buttons below it.
    int GetListHeight() const { return m_nListHeight; }
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    /// The right button at `point` (client coordinates).
    void OnRButtonDown(wxPoint point);

protected:
    void DrawItem(DRAWITEMSTRUCT& dis) const override;
    void Repaint(BOOL immediate) override;
    void RepaintRow(int row) override;
    void SelectionChanged() override;
    void StartStateChanged() override;
    int GetPostPrerunMinutes() override;
    BOOL IsAutomationMode() override;
    BOOL LogActivity(const std::string& status, const std::string& protocol, std::time_t when) override;

private:
    Hooks m_hooks;
    CFont m_normal, m_italic, m_bold;
    int m_nTextOffset = 0;
    int m_nListHeight = 0;
    std::unique_ptr<wxTimer> m_poll;
};
