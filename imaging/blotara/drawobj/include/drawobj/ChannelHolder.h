// drawobj/ChannelHolder.h -- what a linked channel manager asks of the document that holds the
// channels: repainting the other channels after a drag, and forgetting the manager when it goes.
#pragma once

#include <ui/Types.h>

class DObjMgrXList;
class MDrawObjectMgr;

class ChannelHolder {
public:
    /// Repaints `rect` in every channel whose manager is not `manager`; each receives the
    /// rectangle as the previous one left it.
    virtual void invalidateOthers(CRect& rect, MDrawObjectMgr* manager) = 0;
    /// A linked channel manager going away: the holder no longer reaches it.
    virtual void forgetManager(DObjMgrXList* manager) = 0;

protected:
    ~ChannelHolder() = default;
};
