// MultiCast.h -- the multicast task: keeps the host status record and tells the clients.
#pragma once

#include <pelix/PelixTask.h>

/// Decodes instrument answers into the status database and keeps the pipe clients informed.
class MultiCast : public PelixTask {
public:
    MultiCast();

protected:
    void FreeRecord(QMSG& msg) override;
};
