// ToolTips.cpp -- tip texts asked of the owner when the mouse enters a tool.
#include <ui/DialogTemplate.h>
#include <ui/Message.h>
#include <ui/ToolTips.h>

#include <wx/window.h>

#include <set>

namespace ui {

namespace {

// Asks an owner window for a tool's tip each time the mouse enters the tool, so the text can
// follow the program's state. requestToolTipTexts enters the owner in a process-wide set and binds
// the enter handler on the windows below it; the handler climbs from the tool to the nearest owner
// in the set, and updateToolTip sends that owner the question.
std::set<wxWindow*>& owners()
{
    static std::set<wxWindow*> windows;
    return windows;
}

void onEnter(wxMouseEvent& event)
{
    event.Skip();
    auto* tool = dynamic_cast<wxWindow*>(event.GetEventObject());
    for (wxWindow* w = tool ? tool->GetParent() : nullptr; w; w = w->GetParent())
        if (owners().count(w)) {
            updateToolTip(w, tool);
            return;
        }
}

void bindBelow(wxWindow* parent)
{
    // Reaches only the windows that exist now; tools added later need another call of
    // requestToolTipTexts.
    for (wxWindow* child : parent->GetChildren()) {
        // Unbinding first keeps one handler on a window however often it is asked.
        child->Unbind(wxEVT_ENTER_WINDOW, &onEnter);
        child->Bind(wxEVT_ENTER_WINDOW, &onEnter);
        bindBelow(child);
    }
}

} // namespace

std::string updateToolTip(wxWindow* owner, wxWindow* tool)
{
    if (!owner || !tool)
        return {};
    ToolTipText request;
    request.tool = tool;
    request.idFrom = templateIdOf(tool->GetId());
    // The request lives on this stack and its text is read right after the call, so the owner has
    // to fill it in before returning and must not keep the pointer.
    sendMessage(owner, WM_NOTIFY, WPARAM(request.idFrom), reinterpret_cast<LPARAM>(&request));
    if (request.text.empty())
        tool->UnsetToolTip();
    else
        tool->SetToolTip(wxString::FromUTF8(request.text));
    return request.text;
}

void requestToolTipTexts(wxWindow* owner)
{
    if (!owner)
        return;
    // insert reports true only for a new owner, so repeated calls do not add more destroy
    // handlers.
    if (owners().insert(owner).second)
        owner->Bind(wxEVT_DESTROY, [owner](wxWindowDestroyEvent& e) {
            // Destroy events of child windows arrive here too; only the owner's own end takes it
            // out of the set, before its address can be used again by another window.
            if (e.GetEventObject() == owner)
                owners().erase(owner);
            e.Skip();
        });
    bindBelow(owner);
}

} // namespace ui
