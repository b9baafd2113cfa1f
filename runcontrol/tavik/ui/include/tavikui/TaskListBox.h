// TaskListBox.h -- the workflow task list window: one owner-drawn row per protocol, the running
// row bold and blinking, the recommended one marked "»", disabled ones in italics.
#pragma once

#include <tavikcore/TaskList.h>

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
        /// A step picked for `row`: the task view starts it (mode -1).
        std::function<void(int row, int step)> startStep;
        /// "Override..." and then a step picked for `row`: the password and the override dialog.
        std::function<void(int row, int step)> overrideStep;
        /// The Start button in screen coordinates, where the step menu opens when the pointer is
        /// elsewhere.
        std::function<wxRect()> startButton;
    };
    static constexpr int kOverrideCommand = 200;
    static constexpr int kFirstStepCommand = 300;

    CTaskListBox(wxWindow* parent, int id, const wxPoint& pos, const wxSize& size);
    ~CTaskListBox() override;
    using COwnerDrawListBox::GetCount;
    using COwnerDrawListBox::GetCurSel;

    /// Fills the rows with the current application's protocols and sizes the list to them.
    void FillTasks();
    /// The height the list took, for the view to place its buttons below it.
    int GetListHeight() const { return m_nListHeight; }
    void SetHooks(Hooks hooks) { m_hooks = std::move(hooks); }
    /// The main frame's post-prerun wait, in minutes (the view sets the other hooks).
    void SetPostPrerunMinutes(std::function<int()> minutes)
    {
        m_hooks.postPrerunMinutes = std::move(minutes);
    }
    /// The right button at `point` (client coordinates).
    void OnRButtonDown(wxPoint point);
    /// The step menu of `row` when its protocol has more than one step; TRUE when it was shown.
    BOOL ShowStepMenu(int row, BOOL forOverride);

protected:
    void DrawItem(DRAWITEMSTRUCT& dis) const override;
    void Repaint(BOOL immediate) override;
    void RepaintRow(int row) override;
    void SelectionChanged() override;
    void StartStateChanged() override;
    int GetPostPrerunMinutes() override;
    BOOL IsAutomationMode() override;
    BOOL LogActivity(const std::string& status, const std::string& protocol, std::time_t when) override;
    /// A timer is armed: the window looks at the deadlines until none is left.
    BOOL CanSetTimer(UINT id) override;

private:
    void OnCommand(int id);
    /// Looks at the deadlines every `milliseconds` from now on.
    void pollAt(int milliseconds);

    Hooks m_hooks;
    BOOL m_bOverride = FALSE;
    CFont m_normal, m_italic, m_bold;
    int m_nTextOffset = 0;
    int m_nListHeight = 0;
    std::unique_ptr<wxTimer> m_poll;
};
