// RemoteControlView.h -- what the run document asks of the main frame's remote control: whether a
// client controls the program, and the client's command at the end of a step.
#pragma once

#include <ui/Types.h>

/// The main frame's remote control.
class CRemoteControlView {
public:
    virtual ~CRemoteControlView() = default;
    /// Remote control is enabled and a client is connected.
    virtual BOOL IsRemoteControl() = 0;
    /// The current remote command succeeded.
    virtual void RemoteCommandSucceeded() = 0;
    /// A user command was sent under remote control: the client is told its command succeeded and
    /// the remote status waits for the command's end and the client's next request.
    virtual void BeginRemoteUserWait() = 0;
    /// The remote status drops its pending remote command and ends any wait.
    virtual void ReleaseRemoteWait() = 0;
};

/// A program without remote control: no client, nothing to tell one.
class CNoRemoteControl : public CRemoteControlView {
public:
    BOOL IsRemoteControl() override { return FALSE; }
    void RemoteCommandSucceeded() override { }
    void BeginRemoteUserWait() override { }
    void ReleaseRemoteWait() override { }
};
