// PelixAutoFocus.h -- what the scan, SCL and multicast tasks tell a running autofocus.
#pragma once

#include <pelix/PelixPorts.h>

#include <memory>
#include <string>

/// The autofocus as the other tasks see it. It exists only while MultiCast has one (made on an
/// AUTOFOCUS request by the factory below); every call comes from a task thread and must not block.
class PelixAutoFocus {
public:
    virtual ~PelixAutoFocus() = default;

    /// Starts a run with the request's 1008-byte payload; false when it could not start.
    virtual bool StartAutoFocus(const unsigned char* payload) = 0;
    virtual void StopAutoFocus() = 0;
    /// 0 failed, 1 new position, 2 new position with a warning; -1 while there is no result.
    virtual int Result() const = 0;
    virtual int FocusPosition() const = 0;
    virtual std::string Warning() const = 0;

    /// The SCL task accepted a start of scan.
    virtual void OnStartAccepted() = 0;
    /// The scan task saw the first data packet of a scan.
    virtual void OnDataStarted() = 0;
    /// The answer to a stop of scan, once every packet of the scan before it has gone through
    /// OnScanPacket.
    virtual void OnScanStopped() = 0;
    /// The template was written (1) or not (0).
    virtual void SetTemplateResult(int ok) = 0;
    /// An SCL line finished.
    virtual void NotifyCompleted(const char* line) = 0;
    /// A scan packet published while scanning.
    virtual void OnScanPacket(const IRSP_TYPE& packet) = 0;
};

/// Makes an autofocus that sends its SCL lines through `scl`; null when none can be made.
using AutoFocusFactory = std::unique_ptr<PelixAutoFocus> (*)(const SclPort& scl);
void SetAutoFocusFactory(AutoFocusFactory factory);

/// The running autofocus, or null. Only MultiCast creates and replaces it (on its own thread);
/// the object stays until replaced or until the process ends.
PelixAutoFocus* TheAutoFocus();
/// Replaces the autofocus with a new one from the factory; null when there is no factory or it
/// made nothing.
PelixAutoFocus* MakeAutoFocus(const SclPort& scl);

/// The autofocus run by its own worker thread; the factory in place until another is set.
std::unique_ptr<PelixAutoFocus> MakePelixAutoFocus(const SclPort& scl);
