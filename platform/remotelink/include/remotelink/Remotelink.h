// Remotelink.h -- the remote-control library's object, as the scan controller holds it.
#pragma once

#include <string>

/// A link to a remote controller. The scan controller creates one in automation mode, asks
/// whether it is attached and releases it at the end; nothing else is asked of it here.
class CRemotelink {
public:
    virtual ~CRemotelink() = default;
    /// Nonzero when the link is attached; otherwise `reason` says why not.
    virtual int IsAttached(std::string& reason);
};

/// The scan controller's remote-control object.
class CPelixRemoteBase : public CRemotelink {
public:
    CPelixRemoteBase() = default;
};
