// ObjectPaneHost.cpp -- the one host the object panes share.
#include "quantwx/ObjectPaneHost.h"

#include <utility>

namespace quantwx {

namespace {

// Keeps one set of host callbacks for the panes, empty until one is installed. setObjectPaneHost
// returns the set it replaces, so a caller can restore it; an unset callback gives null.
ObjectPaneHost& installedHost()
{
    static ObjectPaneHost host;
    return host;
}

} // namespace

ObjectPaneHost setObjectPaneHost(ObjectPaneHost host)
{
    return std::exchange(installedHost(), std::move(host));
}

const ObjectPaneHost& objectPaneHost()
{
    return installedHost();
}

MDrawObjectMgr* activeObjectManager()
{
    return installedHost().activeManager ? installedHost().activeManager() : nullptr;
}

CPreferences* hostPreferences()
{
    return installedHost().preferences ? installedHost().preferences() : nullptr;
}

} // namespace quantwx
