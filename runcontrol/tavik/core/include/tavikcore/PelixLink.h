// PelixLink.h -- what the protocol engine and the run document ask of the scan controller link:
// whether it runs and acquires, sending a script, the last temperature reading, a pending
// information text and the texts of a node error.
#pragma once

#include <string>
#include <vector>

#include <ui/Types.h>

class CPelixLink {
public:
    virtual ~CPelixLink() = default;
    /// The scan controller answers on its pipe.
    virtual BOOL IsPelixRunning() = 0;
    /// The scan controller is writing a run's data.
    virtual BOOL IsAcquiring() = 0;
    /// Tells the scan controller to run the script `name` ("Abort" stops what it runs); FALSE
    /// after the link has shown why.
    virtual BOOL SendScl(const char* name) = 0;
    /// Sends one command line with tag 0, outside the step's tags: its answer never ends the
    /// step waiting for its own. FALSE when the scan controller did not take it (the caller says
    /// so).
    virtual BOOL SendRunTimeLine(const char* line) = 0;
    /// The temperature of the last status answer, degrees C.
    virtual float GetTemperature() = 0;
    /// A pending information text of the scan controller; FALSE without one.
    virtual BOOL GetInfoMessage(std::string& text) = 0;
    /// The text and extra lines of a node's error code.
    virtual void GetNodeError(int node, int code, std::string& text, std::vector<std::string>& lines) = 0;
    /// Whether scan packets reach the run document; an intake error turns it off until the
    /// sample-data view's next display state.
    virtual void SetScanDisplay(BOOL on) { (void)on; }
};
