// PelixLinkState.h -- what the run document asks the scan-controller link before a protocol
// starts. The link itself lives with the main frame; tests give a fake.
#pragma once

#include <ui/Types.h>

class CPelixLinkState {
public:
    virtual ~CPelixLinkState() = default;
    /// The scan controller answers on its pipe.
    virtual BOOL IsPelixRunning() = 0;
    /// The scan controller is writing a run's data.
    virtual BOOL PelixAcquiringData() = 0;
};

namespace tavik {
/// The link the run document asks, or null (then the scan controller counts as not running).
void setPelixLinkState(CPelixLinkState* link);
CPelixLinkState* pelixLinkState();
} // namespace tavik
