// quantwx/ObjectPaneHost.h -- what the object panes ask of the program around them: the object
// manager of the active image view, and that closing a pane clears that view's pane-shown flag.
// The image program sits above these panes, so it installs the answers when its main window is
// made; without them a pane keeps the manager it was created for, a close only hides it and the
// name dialogs keep the default font.
#pragma once

#include <functional>

class CPreferences;
class MDrawObjectMgr;

struct ObjectPaneHost {
    /// The active image view's active manager, or null when there is no image view.
    std::function<MDrawObjectMgr*()> activeManager;
    /// A pane was closed: the active image view no longer shows one.
    std::function<void()> paneClosed;
    /// The program's preferences record (the object-label font), or null.
    std::function<CPreferences*()> preferences;
};

namespace quantwx {

/// Installs `host` for every object pane; answers the one it replaces.
ObjectPaneHost setObjectPaneHost(ObjectPaneHost host);
const ObjectPaneHost& objectPaneHost();
/// The host's active manager; null without a host.
MDrawObjectMgr* activeObjectManager();
/// The host's preferences record; null without a host.
CPreferences* hostPreferences();

} // namespace quantwx
