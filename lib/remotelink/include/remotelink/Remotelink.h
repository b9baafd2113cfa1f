// Remotelink.h -- the remote-control library's object, as the scan controller holds it.
#pragma once

#include <com/Types.h>

#include <string>

/// A link to a remote controller. The scan controller creates one in automation mode, asks
/// whether it is attached and releases it at the end.
class CRemotelink {
public:
    virtual ~CRemotelink() = default;
    /// Nonzero when the link is attached; otherwise `reason` says why not.
    virtual int IsAttached(std::string& reason);
    /// prefix followed by the text of a failure code, for a message box: the message text that
    /// the code's decoding gives, or its symbolic name when it has no text, or its value in hex when
    /// it has neither.
    static std::string GetErrorString(const std::string& prefix, HRESULT code);
};

/// The scan controller's remote-control object.
class CPelixRemoteBase : public CRemotelink {
public:
    CPelixRemoteBase() = default;
};
